/*
 * Plays short picture sequences over the battle stage and keeps their image handles. The
 * compiled-in table is expanded into definitions indexed by id; a spawn appends an instance naming
 * an id, the update ages instances and drops finished ones, and the draw turns age into a frame
 * number and asks the cache for its handle. The table has to be loaded before anything is spawned,
 * because zeroed definitions are refused. Instances of one id share a cache entry, whose images
 * are read on demand and freed after a long spell without use.
 */
#include "skills/effects/effect_animations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "platform/os/os.h"
#include "skills/effects/effect_output.h"

CEffectAnimationDef g_EffectAnimationDefs[EFFECT_ANIMATION_DEF_COUNT];
std::vector<CEffectAnimation> g_EffectAnimations;
std::map<int, CAnimationFrameSet> g_AnimationFrameCache;

namespace {

// One table line, copied into the definition at its id. The loader indexes the array with the id
// unchecked, so a new row must stay below EFFECT_ANIMATION_DEF_COUNT.
struct AnimationRow {
  int id;
  const wchar_t* folder;  // kind folder, a backslash and a colour name
  int frameCount;
  int ticksPerFrame;
  int imageSize;
  bool mirrorable;
  int blendMode;  // 1 alpha, 2 additive
};

constexpr const wchar_t* kAnimationFolder = L".\\texture\\アニメーション\\";

// clang-format off
constexpr AnimationRow kAnimationRows[] = {
    {1, L"punch\\yellow", 9, 5, 128, true, 2},
    {2, L"strike\\red", 5, 5, 128, true, 2},
    {3, L"slash\\blue", 30, 2, 128, true, 2},
    {4, L"slash\\pink", 30, 2, 128, true, 2},
    {5, L"slash\\red", 30, 2, 128, true, 2},
    {6, L"slash2\\blue", 5, 4, 128, true, 2},
    {7, L"slash2\\red", 5, 4, 128, true, 2},
    {8, L"slash2\\purple", 5, 4, 128, true, 2},
    {9, L"slash2\\green", 5, 4, 128, true, 2},
    {10, L"slash2\\emerald", 5, 4, 128, true, 2},
    {11, L"slash3\\blue", 10, 4, 128, true, 2},
    {12, L"hammer\\red", 7, 5, 128, true, 2},
    {13, L"pound\\red", 7, 5, 128, true, 2},
    {14, L"explosion\\red", 10, 5, 128, true, 2},
    {15, L"explosion\\blue", 10, 5, 128, true, 2},
    {16, L"concent\\white", 10, 4, 128, true, 2},
    {17, L"concent\\green", 10, 4, 128, true, 2},
    {18, L"concent\\orange", 10, 4, 128, true, 2},
    {19, L"concent\\blue", 10, 4, 128, true, 2},
    {20, L"concent\\purple", 10, 4, 128, true, 2},
    {21, L"recover\\pnk", 10, 4, 128, true, 2},
    {22, L"recover\\orange", 10, 4, 128, true, 2},
    {23, L"recover\\red", 10, 4, 128, true, 2},
    {24, L"healing\\yellow", 10, 4, 128, true, 2},
    {25, L"heart\\pink", 8, 6, 128, true, 2},
    {26, L"starfall\\yellow", 12, 6, 128, true, 2},
    {27, L"star\\yellow", 15, 4, 128, true, 2},
    {28, L"mirror\\blue", 10, 4, 128, true, 2},
    {29, L"mirror\\green", 10, 4, 128, true, 2},
    {30, L"mirror\\white", 10, 4, 128, true, 2},
    {31, L"smoke\\white", 10, 6, 128, true, 2},
    {32, L"smoke2\\white", 4, 6, 64, true, 1},
    {33, L"shock\\yellow", 8, 6, 128, true, 2},
    {34, L"roll\\purple", 10, 6, 128, true, 2},
    {35, L"stone\\brown", 8, 6, 128, true, 2},
    {36, L"meteo\\red", 8, 6, 128, true, 2},
    {37, L"pot\\sky", 15, 4, 128, true, 2},
    {38, L"pot\\green", 15, 4, 128, true, 2},
    {39, L"pot\\orange", 15, 4, 128, true, 2},
    {40, L"light\\yellow", 10, 5, 128, true, 2},
    {41, L"light2\\yellow", 10, 5, 128, true, 2},
    {42, L"icicle\\blue", 8, 6, 128, true, 2},
    {43, L"avalanche\\blue", 25, 4, 128, true, 2},
    {44, L"tornado\\green", 8, 6, 128, true, 2},
    {45, L"blood\\red", 5, 6, 128, true, 1},
    {46, L"bigbang\\marble", 20, 3, 128, true, 2},
    {47, L"fire\\red", 10, 6, 128, true, 2},
    {48, L"fire\\pink", 10, 6, 128, true, 2},
    {49, L"firehit\\red", 10, 6, 128, true, 2},
    {50, L"firehit\\blue", 10, 6, 128, true, 2},
    {51, L"sword\\pink", 5, 6, 128, true, 2},
    {52, L"sword\\green", 5, 6, 128, true, 2},
    {53, L"sword\\red", 5, 6, 128, true, 2},
    {54, L"gun\\yellow", 10, 3, 128, true, 2},
    {55, L"sleep\\sky", 8, 6, 128, true, 2},
    {56, L"sleep\\orange", 8, 6, 128, true, 2},
    {57, L"soul\\blue", 10, 6, 128, true, 2},
    {58, L"energyball\\green", 10, 6, 128, true, 2},
    {59, L"energyball\\pink", 10, 6, 128, true, 2},
    {60, L"energyball\\sky", 10, 6, 128, true, 2},
    {61, L"energyball\\purple", 10, 6, 128, true, 2},
    {62, L"energyball\\yellow", 10, 6, 128, true, 2},
    {63, L"energyball\\red", 10, 6, 128, true, 2},
    {64, L"ball\\red", 5, 4, 128, true, 2},
    {65, L"ball\\green", 5, 4, 128, true, 2},
    {66, L"ball\\blue", 5, 4, 128, true, 2},
    {67, L"ball\\pink", 5, 4, 128, true, 2},
    {68, L"ball\\orange", 5, 4, 128, true, 2},
    {69, L"ball\\ygreen", 5, 4, 128, true, 2},
    {70, L"plasma\\blue", 30, 3, 128, true, 2},
    {71, L"plasma\\purple", 30, 3, 128, true, 2},
    {72, L"mist\\purple", 8, 6, 128, true, 1},
    {73, L"mist\\pink", 8, 6, 128, true, 1},
    {74, L"petal\\pink", 9, 6, 128, true, 2},
    {75, L"petal\\red", 9, 6, 128, true, 2},
    {76, L"rose\\red", 6, 8, 128, true, 2},
    {77, L"eye\\purple", 10, 4, 128, true, 2},
    {78, L"masic\\yellow", 14, 4, 128, true, 2},
    {79, L"word\\green", 10, 6, 128, true, 2},
    {80, L"word\\yellow", 10, 6, 128, true, 2},
    {81, L"beam\\red", 16, 4, 128, true, 2},
    {82, L"beam\\blue", 16, 4, 128, true, 2},
    {83, L"beam\\green", 16, 4, 128, true, 2},
    {84, L"beam\\emerald", 16, 4, 128, true, 2},
    {85, L"beam\\yellow", 16, 4, 128, true, 2},
    {86, L"beam\\purple", 16, 4, 128, true, 2},
    {87, L"beam_s\\ulmina", 16, 4, 128, true, 2},
    {88, L"beam_ss\\emerald", 16, 2, 128, true, 2},
    {89, L"earthlight\\blue", 7, 6, 128, true, 2},
    {90, L"rainbowring\\", 5, 5, 64, false, 2},
    {91, L"stream\\blue", 15, 5, 128, true, 2},
    {92, L"snow\\white", 8, 5, 128, true, 2},
    {93, L"emission\\green", 10, 4, 128, true, 2},
    {95, L"emission\\pink", 10, 4, 128, true, 2},
    {96, L"emission\\orange", 10, 4, 128, true, 2},
};
// clang-format on

// Frames an animation shows: a set holds at most 32 (the longest animation has 30).
int DrawableFrameCount(const CEffectAnimationDef& def) {
  // Ids without a row, 0 and 94, have a zero count and end here, which makes Playable refuse them.
  if (def.frameCount < 1) return 0;
  return def.frameCount < ANIMATION_FRAME_SET_SIZE ? def.frameCount : ANIMATION_FRAME_SET_SIZE;
}

int Duration(const CEffectAnimationDef& def) {
  // Life in updates: 9 frames of 5 ticks last 45, 30 frames of 2 ticks last 60.
  return DrawableFrameCount(def) * def.ticksPerFrame;
}

bool Playable(int animId) {
  if (animId < 1 || animId >= EFFECT_ANIMATION_DEF_COUNT) return false;
  const CEffectAnimationDef& def = g_EffectAnimationDefs[animId];
  // The draw divides by ticksPerFrame without a test of its own, so a zero has to be kept out of
  // the instance list here.
  return DrawableFrameCount(def) > 0 && def.ticksPerFrame > 0;
}

}  // namespace

