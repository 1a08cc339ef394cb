// The per-side card motions and the geometry each motion gives the card. Nothing here draws;
// card_motions_draw.cpp puts the quads on screen.
#include "battle/card_motions.h"

#include <cmath>

#include "shell/audio.h"
#include "shell/game_sounds.h"

namespace {

constexpr float kPi = 3.14159265358979f;

bool MotionEnds(const CCardMotion& motion) {
  switch (motion.kind) {
    case CARD_MOTION_HURT:
      return motion.frame >= CARD_MOTION_HURT_FRAMES;
    case CARD_MOTION_DODGE:
      return motion.frame >= CARD_MOTION_DODGE_FRAMES;
    case CARD_MOTION_ACT:
      return motion.frame >= CARD_MOTION_ACT_FRAMES;
    case CARD_MOTION_ENTER:
      return motion.frame >= CARD_MOTION_ENTER_FRAMES;
    default:
      return false;  // knocked-out and leaving cards keep their motion
  }
}

}  // namespace

void SetCardMotion(int side, int motion) {
  g_Battle.motions[side].kind = motion;
  g_Battle.motions[side].frame = 0;
}

void ClearCardMotions() {
  for (CCardMotion& motion : g_Battle.motions) {
    motion.kind = CARD_MOTION_NONE;
    motion.frame = 0;
  }
}

// Each motion is tested for its end before it advances, so a motion of 16 frames still shows frame
// 16 and ends on the next update.
void UpdateCardMotions() {
  for (CCardMotion& motion : g_Battle.motions) {
    // Frames go up by one per update, so this equality holds once per entry and the sound plays
    // once.
    if (motion.kind == CARD_MOTION_ENTER && motion.frame == CARD_MOTION_ENTER_SOUND_FRAME) {
      PlaySoundEffect(kSoundPelnofuItemGet);
    }
    if (MotionEnds(motion)) motion.kind = CARD_MOTION_NONE;
    if (motion.kind != CARD_MOTION_NONE) ++motion.frame;
  }
}

// For side 0 the x offsets run from +w to -w, which puts the image's left edge on the right; side
// 1 has it the usual way round.
CCardQuad MakeCardQuad(int side, float w, float h) {
  const float sign = side == 0 ? 1.0f : -1.0f;
  return CCardQuad{{sign * w, -sign * w, -sign * w, sign * w}, {h, h, -h, -h}};
}

// The cosines are opposite, so the width shrinks to nothing at a quarter turn and comes back
// flipped. At angle 0 the result matches MakeCardQuad.
CCardQuad MakeSpinningCardQuad(int side, float a, float w, float h) {
  const float sign = side == 0 ? 1.0f : -1.0f;
  const float front = std::cos(a) * w;
  const float back = std::cos(a + kPi) * w;
  return CCardQuad{{sign * front, sign * back, sign * back, sign * front}, {h, h, -h, -h}};
}

// Half a sine wave: 0 at frame 0, 32 units at frame 16 and back to 0 at frame 32.
float DodgeOffset(int frame) {
  return std::sin(static_cast<float>(frame) / 32.0f * kPi) * 32.0f;
}

float HurtShakeHalfRange(int frame) {
  return static_cast<float>(CARD_MOTION_HURT_FRAMES - frame) / 2.0f;
}

// Reaches 0 at frame 51. The floor is needed because a knocked-out card keeps its motion and its
// frame goes on counting.
int KnockedOutAlpha(int frame) {
  const int alpha = 255 - 5 * frame;
  return alpha < 0 ? 0 : alpha;
}

// The fall slows as it lands: frame 0 gives 50 x 50 x 0.25 + 108 = 733, frame 40 gives 133.
float EnteringCardY(int frame) {
  if (frame >= 50) return CARD_REST_Y;
  const float rise = static_cast<float>(50 - frame);
  return rise * rise * 0.25f + CARD_REST_Y;
}

// The entry's curve reversed, without an upper limit: frame 100 gives 40 x 40 x 0.25 + 108 = 508.
float LeavingCardY(int frame) {
  if (frame < 60) return CARD_REST_Y;
  const float rise = static_cast<float>(frame - 60);
  return rise * rise * 0.25f + CARD_REST_Y;
}
