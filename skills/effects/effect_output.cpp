/*
 * Routes the effects' loading, drawing and sound calls through a replaceable table of function
 * pointers, and turns side-relative offsets into screen pixels for the drawing code.
 */
#include "skills/effects/effect_output.h"

#include <cmath>

#include "platform/kit/kit.h"
#include "shell/audio.h"

const CEffectOutput g_RealEffectOutput = {
    .LoadImageFile = LoadImageFile,
    .FreeGraphic = FreeGraphic,
    .QueryImageSize = QueryImageSize,
    .SetBlendState = SetBlendState,
    .DrawImageTransformed = DrawImageTransformed,
    .DrawImagePart = DrawImagePart,
    .PlaySoundEffect = PlaySoundEffect,
};

CEffectOutput g_EffectOutput = g_RealEffectOutput;

bool EffectScreenPosition(int side, float x, float y, int* screenX, int* screenY) {
  // Far beyond any stage position, yet safely inside int: NaN fails both tests.
  constexpr float kReach = 1000000.0f;
  if (!(std::fabs(x) < kReach) || !(std::fabs(y) < kReach)) return false;
  // Truncation comes before mirroring, so both sides step alike: x = 30.7 becomes 30, giving 140
  // on side 0 and 500 on side 1.
  const int ix = static_cast<int>(x);
  const int iy = static_cast<int>(y);
  *screenX = side == 0 ? EFFECT_ANCHOR_X_SIDE0 + ix : EFFECT_ANCHOR_X_SIDE1 - ix;
  *screenY = EFFECT_ANCHOR_Y + iy;
  return true;
}