void LoadEffectAnimationTable() {
  // Instances refer to definitions by id, so they are dropped before the table under them is
  // wiped.
  g_EffectAnimations.clear();
  std::memset(g_EffectAnimationDefs, 0, sizeof g_EffectAnimationDefs);
  for (const AnimationRow& row : kAnimationRows) {
    CEffectAnimationDef& def = g_EffectAnimationDefs[row.id];
    def.imageSize = row.imageSize;
    def.frameCount = row.frameCount;
    std::swprintf(def.pathPrefix, 260, L"%ls%ls", kAnimationFolder, row.folder);
    def.ticksPerFrame = row.ticksPerFrame;
    def.mirrorable = row.mirrorable ? 1 : 0;
    def.blendMode = row.blendMode;
  }
}

void SpawnEffectAnimation(int animId, int side, const float* xy, float scale, int startAge, bool mirror) {
  // Keeps the list to ids with a usable definition; update and draw index the definitions with
  // animationId unchecked.
  if (!Playable(animId)) {
    OsLog("effect animation %d has no frames: not spawned", animId);
    return;
  }
  CEffectAnimation a{};
  a.animationId = animId;
  a.age = startAge;
  a.side = side;
  a.x = xy ? xy[0] : 0.0f;
  a.y = xy ? xy[1] : 0.0f;
  a.scale = scale;
  a.mirror = mirror ? 1 : 0;
  g_EffectAnimations.push_back(a);
}

