/*
 * Replaces the effects' output table with functions that write loads, frees, draws, blend changes
 * and sounds into one shared recorder, where a test reads them back. A loaded file's handle is its
 * place in the list of loaded paths, counted from 1, so a draw can be traced to its file. A blend
 * change is kept as current state and copied into the draws that follow it. The fixture resets the
 * recorder before it installs the table, and empties the effect lists before it puts the real
 * table back.
 */
#include "effect_recorder.h"

#include <algorithm>

namespace effects_test {

Recorder& Rec() {
  static Recorder recorder;
  return recorder;
}

const CEffectOutput kRecordingOutput = {
    .LoadImageFile = [](const wchar_t* path, int) -> int {
      // Counted before the missing check, so a failed try adds to loadCalls but takes no handle.
      ++Rec().loadCalls;
      if (Rec().missing.count(path)) return -1;
      Rec().loaded.push_back(path);
      return static_cast<int>(Rec().loaded.size());
    },
    .FreeGraphic = [](int handle) -> int {
      Rec().freed.push_back(handle);
      for (const CEffectObject& o : g_EffectObjects) {
        // Adds one per object that still holds the handle, so a free under two sharing objects
        // counts 2.
        if (std::find(std::begin(o.frames), std::end(o.frames), handle) != std::end(o.frames)) {
          ++Rec().freedWhileHeld;
        }
      }
      return 0;
    },
    .QueryImageSize = [](int handle, int* w, int* h) -> int {
      if (Rec().gone.count(handle)) return -1;
      *w = Rec().imageW;
      *h = Rec().imageH;
      return 0;
    },
    .SetBlendState = [](int mode, int param) -> int {
      Rec().blends.push_back({mode, param});
      Rec().blendMode = mode;
      Rec().blendParam = param;
      return 0;
    },
    .DrawImageTransformed = [](double x, double y, double cx, double cy, double sx, double sy, double angle,
                               int handle, int, int mirror) -> int {
      DrawCall d{};
      d.kind = Call::Transformed;
      d.blendMode = Rec().blendMode;
      d.blendParam = Rec().blendParam;
      d.x = x, d.y = y, d.cx = cx, d.cy = cy, d.scaleX = sx, d.scaleY = sy, d.angle = angle;
      d.handle = handle;
      d.mirror = mirror;
      if (handle >= 1 && handle <= static_cast<int>(Rec().loaded.size())) d.path = Rec().loaded[handle - 1];
      Rec().draws.push_back(d);
      return 0;
    },
    .DrawImagePart = [](int dx, int dy, int sx, int sy, int w, int h, int handle, int, int mirror) -> int {
      DrawCall d{};
      d.kind = Call::Part;
      d.blendMode = Rec().blendMode;
      d.blendParam = Rec().blendParam;
      d.dstX = dx, d.dstY = dy, d.srcX = sx, d.srcY = sy, d.w = w, d.h = h;
      d.handle = handle;
      d.mirror = mirror;
      Rec().draws.push_back(d);
      return 0;
    },
    .PlaySoundEffect = [](const wchar_t* path, bool, bool) { Rec().sounds.push_back(path); },
};

void EffectTest::SetUp() {
  Rec() = Recorder{};
  g_EffectOutput = kRecordingOutput;
  LoadEffectAnimationTable();
  ReleaseAnimationFrameCache();
  ClearEffectObjects();
}

void EffectTest::TearDown() {
  ClearEffectObjects();
  ReleaseEffectAnimations();
  g_EffectOutput = g_RealEffectOutput;
}

// Needs an empty object list at the call, as SetUp leaves it, because slot 0 is taken to be the
// spawned object. If the limit runs out first, endAge keeps its -1.
Life RunMover(EffectMover mover, int side, const float* xy, float angle, int limit) {
  Life life;
  SpawnEffectObject(side, L"test\\thing", 4, false, mover, xy, angle);
  for (int a = 0; a < limit && !g_EffectObjects.empty(); ++a) {
    // Taken before the update, so that whatever lies beyond these sizes afterwards was added by
    // it.
    const size_t animations = g_EffectAnimations.size();
    const size_t sounds = Rec().sounds.size();
    UpdateEffectObjects();
    Step step;
    if (!g_EffectObjects.empty()) {
      step.object = g_EffectObjects[0];
      --step.object.age;
    } else {
      life.endAge = a;
    }
    step.animations.assign(g_EffectAnimations.begin() + static_cast<std::ptrdiff_t>(animations),
                           g_EffectAnimations.end());
    step.sounds.assign(Rec().sounds.begin() + static_cast<std::ptrdiff_t>(sounds), Rec().sounds.end());
    life.steps.push_back(step);
  }
  return life;
}

}  // namespace effects_test
