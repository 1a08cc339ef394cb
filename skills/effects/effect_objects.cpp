#include "skills/effects/effect_objects.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>
#include <string>

#include "skills/effects/effect_movers.h"
#include "skills/effects/effect_output.h"

std::vector<CEffectObject> g_EffectObjects;

namespace {

constexpr float kNoAngleFrom = 12.566371f;  // 4 pi: an angle from here up means "none"
constexpr int kLifeWithoutMover = 64;

// Spawns made while the update pass walks the list wait here and join its end afterwards, so
// the pass never sees the list grow (and no mover's object moves in memory).
bool g_InUpdatePass = false;
std::vector<CEffectObject> g_SpawnedDuringPass;

// The battle's effect-object pictures, one handle per frame file, read when an object first
// needs the file and shared by every object that shows it, so the battle reads each file once
// however often its objects spawn. A file that did not load keeps -1 and is not tried again.
// The handles belong to this table, not to the objects: they live until the battle's objects
// are released, after every object that could draw them is gone. A display mode change deletes
// every image the kit holds; a picture found gone then is read again for the objects to come.
std::map<std::wstring, int> g_PictureByPath;
std::vector<int> g_PicturesInLoadOrder;

int BattlePicture(const wchar_t* path) {
  auto [it, added] = g_PictureByPath.try_emplace(path, -1);
  int w = 0, h = 0;
  const bool gone = !added && it->second != -1 && g_EffectOutput.QueryImageSize(it->second, &w, &h) != 0;
  if (added || gone) {
    it->second = g_EffectOutput.LoadImageFile(path, 0);
    if (it->second != -1) g_PicturesInLoadOrder.push_back(it->second);
  }
  return it->second;
}

void ForgetBattlePictures() {
  g_PictureByPath.clear();
  g_PicturesInLoadOrder.clear();
}

// Alpha as the blend parameter, or -1 when it is not a number in 0..1 (drawn as nothing).
int BlendParam(float alpha) {
  if (!(alpha >= 0.0f && alpha <= 1.0f)) return -1;
  return static_cast<int>(alpha * 255.0f);
}

int CurrentFrame(const CEffectObject& o) {
  if (o.frameIndex < 0 || o.frameIndex >= EFFECT_OBJECT_MAX_FRAMES) return -1;
  return o.frames[o.frameIndex];
}

void DrawTransformed(const CEffectObject& o, float scaleY) {
  int sx, sy;
  const int param = BlendParam(o.alpha);
  if (param < 0 || !EffectScreenPosition(o.side, o.x, o.y, &sx, &sy)) return;
  if (!(o.scale >= 0.0f) || !(scaleY >= 0.0f) || !std::isfinite(o.angle)) return;
  const int handle = CurrentFrame(o);
  if (handle < 0) return;
  int w = 0, h = 0;
  g_EffectOutput.QueryImageSize(handle, &w, &h);
  g_EffectOutput.SetBlendState(o.blendMode, param);
  const int mirror = (o.mirror && o.side == 0) ? 1 : 0;
  g_EffectOutput.DrawImageTransformed(sx, sy, w / 2, h / 2, o.scale, scaleY, o.angle, handle, 1, mirror);
}

}  // namespace

void ResetEffectObjectFrames(CEffectObject& object) {
  std::fill(std::begin(object.frames), std::end(object.frames), -1);
}

void SpawnEffectObject(int side, const wchar_t* image, int frameCount, bool mirror, EffectMover mover,
                       const float* startXY, float angle) {
  CEffectObject o{};
  o.side = side;
  o.age = 0;
  o.fresh = 1;
  o.blendMode = 1;
  o.x = startXY ? startXY[0] : 0.0f;
  o.y = startXY ? startXY[1] : 0.0f;
  o.alpha = 1.0f;
  o.angle = angle < kNoAngleFrom ? angle : 0.0f;  // NaN compares false: no angle
  o.scale = 1.0f;
  o.stripMode = 0;
  o.stripFrameHeight = 0;
  o.mover = mover;
  o.frameIndex = 0;
  o.mirror = mirror ? 1 : 0;
  o.frameCount = std::clamp(frameCount, 1, EFFECT_OBJECT_MAX_FRAMES);
  ResetEffectObjectFrames(o);
  for (int i = 0; i < o.frameCount; ++i) {
    wchar_t path[260];
    const int n = std::swprintf(
        path, 260, i < 10 ? L".\\texture\\オブジェクト\\%ls0%d.bmp" : L".\\texture\\オブジェクト\\%ls%d.bmp",
        image ? image : L"", i);
    if (n > 0) o.frames[i] = BattlePicture(path);
  }
  if (g_InUpdatePass) {
    g_SpawnedDuringPass.push_back(o);
  } else {
    g_EffectObjects.push_back(o);
  }
}

void UpdateEffectObjects() {
  g_InUpdatePass = true;
  for (size_t i = 0; i < g_EffectObjects.size();) {
    CEffectObject& o = g_EffectObjects[i];
    bool keep;
    if (o.mover) {
      keep = o.mover(&o);
    } else {
      o.fresh = 0;
      keep = o.age < kLifeWithoutMover;
    }
    if (keep) {
      ++o.age;
      ++i;
    } else {
      g_EffectObjects.erase(g_EffectObjects.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  g_InUpdatePass = false;
  g_EffectObjects.insert(g_EffectObjects.end(), g_SpawnedDuringPass.begin(), g_SpawnedDuringPass.end());
  g_SpawnedDuringPass.clear();
}

void DrawEffectObjectStrip(const CEffectObject& o) {
  int sx, sy;
  const int param = BlendParam(o.alpha);
  if (param < 0 || !EffectScreenPosition(o.side, o.x, o.y, &sx, &sy)) return;
  const int handle = o.frames[0];
  const int bandHeight = o.stripFrameHeight;
  if (handle < 0 || bandHeight <= 0 || o.frameIndex < 0) return;
  int w = 0, h = 0;
  g_EffectOutput.QueryImageSize(handle, &w, &h);
  g_EffectOutput.SetBlendState(o.blendMode, param);
  const int mirror = (o.mirror && o.side == 0) ? 1 : 0;
  g_EffectOutput.DrawImagePart(sx - w / 2, sy - bandHeight / 2, 0, bandHeight * o.frameIndex, w, bandHeight,
                               handle, 1, mirror);
}

void DrawEffectObjectBeam(const CEffectObject& o) {
  DrawTransformed(o, o.scale * o.alpha);
}

void DrawEffectObjects() {
  for (const CEffectObject& o : g_EffectObjects) {
    if (o.fresh) continue;
    if (o.stripMode) {
      DrawEffectObjectStrip(o);
    } else if (o.mover == MoverBeam) {
      DrawEffectObjectBeam(o);
    } else {
      DrawTransformed(o, o.scale);
    }
  }
  g_EffectOutput.SetBlendState(0, 255);
}

void ClearEffectObjects() {
  g_EffectObjects.clear();
  g_SpawnedDuringPass.clear();
  ForgetBattlePictures();
}

void ReleaseEffectObjects() {
  // The objects go first: no picture is freed while an object still holds it.
  g_EffectObjects.clear();
  g_SpawnedDuringPass.clear();
  for (int handle : g_PicturesInLoadOrder) g_EffectOutput.FreeGraphic(handle);
  ForgetBattlePictures();
}

int EffectObjectPictureCount() {
  return static_cast<int>(g_PictureByPath.size());
}