void UpdateEffectAnimations() {
  for (size_t i = 0; i < g_EffectAnimations.size();) {
    CEffectAnimation& a = g_EffectAnimations[i];
    ++a.age;
    // Negative ages count up towards zero: a start age of -10 can first be drawn after ten
    // updates. Erasing preserves the order of the others, which is the draw order, and i stays put
    // because the next instance has moved into its slot.
    if (a.age >= 0 && a.age >= Duration(g_EffectAnimationDefs[a.animationId])) {
      g_EffectAnimations.erase(g_EffectAnimations.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // Runs even with no instances left, so that sets nobody draws any more still run out.
  AgeAnimationFrameCache();
}

void DrawEffectAnimations() {
  for (const CEffectAnimation& a : g_EffectAnimations) {
    if (a.age < 0) continue;
    const CEffectAnimationDef& def = g_EffectAnimationDefs[a.animationId];
    int sx, sy;
    // The negated comparison skips a NaN scale as well as a negative one. A skipped instance keeps
    // ageing.
    if (!(a.scale >= 0.0f) || !EffectScreenPosition(a.side, a.x, a.y, &sx, &sy)) continue;
    const int frame = a.age / def.ticksPerFrame;
    // A start age beyond the life can reach the draw before an update removes the instance; this
    // keeps the index inside the set.
    if (frame >= DrawableFrameCount(def)) continue;
    // Side 1 flips a mirrorable picture and the instance's flag flips the result again, so side 1
    // with the flag set is drawn unmirrored. Id 90 is not mirrorable, so there the flag alone
    // decides.
    int mirror = (a.side == 1 && def.mirrorable) ? 1 : 0;
    if (a.mirror) mirror ^= 1;
    const int handle = GetAnimationFrames(a.animationId, frame)->frames[frame];
    g_EffectOutput.SetBlendState(def.blendMode, 255);
    g_EffectOutput.DrawImageTransformed(sx, sy, def.imageSize / 2, def.imageSize / 2, a.scale, a.scale, 0.0,
                                        handle, 1, mirror);
  }
  // Ends with blend mode 0 so the last animation's mode does not carry over into later drawing.
  g_EffectOutput.SetBlendState(0, 255);
}

CAnimationFrameSet* GetAnimationFrames(int animId, int throughFrame) {
  // The returned pointer refers to a map node: other insertions leave it valid, but it dies when
  // ageing or release erases the entry.
  auto found = g_AnimationFrameCache.find(animId);
  if (found == g_AnimationFrameCache.end()) {
    CAnimationFrameSet set;
    std::fill(std::begin(set.frames), std::end(set.frames), -1);
    set.framesRead = 0;
    found = g_AnimationFrameCache.emplace(animId, set).first;
  }
  CAnimationFrameSet& set = found->second;
  set.keepAlive = ANIMATION_FRAME_KEEP_ALIVE;
  const bool known = animId >= 0 && animId < EFFECT_ANIMATION_DEF_COUNT;
  const int count = known ? DrawableFrameCount(g_EffectAnimationDefs[animId]) : 0;
  // -1 and values past the end both mean the last frame. An unknown id has count 0, so last is -1,
  // nothing is read and its handles stay -1.
  const int last = throughFrame < 0 || throughFrame >= count ? count - 1 : throughFrame;
  // framesRead advances whatever the load returned, so a file is tried once in the life of a set.
  // If frame 0 is present and frame 3 is asked for, frames 1 to 3 are read.
  for (; set.framesRead <= last; ++set.framesRead) {
    const int i = set.framesRead;
    wchar_t path[260];
    // Frame numbers have two digits: 3 becomes 03.bmp and 12 becomes 12.bmp. swprintf returns a
    // negative value when the path does not fit, and the handle then stays -1.
    const int n = std::swprintf(path, 260, i < 10 ? L"%ls0%d.bmp" : L"%ls%d.bmp",
                                g_EffectAnimationDefs[animId].pathPrefix, i);
    if (n > 0) set.frames[i] = g_EffectOutput.LoadImageFile(path, 0);
  }
  return &set;
}

void FreeAnimationFrameSet(CAnimationFrameSet& set) {
  for (int& handle : set.frames) {
    if (handle != -1) g_EffectOutput.FreeGraphic(handle);
    // Makes a second call harmless. framesRead is left alone, so a freed set would not be read
    // again; the callers here drop the entry afterwards.
    handle = -1;
  }
}

void AgeAnimationFrameCache() {
  for (auto it = g_AnimationFrameCache.begin(); it != g_AnimationFrameCache.end();) {
    // A set last requested with 500 left is freed by the 500th ageing after that request.
    if (--it->second.keepAlive <= 0) {
      FreeAnimationFrameSet(it->second);
      it = g_AnimationFrameCache.erase(it);
    } else {
      ++it;
    }
  }
}

void ReleaseAnimationFrameCache() {
  for (auto& entry : g_AnimationFrameCache) FreeAnimationFrameSet(entry.second);
  g_AnimationFrameCache.clear();
}

void ReleaseEffectAnimations() {
  g_EffectAnimations.clear();
  ReleaseAnimationFrameCache();
}
