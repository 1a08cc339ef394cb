// A recording fake of the effects' loads, draws and sounds, put in place of the kit's and
// shell's calls for each test, with the effect lists emptied before and after.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "skills/effects/effect_output.h"
#include "skills/effects/effect_services.h"

namespace effects_test {

enum class Call { Transformed, Part };

struct DrawCall {
  Call kind;
  int blendMode, blendParam;                   // the blend state in force
  double x, y, cx, cy, scaleX, scaleY, angle;  // DrawImageTransformed
  int dstX, dstY, srcX, srcY, w, h;            // DrawImagePart
  int handle, mirror;
  std::wstring path;  // the file the handle was loaded from
};

struct Recorder {
  std::vector<std::wstring> loaded;  // paths, by handle - 1
  std::set<std::wstring> missing;    // paths that fail to load
  int loadCalls = 0;                 // those that failed too
  std::set<int> gone;                // handles that no longer exist (every image deleted)
  std::vector<int> freed;
  int freedWhileHeld = 0;  // frees of a handle an effect object still held
  std::vector<DrawCall> draws;
  std::vector<std::pair<int, int>> blends;
  std::vector<std::wstring> sounds;
  int imageW = 64, imageH = 48;  // the size every loaded image reports
  int blendMode = 0, blendParam = 255;
};

Recorder& Rec();
extern const CEffectOutput kRecordingOutput;

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// One object's state after each update of its life, and what it set off in that update.
struct Step {
  CEffectObject object;                      // as the mover left it (age is the one it saw)
  std::vector<CEffectAnimation> animations;  // spawned in this update
  std::vector<std::wstring> sounds;          // played in this update
};

struct Life {
  std::vector<Step> steps;  // steps[a]: the update at age a
  int endAge = -1;          // the age at which the mover returned false
};

// Spawns one object with the mover and updates it until it ends (at most `limit` updates).
Life RunMover(EffectMover mover, int side = 0, const float* xy = nullptr, float angle = 6 * 3.14159265f,
              int limit = 400);

}  // namespace effects_test
