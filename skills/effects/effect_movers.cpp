/*
 * Moves effect objects along fixed paths, one call per update. Each mover reads the object's age,
 * writes position, alpha and frame, may start sounds or frame animations, and returns false when
 * the object's life is over. Most exported movers only choose numbers for a shared body. Starting
 * values are written on the first call, and speeds and phases live in the scratch fields between
 * calls. Some paths are computed from age alone, others add a step to the previous position and so
 * depend on one call for each age. x grows towards the foe and y grows downwards.
 */
#include "skills/effects/effect_movers.h"

#include <cmath>

#include "shell/game_sounds.h"
#include "skills/effects/effect_animations.h"
#include "skills/effects/effect_output.h"

// Notation of the comments: a is the object's age at the call; "in N" fades alpha in over N
// updates, "out M (L)" fades it out over the last M updates of a life of L; "k:n" shows frame
// (a div k) mod n.

namespace {

constexpr float kPi = 3.14159265f;

// True on the mover's first call, which it marks as done.
bool FirstCall(CEffectObject* o) {
  if (!o->fresh) return false;
  // The flag is cleared before any starting value is written. Whoever asks first consumes it, so a
  // body called later in the same update skips its own start.
  o->fresh = 0;
  return true;
}

// Age 0 gives 0 and age n gives 1: with n = 16, age 8 gives 0.5.
float In(int a, int n) {
  return a < n ? static_cast<float>(a) / static_cast<float>(n) : 1.0f;
}

float Out(int a, int m, int life) {
  // For a life of 96 and m = 16 the fade starts at age 80 with 16/16 and reaches 1/16 at age 95,
  // the last age at which the object is kept.
  return a >= life - m ? static_cast<float>(life - a) / static_cast<float>(m) : 1.0f;
}

float InOut(int a, int n, int m, int life) {
  // The fade-in wins if the two ranges overlap, so callers keep n + m within the life.
  if (a < n) return In(a, n);
  return Out(a, m, life);
}

int Cycle(int a, int k, int n) {
  // With k = 4 and n = 2, ages 0 to 3 show frame 0, 4 to 7 frame 1, and 8 starts over. Neither k
  // nor n may be 0.
  return (a / k) % n;
}

// An integer square of an integer age distance, as a float, times k.
float Square(int d, float k) {
  return static_cast<float>(d * d) * k;
}

// Step in, rest, step back out: h - (20 - a)^2/4, h from 20, h - (a - 76)^2/4 from 76.
float StepInOut(int a, float h) {
  // Starts 100 below h, since 20 * 20 / 4 = 100, and slows down to reach h at age 20. The way out
  // mirrors this and is at h - 90.25 at age 95.
  if (a < 20) return h - Square(20 - a, 0.25f);
  if (a < 76) return h;
  return h - Square(a - 76, 0.25f);
}

// Step in, rest, then drive on ever faster: h + k (a - 32)^2 from 32.
float DriveThrough(int a, float h, float k) {
  if (a < 20) return h - Square(20 - a, 0.25f);
  if (a < 32) return h;
  // Continuous at age 32, where the square is 0. With k = 0.25 the object is 100 beyond h at age
  // 52 and 400 beyond it at age 72.
  return h + Square(a - 32, k);
}

// Falls in from above towards (x0, ...), lands at a = 32 and stays.
void Drop(CEffectObject* o, float x0, float y0) {
  const int a = o->age;
  o->x = x0;
  if (a < 20) {
    // From y0 = -200 this runs from -300 at age 0 to -200.25 at age 19.
    o->y = y0 - Square(20 - a, 0.25f);
  } else if (a < 32) {
    // Twelve steps, ages 20 to 31, continue from the height left at age 19. A speed of 15 adds
    // 180, so -200.25 ends at -20.25; changing scratch0 therefore moves the landing height.
    o->y += o->scratch0;
  }
}

void Play(const wchar_t* sound) {
  g_EffectOutput.PlaySoundEffect(sound, true, false);
}

// Starts an independent animation at the given point on the object's side. It does not follow the
// object and plays on after the object has ended.
void Animation(const CEffectObject* o, int id, float x, float y, float scale, bool mirror = false) {
  const float xy[2] = {x, y};
  SpawnEffectAnimation(id, o->side, xy, scale, 0, mirror);
}

// The end of an impact mover: a sound (null for none) and an animation where it stands.
bool Impact(CEffectObject* o, const wchar_t* sound, int animId, float scale) {
  if (sound) Play(sound);
  Animation(o, animId, o->x, o->y, scale);
  // False lets a mover write return Impact(...) and so end its life in the same call.
  return false;
}

// A screen move of (dx, dy): x is mirrored on side 1 so the screen direction is the same.
void ScreenMove(CEffectObject* o, float dx, float dy) {
  o->x += o->side == 0 ? dx : -dx;
  o->y += dy;
}

void AlongAngle(CEffectObject* o, float v) {
  ScreenMove(o, v * std::cos(o->angle), v * std::sin(o->angle));
}

// Places the object r pixels from its anchor in the screen direction of its angle. On side 1 the
// stored x is negated: r = 64 with angle 0 gives x = -64.
void StartAlongAngle(CEffectObject* o, float r) {
  const float dx = r * std::cos(o->angle);
  o->x = o->side == 0 ? dx : -dx;
  o->y = r * std::sin(o->angle);
}

// Turning the same way on screen on both sides.
void Turn(CEffectObject* o, float step) {
  o->angle += o->side == 0 ? step : -step;
}

void Additive(CEffectObject* o) {
  o->blendMode = 2;
}

// ---- step in and out, hover ----------------------------------------------------------------

bool StepInOutBody(CEffectObject* o, float h, float y, int frameTicks) {
  if (FirstCall(o)) o->scale = 1.0f;
  const int a = o->age;
  o->x = StepInOut(a, h);
  o->y = y;
  o->alpha = InOut(a, 16, 16, 96);
  // A tick count of 0 means a still picture on frame 0, and the test also keeps the zero out of
  // the division in Cycle.
  o->frameIndex = frameTicks ? Cycle(a, frameTicks, 2) : 0;
  return a < 96;
}

bool HoverBody(CEffectObject* o, float x, float h, float shift, int frameTicks) {
  if (FirstCall(o)) o->scale = 1.0f;
  const int a = o->age;
  o->x = x;
  // The step-in curve is used vertically: with h = -96 and no shift the object comes down from
  // -196, hovers at -96 and leaves upwards. frameTicks must not be 0 here.
  o->y = StepInOut(a, h) + shift;
  o->alpha = InOut(a, 16, 16, 96);
  o->frameIndex = Cycle(a, frameTicks, 2);
  return a < 96;
}

bool DriveBody(CEffectObject* o, float h, float k, float y) {
  if (FirstCall(o)) o->scale = 1.0f;
  const int a = o->age;
  o->x = DriveThrough(a, h, k);
  o->y = y;
  // There is no fade-out, because the growing speed carries the object away. The frame is left to
  // the caller.
  o->alpha = In(a, 16);
  return a < 96;
}

// ---- bounce and hop ------------------------------------------------------------------------

void BounceStart(CEffectObject* o, float scale, float speed, float x) {
  o->scale = scale;
  o->mirror = 0;
  // scratch0 is the upward speed in pixels per update. y is not set, so the bounce starts from the
  // height the object already has.
  o->scratch0 = speed;
  o->x = x;
}

// One bounce step: true when the object hit the floor (its anchor line).
bool Bounce(CEffectObject* o, float gravity, float restitution) {
  o->x += 10.0f;
  // Gravity acts before the move. From y = 0 with speed 40 and gravity 4, the floor is met on the
  // 19th step at speed -36, and a restitution of 0.8 sends the object up again at 28.8.
  o->scratch0 -= gravity;
  o->y -= o->scratch0;
  if (o->y >= 0.0f) {
    // Clamping to the line discards the overshoot, so no step ends below the floor.
    o->y = 0.0f;
    o->scratch0 = -restitution * o->scratch0;
    return true;
  }
  return false;
}

bool BounceDiceBody(CEffectObject* o, int frames) {
  if (FirstCall(o)) BounceStart(o, 1.0f, 40.0f, 96.0f);
  const int a = o->age;
  // Bounce has to stand first in the condition: it moves the object, and testing the age first
  // would freeze it after age 48. Later bounces are silent.
  if (Bounce(o, 4.0f, 0.8f) && a <= 48) Play(kSoundMatchJump);
  o->alpha = 1.0f;
  o->frameIndex = Cycle(a, 2, frames);
  return a < 64;
}

void BounceWheelStep(CEffectObject* o) {
  Bounce(o, 4.0f, 0.75f);
  // Gives the wheel a fresh upward kick of 24 whatever is left of its bounce. It comes after the
  // step, so it first shows in the next update.
  if (o->age == 32) o->scratch0 = 24.0f;
  o->alpha = 1.0f;
}

bool HopBody(CEffectObject* o, float scale) {
  if (FirstCall(o)) {
    o->scale = scale;
    o->scratch0 = 16.0f;
    o->x = 96.0f;
    o->y = 32.0f;
  }
  o->x += 10.0f;
  o->scratch0 -= 2.0f;
  o->y -= o->scratch0;
  // The floor is 32 below the anchor line. Although the speed is reversed without loss, hops
  // shrink because gravity is taken off before the move: a start at 16 lands on the 15th step at
  // -14 and leaves at 14.
  if (o->y >= 32.0f) {
    o->y = 32.0f;
    o->scratch0 = -o->scratch0;
    Play(kSoundMatchJump);
  }
  o->alpha = 1.0f;
  return o->age < 64;
}

// ---- falls, lobs and bombs -------------------------------------------------------------------

bool FallPopBody(CEffectObject* o, int animId) {
  if (FirstCall(o)) {
    o->scale = 0.75f;
    o->scratch0 = 0.0f;
  }
  const int a = o->age;
  o->scratch0 += 0.5f;
  o->y += o->scratch0;
  // By this age the object has fallen 280.5 pixels from where it was placed. The kick of -8 lifts
  // it for a while, and at age 64 it is 8 pixels below this point, where it pops.
  if (a == 32) o->scratch0 = -8.0f;
  o->alpha = In(a, 16);
  o->frameIndex = Cycle(a, 4, 2);
  if (a >= 64) return Impact(o, kSoundEtcBomb06, animId, 1.0f);
  return true;
}

bool StarFallBody(CEffectObject* o, float step, int animId) {
  if (FirstCall(o)) {
    o->scale = 1.5f;
    Additive(o);
  }
  const int a = o->age;
  // Falls diagonally back towards its own side. The impact at age 40 follows the 41st step, so a
  // step of 7 ends 287 pixels left behind and below the start; the object has to be placed with
  // that offset in mind.
  o->x -= step;
  o->y += step;
  o->alpha = In(a, 16);
  o->frameIndex = Cycle(a, 2, 4);
  if (a >= 40) return Impact(o, kSoundEtcBomb06, animId, 1.5f);
  return true;
}

void LobStart(CEffectObject* o, float fall) {
  o->scale = 1.0f;
  // scratch0 is the forward speed, negative at first, and scratch1 the change of y per update. The
  // rising presets replace scratch1 with a negative value.
  o->scratch0 = -10.0f;
  o->scratch1 = fall;
}

// Backs away from the foe, stops at its tenth update, then flies forward ever faster: 420
// pixels, the distance between the anchors, after 40 updates.
void LobStep(CEffectObject* o) {
  o->scratch0 += 1.0f;
  o->x += o->scratch0;
  o->y += o->scratch1;
}

// The level variants sink (or rise) only for 24 updates, then return to the anchor line.
void LevelLobStep(CEffectObject* o) {
  o->scratch0 += 1.0f;
  o->x += o->scratch0;
  if (o->age < 24) {
    o->y += o->scratch1;
  } else {
    // The size of the return step must be positive for both directions, since the rising variant
    // stores -3. For 3 and -3 alike it is 3.75 per update, against 72 pixels gained in the first
    // 24.
    const float back = std::fabs(1.25f * o->scratch1);
    if (o->y > 0.0f) o->y -= back;
    if (o->y < 0.0f) o->y += back;
  }
}

bool LobBody(CEffectObject* o, bool level, int frames, int animId, float animScale) {
  // Skipped when the object came through a preset, whose values must survive.
  if (FirstCall(o)) LobStart(o, level ? 3.0f : 1.0f);
  const int a = o->age;
  if (level) {
    LevelLobStep(o);
  } else {
    LobStep(o);
  }
  o->alpha = In(a, 16);
  o->frameIndex = Cycle(a, 4, frames);
  if (a >= 40) return Impact(o, kSoundVasteloBomb, animId, animScale);
  return true;
}

// A preset writes its starting values, hands the object to its target and runs one step of it.
bool Preset(CEffectObject* o, EffectMover target, float scale, float s0, float s1, float s2, bool additive) {
  // Consuming the flag here is what protects the values below: the target finds it already cleared
  // and does not write its own start.
  if (!FirstCall(o)) return true;
  o->scale = scale;
  if (additive) Additive(o);
  o->scratch0 = s0;
  o->scratch1 = s1;
  o->scratch2 = s2;
  // Later updates go straight to the target. It is also run once now, so that the first update
  // moves and shows the object instead of losing a step.
  o->mover = target;
  target(o);
  return true;
}

bool BombTickBody(CEffectObject* o, int animId) {
  if (FirstCall(o)) o->scale = 1.0f;
  const int a = o->age;
  // Tips the bomb by 45 degrees at ages 7, 15, 23 and so on: six turns, or 270 degrees, before it
  // goes off at age 48. The position is left alone.
  if (a % 8 == 7) o->angle += kPi / 4.0f;
  o->alpha = In(a, 16);
  o->frameIndex = Cycle(a, 4, 4);
  if (a >= 48) return Impact(o, kSoundVasteloBomb, animId, 1.0f);
  return true;
}

bool RocketTrailBody(CEffectObject* o, float scale, float puffBack, float puffScale) {
  if (FirstCall(o)) {
    o->scale = scale;
    o->mirror = 1;
  }
  const int a = o->age;
  // A puff on even ages, every second one mirrored so that neighbours differ. It is placed before
  // the move and so trails the position of the previous update.
  if (a % 2 == 0) Animation(o, 32, o->x - puffBack, o->y, puffScale, (a / 2) % 2 == 1);
  // Recoils first: ages 0 to 5 move it back 21 pixels, age 6 holds it still, and then it speeds
  // up. By age 31 it is 304 pixels ahead of its start.
  o->x += static_cast<float>(a - 6);
  o->alpha = 1.0f;
  o->frameIndex = Cycle(a, 2, 2);
  return a < 32;
}

// ---- shots -----------------------------------------------------------------------------------

bool ShotBody(CEffectObject* o, float scale, bool additive, float step, int frameTicks, int life) {
  if (FirstCall(o)) {
    o->scale = scale;
    if (additive) Additive(o);
  }
  const int a = o->age;
  // Constant speed without fades: 16 pixels over ages 0 to 19 make 320.
  o->x += step;
  o->alpha = 1.0f;
  o->frameIndex = frameTicks ? Cycle(a, frameTicks, 2) : 0;
  return a < life;
}

bool AimedShotBody(CEffectObject* o, const wchar_t* sound, int animId, float animScale) {
  if (FirstCall(o)) {
    o->scale = 0.75f;
    Additive(o);
  }
  // Twenty-one steps of 16, ages 0 to 20, put the impact 336 pixels from the start along the
  // angle.
  AlongAngle(o, 16.0f);
  o->alpha = 1.0f;
  o->frameIndex = 0;
  if (o->age >= 20) return Impact(o, sound, animId, animScale);
  return true;
}

bool SpreadBody(CEffectObject* o, bool turn) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 4.0f;
    StartAlongAngle(o, 64.0f);
  }
  const int a = o->age;
  if (a < 16) {
    AlongAngle(o, o->scratch0);
    // The damped steps add about 33 pixels to the initial 64, so the object rests roughly 97 from
    // its anchor.
    o->scratch0 *= 0.9f;
  }
  // Turns the picture towards the foe on both sides: because x is mirrored on side 1, pi there is
  // the direction of growing x. The movement ended at age 15, so the position is unaffected.
  if (turn && a == 24) o->angle = o->side == 0 ? 0.0f : kPi;
  o->alpha = InOut(a, 16, 16, 72);
  o->frameIndex = turn && a >= 24 ? 1 : 0;
  return a < 72;
}

// ---- circles and spirals ---------------------------------------------------------------------

bool SwirlBody(CEffectObject* o, float startAngle, int animId) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch2 = startAngle;
  }
  const int a = o->age;
  // The radius shrinks from 192 to 96 with the alpha of the previous update.
  const float r = 192.0f - 96.0f * o->alpha;
  o->x = r * std::cos(o->scratch2);
  o->y = r * std::sin(o->scratch2);
  // 64 steps of pi/32 make one full turn, so at age 64 the object is back at its starting
  // direction, now at radius 96, and pops there.
  o->scratch2 += kPi / 32.0f;
  o->alpha = In(a, 16);
  o->frameIndex = Cycle(a, 4, 2);
  if (a >= 64) return Impact(o, kSoundEtcBomb06, animId, 2.0f);
  return true;
}

bool CircleFoeBody(CEffectObject* o, int animId, bool sound) {
  if (FirstCall(o)) {
    o->scale = 0.5f;
    // The angle set by the spawner serves as the starting phase of the circle. It has to be saved
    // here because angle is set to 0 below.
    o->scratch2 = o->angle;
    o->mirror = 1;
  }
  const int a = o->age;
  // 420 is the distance between the anchors, so this circles the foe at a radius of 96.
  o->x = 420.0f + 96.0f * std::cos(o->scratch2);
  o->y = 96.0f * std::sin(o->scratch2);
  o->scratch2 += kPi / 32.0f;
  o->angle = 0.0f;
  // Fires at ages 16, 36 and 56, each time from the current point of the circle.
  if (a % 20 == 16) {
    Animation(o, animId, o->x, o->y, 1.0f);
    if (sound) Play(kSoundEtcBomb06);
  }
  o->alpha = InOut(a, 16, 16, 64);
  o->frameIndex = 0;
  return a < 64;
}

// ---- still -----------------------------------------------------------------------------------

bool StillBody(CEffectObject* o, float scale, bool additive, int in, int out, int life, int frameTicks,
               int frames) {
  if (FirstCall(o)) {
    o->scale = scale;
    if (additive) Additive(o);
  }
  const int a = o->age;
  // Position and angle are not touched, so the object stays where it was placed.
  o->alpha = InOut(a, in, out, life);
  o->frameIndex = frameTicks ? Cycle(a, frameTicks, frames) : 0;
  return a < life;
}

bool StripBody(CEffectObject* o, int bands) {
  if (FirstCall(o)) {
    o->scale = 0.0f;
    o->stripMode = 1;
    o->stripFrameHeight = 128;
    Additive(o);
  }
  const int a = o->age;
  o->alpha = InOut(a, 8, 32, 96);
  // Each band shows for two updates: 2 bands repeat after 4 updates, 4 bands after 8.
  o->frameIndex = Cycle(a, 2, bands);
  return a < 96;
}

}  // namespace

// ---- step in and out ---------------------------------------------------------------------------

bool MoverStepInOut(CEffectObject* o) {
  return StepInOutBody(o, 64.0f, 0.0f, 0);
}
bool MoverStepInOutRaised(CEffectObject* o) {
  return StepInOutBody(o, 48.0f, -32.0f, 4);
}
bool MoverStepInOutFar(CEffectObject* o) {
  return StepInOutBody(o, 128.0f, 0.0f, 4);
}
// A negative rest point keeps the object behind its own anchor: it comes from -164 to -64.
bool MoverStepInOutRear(CEffectObject* o) {
  return StepInOutBody(o, -64.0f, 0.0f, 0);
}
bool MoverStepInOutRearRaised(CEffectObject* o) {
  return StepInOutBody(o, -128.0f, -64.0f, 0);
}

// ---- hover -------------------------------------------------------------------------------------

bool MoverHoverHigh(CEffectObject* o) {
  return HoverBody(o, 64.0f, -96.0f, 0.0f, 4);
}
bool MoverHoverHighFront(CEffectObject* o) {
  return HoverBody(o, 128.0f, -96.0f, -32.0f, 4);
}
bool MoverHoverHighBack(CEffectObject* o) {
  return HoverBody(o, 0.0f, -96.0f, 32.0f, 4);
}
bool MoverHoverMid(CEffectObject* o) {
  return HoverBody(o, 64.0f, -64.0f, 0.0f, 8);
}
bool MoverHoverMidFast(CEffectObject* o) {
  return HoverBody(o, 64.0f, -64.0f, 0.0f, 4);
}
bool MoverHoverLow(CEffectObject* o) {
  // The frames flip twice as fast from age 32. Both rates give frame 0 at that age, so the switch
  // starts a clean cycle.
  return HoverBody(o, 64.0f, -32.0f, 0.0f, o->age < 32 ? 8 : 4);
}

// ---- drive through -----------------------------------------------------------------------------

bool MoverDriveThrough(CEffectObject* o) {
  const bool keep = DriveBody(o, 48.0f, 0.25f, -32.0f);
  o->frameIndex = Cycle(o->age, 4, 2);
  return keep;
}
// Comes from 28 to 128, waits until age 32 and then charges, passing the foe's anchor at 420 at
// age 57.
bool MoverChargeThrough(CEffectObject* o) {
  const bool keep = DriveBody(o, 128.0f, 0.5f, 0.0f);
  o->frameIndex = o->age < 32 ? 0 : 1;
  return keep;
}
bool MoverRollThrough(CEffectObject* o) {
  const bool keep = DriveBody(o, 128.0f, 0.25f, 0.0f);
  // Frames 2 and 3 alternate during approach and rest, frames 0 and 1 once it drives on.
  o->frameIndex = Cycle(o->age, 4, 2) + (o->age < 32 ? 2 : 0);
  return keep;
}

// ---- drop --------------------------------------------------------------------------------------

bool MoverJumpStomp(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    // Fall speed for ages 20 to 31. It has to be set on the first call, though Drop does not use
    // it before age 20.
    o->scratch0 = 15.0f;
  }
  const int a = o->age;
  Drop(o, 424.0f, -200.0f);
  o->alpha = InOut(a, 16, 16, 96);
  o->frameIndex = a < 32 ? 0 : 1;
  return a < 96;
}

bool MoverJumpStompQuake(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 15.0f;
  }
  const int a = o->age;
  Drop(o, 424.0f, -200.0f);
  // The first age after the last falling step, so the dust and the thud meet the landing.
  if (a == 32) {
    for (int d = -3; d <= 3; ++d) {
      // Seven puffs from 72 left to 72 right of the landing point. Testing for != 0 matters
      // because -3 % 2 is -1 in C++, and comparing with 1 would miss the negative odd offsets.
      Animation(o, 32, o->x + 24.0f * static_cast<float>(d), 64.0f, 1.0f, d % 2 != 0);
    }
    Play(kSoundEtcThud);
  }
  o->alpha = InOut(a, 16, 16, 96);
  o->frameIndex = 0;
  return a < 96;
}

bool MoverJumpStompHome(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    // The slower fall matches the lower start: -100.25 plus 12 steps of 10 lands at 19.75.
    o->scratch0 = 10.0f;
  }
  const int a = o->age;
  Drop(o, 0.0f, -100.0f);
  o->alpha = InOut(a, 16, 16, 96);
  o->frameIndex = a < 32 ? 0 : 1;
  return a < 96;
}

bool MoverJumpStompFar(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 15.0f;
  }
  const int a = o->age;
  Drop(o, 360.0f, -160.0f);
  o->alpha = In(a, 16);
  o->frameIndex = 0;
  return a < 96;
}

bool MoverDropBoing(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 15.0f;
  }
  const int a = o->age;
  if (a < 20) {
    // Like Drop but without setting x, so the object falls in the column where it was placed and
    // lands at y = 35.75.
    o->y = -144.0f - Square(20 - a, 0.25f);
  } else if (a < 32) {
    o->y += o->scratch0;
  }
  if (a == 32) {
    Animation(o, 31, o->x, o->y, 2.0f);
    Play(kSoundEtcBoing);
  }
  o->alpha = InOut(a, 16, 16, 64);
  o->frameIndex = 0;
  return a < 64;
}

// ---- lunge and slide ---------------------------------------------------------------------------

namespace {
bool LungeBody(CEffectObject* o, float k) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 15.0f;
  }
  const int a = o->age;
  if (a < 20) {
    // k sets how far back the lunge begins: 1 starts at x = -240, 0.25 at x = 60. Both come to
    // rest near 160 before the final dash.
    o->x = 160.0f - Square(20 - a, k);
    o->y = 0.0f;
  } else if (a < 32) {
    // Twelve steps of 15 add 180, stopping at about 340, where the object stays until its life
    // ends.
    o->x += o->scratch0;
    o->y = 0.0f;
  }
  o->alpha = In(a, 16);
  o->frameIndex = 0;
  return a < 96;
}
}  // namespace

bool MoverLungeFast(CEffectObject* o) {
  return LungeBody(o, 1.0f);
}
bool MoverLunge(CEffectObject* o) {
  return LungeBody(o, 0.25f);
}

bool MoverSlideDash(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 5.0f;
  }
  const int a = o->age;
  if (a < 20) {
    // Glides about 61 pixels while slowing down. The remaining speed of about 1.8 is kept through
    // the rest and is where the acceleration at age 32 begins.
    o->scratch0 *= 0.95f;
    o->x += o->scratch0;
  } else if (a >= 32) {
    o->scratch0 += 0.3f;
    o->x += o->scratch0;
  }
  o->alpha = In(a, 16);
  o->frameIndex = a < 32 ? 0 : 1;
  return a < 96;
}

bool MoverSlideDashBurst(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 0.6f;
    o->scratch0 = 5.0f;
  }
  const int a = o->age;
  if (a < 20) {
    o->x += o->scratch0;
    o->scratch0 *= 0.9f;
  } else if (a >= 32) {
    o->x += o->scratch0;
    o->scratch0 += 1.0f;
  }
  o->alpha = In(a, 16);
  o->frameIndex = Cycle(a, 4, 3);
  // By now it has covered about 311 pixels: 44 in the glide and 267 in the dash that began at age
  // 32.
  if (a >= 54) return Impact(o, kSoundEtcBomb06, 65, 1.5f);
  return true;
}

bool MoverSettle(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 5.0f;
  }
  const int a = o->age;
  if (a < 20) {
    // Sinks about 64 pixels in twenty shrinking steps and then stays there.
    o->y += o->scratch0;
    o->scratch0 *= 0.95f;
  }
  o->alpha = InOut(a, 16, 16, 64);
  o->frameIndex = Cycle(a, 8, 2);
  return a < 64;
}

bool MoverDrift(CEffectObject* o) {
  if (FirstCall(o)) o->scale = 0.75f;
  const int a = o->age;
  // The shrinking steps add up to 21 pixels forward. From age 76 growing steps take the object
  // back 19 by age 95.
  if (a < 20) o->x += static_cast<float>(20 - a) / 10.0f;
  if (a >= 76) o->x -= static_cast<float>(a - 76) / 10.0f;
  o->alpha = InOut(a, 16, 16, 96);
  o->frameIndex = 0;
  return a < 96;
}

bool MoverNudge(CEffectObject* o) {
  if (FirstCall(o)) o->scale = 0.75f;
  const int a = o->age;
  // Sixteen steps of 2 go forward 32 pixels, and ages 48 to 63 take the same distance back.
  if (a < 16) o->x += 2.0f;
  if (a >= 48) o->x -= 2.0f;
  o->alpha = InOut(a, 16, 16, 64);
  o->frameIndex = 0;
  return a < 64;
}

// ---- take-off ----------------------------------------------------------------------------------

namespace {
bool TakeOffBody(CEffectObject* o, float startY, float climb) {
  if (FirstCall(o)) {
    o->scale = 0.5f;
    o->scratch0 = 20.0f;
    o->x = 256.0f;
    o->y = startY;
  }
  const int a = o->age;
  if (a < 24) {
    o->x += o->scratch0;
    // Glides from x = 256 to about 355 and has almost stopped by age 24, when the climb begins.
    o->scratch0 *= 0.8f;
  } else {
    o->scratch0 += 1.0f;
    o->x += o->scratch0;
    // A climb of -1 rises and 1 sinks, at the same rate as the forward motion, giving a 45 degree
    // path.
    o->y += climb * o->scratch0;
  }
  o->alpha = In(a, 20);
  o->frameIndex = 0;
  return a < 64;
}
}  // namespace

bool MoverTakeOffUp(CEffectObject* o) {
  return TakeOffBody(o, 64.0f, -1.0f);
}
bool MoverTakeOffDown(CEffectObject* o) {
  return TakeOffBody(o, -64.0f, 1.0f);
}

// ---- swoop and orbit ---------------------------------------------------------------------------

namespace {
bool SwoopBody(CEffectObject* o, float x0, float speed, float y0, float dip) {
  if (FirstCall(o)) o->scale = 1.0f;
  const int a = o->age;
  o->x = x0 + speed * static_cast<float>(a - 32);
  // A parabola whose lowest point (x0, y0) is reached at age 32. With y0 = -24 and dip = 0.25 it
  // begins at -280, while x moves evenly from 32 * speed before x0.
  o->y = y0 - Square(32 - a, dip);
  o->alpha = 1.0f;
  return a < 64;
}
}  // namespace

bool MoverSwoop(CEffectObject* o) {
  const bool keep = SwoopBody(o, 450.0f, 3.0f, -24.0f, 0.25f);
  o->frameIndex = Cycle(o->age, 4, 2);
  return keep;
}
bool MoverSwoopWide(CEffectObject* o) {
  const bool keep = SwoopBody(o, 350.0f, 4.0f, -96.0f, 0.15f);
  o->frameIndex = Cycle(o->age, 4, 2);
  return keep;
}
bool MoverSwoopFast(CEffectObject* o) {
  const bool keep = SwoopBody(o, 450.0f, 5.0f, -24.0f, 0.25f);
  o->frameIndex = o->age < 32 ? 0 : 1;
  return keep;
}

bool MoverOrbitEllipse(CEffectObject* o) {
  if (FirstCall(o)) o->scale = 1.0f;
  const int a = o->age;
  // One lap in 64 updates: it starts at (40, 0), is at (240, 60) at age 16 and reaches its far end
  // (440, 0) at age 32.
  const float phase = 2.0f * kPi * static_cast<float>(a) / 64.0f;
  o->x = 240.0f - 200.0f * std::cos(phase);
  o->y = 60.0f * std::sin(phase);
  o->alpha = 1.0f;
  o->frameIndex = 0;
  return a < 64;
}

// ---- bounce and hop ----------------------------------------------------------------------------

bool MoverBounceDice(CEffectObject* o) {
  return BounceDiceBody(o, 3);
}
bool MoverBounceBall(CEffectObject* o) {
  return BounceDiceBody(o, 2);
}

bool MoverBounceWheel(CEffectObject* o) {
  // With a starting speed of 0 the wheel first drops from wherever it was placed, unlike the dice,
  // which start upwards at 40.
  if (FirstCall(o)) BounceStart(o, 0.75f, 0.0f, 96.0f);
  BounceWheelStep(o);
  o->frameIndex = Cycle(o->age, 2, 2);
  return o->age < 64;
}

bool MoverBounceWheelSlow(CEffectObject* o) {
  if (FirstCall(o)) BounceStart(o, 0.75f, 0.0f, 96.0f);
  BounceWheelStep(o);
  o->frameIndex = Cycle(o->age, 4, 2);
  return o->age < 64;
}

bool MoverBounceSpin(CEffectObject* o) {
  if (FirstCall(o)) BounceStart(o, 0.75f, 0.0f, 48.0f);
  BounceWheelStep(o);
  Turn(o, 0.2f);
  o->frameIndex = 0;
  return o->age < 64;
}

bool MoverHopSmall(CEffectObject* o) {
  const bool keep = HopBody(o, 0.5f);
  o->frameIndex = 0;
  return keep;
}

bool MoverHop(CEffectObject* o) {
  const bool keep = HopBody(o, 1.0f);
  // Shows frame 0 while rising and 1 while falling. HopBody has already reversed the speed on a
  // landing, so the frame changes in that same update.
  o->frameIndex = o->scratch0 > 0.0f ? 0 : 1;
  return keep;
}

// ---- fall and pop, star fall -------------------------------------------------------------------

bool MoverFallPopBlue(CEffectObject* o) {
  return FallPopBody(o, 66);
}
bool MoverFallPopGreen(CEffectObject* o) {
  return FallPopBody(o, 65);
}
bool MoverFallPopOrange(CEffectObject* o) {
  return FallPopBody(o, 68);
}
bool MoverFallPopPink(CEffectObject* o) {
  return FallPopBody(o, 67);
}

bool MoverStarFallBlue(CEffectObject* o) {
  return StarFallBody(o, 7.0f, 66);
}
bool MoverStarFallGreen(CEffectObject* o) {
  return StarFallBody(o, 8.0f, 65);
}
bool MoverStarFallOrange(CEffectObject* o) {
  return StarFallBody(o, 8.0f, 68);
}
bool MoverStarFallPink(CEffectObject* o) {
  return StarFallBody(o, 7.0f, 67);
}

// ---- lob ---------------------------------------------------------------------------------------

bool MoverLobBomb(CEffectObject* o) {
  return LobBody(o, false, 2, 14, 1.0f);
}
bool MoverLobBlue(CEffectObject* o) {
  return LobBody(o, false, 3, 66, 1.0f);
}
bool MoverLobBombLevel(CEffectObject* o) {
  return LobBody(o, true, 2, 14, 1.0f);
}
bool MoverLobBlueLevel(CEffectObject* o) {
  return LobBody(o, true, 3, 66, 1.0f);
}

bool MoverRocketSmoke(CEffectObject* o) {
  if (FirstCall(o)) LobStart(o, 1.0f);
  const int a = o->age;
  LobStep(o);
  // One puff per update, 64 behind the new position. Animation 32 lasts 4 * 6 = 24 updates, so the
  // trail holds about that many puffs at once.
  Animation(o, 32, o->x - 64.0f, o->y, 1.0f, a % 2 == 1);
  o->alpha = In(a, 16);
  o->frameIndex = Cycle(a, 4, 2);
  if (a >= 40) return Impact(o, kSoundVasteloBomb, 68, 1.5f);
  return true;
}

// ---- presets -----------------------------------------------------------------------------------

bool MoverLobBombRise(CEffectObject* o) {
  // Keeps the starting speed of LobStart but with scratch1 = -1, so the bomb rises one pixel per
  // update instead of sinking.
  return Preset(o, MoverLobBomb, 1.0f, -10.0f, -1.0f, 0.0f, false);
}
bool MoverLobBlueRise(CEffectObject* o) {
  return Preset(o, MoverLobBlue, 1.0f, -10.0f, -1.0f, 0.0f, false);
}
bool MoverRocketSmokeRise(CEffectObject* o) {
  return Preset(o, MoverRocketSmoke, 1.0f, -10.0f, -1.0f, 0.0f, false);
}
bool MoverLobBombLevelRise(CEffectObject* o) {
  return Preset(o, MoverLobBombLevel, 1.0f, -10.0f, -3.0f, 0.0f, false);
}
bool MoverLobBlueLevelRise(CEffectObject* o) {
  return Preset(o, MoverLobBlueLevel, 1.0f, -10.0f, -3.0f, 0.0f, false);
}
bool MoverSpiralOutPhase1(CEffectObject* o) {
  // The phases of the five presets lie 60 degrees apart and, together with the plain mover's 0,
  // make a six-armed spiral.
  return Preset(o, MoverSpiralOut, 2.5f, 0.0f, 0.0f, kPi / 3.0f, true);
}
bool MoverSpiralOutPhase2(CEffectObject* o) {
  return Preset(o, MoverSpiralOut, 2.5f, 0.0f, 0.0f, 2.0f * kPi / 3.0f, true);
}
bool MoverSpiralOutPhase3(CEffectObject* o) {
  return Preset(o, MoverSpiralOut, 2.5f, 0.0f, 0.0f, kPi, true);
}
bool MoverSpiralOutPhase4(CEffectObject* o) {
  return Preset(o, MoverSpiralOut, 2.5f, 0.0f, 0.0f, 4.0f * kPi / 3.0f, true);
}
bool MoverSpiralOutPhase5(CEffectObject* o) {
  return Preset(o, MoverSpiralOut, 2.5f, 0.0f, 0.0f, 5.0f * kPi / 3.0f, true);
}

// ---- bombs and smoke trails --------------------------------------------------------------------

bool MoverBombTickRed(CEffectObject* o) {
  return BombTickBody(o, 14);
}
bool MoverBombTickBlue(CEffectObject* o) {
  return BombTickBody(o, 15);
}

bool MoverRocketTrail(CEffectObject* o) {
  return RocketTrailBody(o, 1.0f, 48.0f, 1.5f);
}
bool MoverRocketTrailSmall(CEffectObject* o) {
  return RocketTrailBody(o, 0.75f, 32.0f, 1.0f);
}

// ---- shots -------------------------------------------------------------------------------------

bool MoverShot(CEffectObject* o) {
  return ShotBody(o, 1.0f, false, 16.0f, 0, 20);
}
bool MoverShotFlicker(CEffectObject* o) {
  return ShotBody(o, 1.0f, false, 16.0f, 2, 20);
}
bool MoverShotGlow(CEffectObject* o) {
  return ShotBody(o, 0.75f, true, 16.0f, 0, 20);
}
bool MoverShotGlowSlow(CEffectObject* o) {
  return ShotBody(o, 0.75f, true, 12.0f, 6, 24);
}

bool MoverShotSpin(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->mirror = 0;
  }
  o->x += 16.0f;
  o->angle += kPi / 6.0f;
  // Keeps the angle from growing past pi. The step of 30 degrees has the same sign on both sides,
  // unlike Turn.
  if (o->angle > kPi) o->angle -= 2.0f * kPi;
  o->alpha = 1.0f;
  o->frameIndex = 0;
  return o->age < 20;
}

bool MoverAimedShotLime(CEffectObject* o) {
  return AimedShotBody(o, kSoundEtcBomb06, 69, 1.0f);
}
bool MoverAimedShotHeart(CEffectObject* o) {
  return AimedShotBody(o, kSoundEtcBomb06, 25, 1.5f);
}
bool MoverAimedShotGreen(CEffectObject* o) {
  return AimedShotBody(o, nullptr, 65, 1.0f);
}
bool MoverAimedShotLimeQuiet(CEffectObject* o) {
  return AimedShotBody(o, nullptr, 69, 1.0f);
}

// ---- angled ------------------------------------------------------------------------------------

bool MoverMissileLaunch(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 5.0f;
    StartAlongAngle(o, 32.0f);
  }
  const int a = o->age;
  if (a < 16) {
    AlongAngle(o, o->scratch0);
    // The launch covers about 41 pixels and leaves a speed near 0.9. Ages 16 to 31 hold still,
    // after which the missile speeds up from that remainder while it fades out.
    o->scratch0 *= 0.9f;
  } else if (a >= 32) {
    AlongAngle(o, o->scratch0);
    o->scratch0 += 0.5f;
  }
  o->alpha = InOut(a, 16, 16, 48);
  o->frameIndex = Cycle(a, 4, 2);
  return a < 48;
}

bool MoverDartOut(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 1.0f;
    StartAlongAngle(o, 32.0f);
  }
  const int a = o->age;
  AlongAngle(o, o->scratch0);
  // Speeds up from the first update without a pause and covers 280 pixels by age 31, fading over
  // the last 8 updates.
  o->scratch0 += 0.5f;
  o->alpha = InOut(a, 16, 8, 32);
  o->frameIndex = Cycle(a, 4, 2);
  return a < 32;
}

bool MoverSpreadThenTurn(CEffectObject* o) {
  return SpreadBody(o, true);
}
bool MoverSpreadOut(CEffectObject* o) {
  return SpreadBody(o, false);
}

// Shared by both colours: the object's own mover says which one it is running as.
bool MoverSortieBlue(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 20.0f;
  }
  const int a = o->age;
  if (a < 96) {
    // Backs off against its angle, about 200 pixels in all. By age 96 the speed is almost 0, so
    // the return starts softly.
    AlongAngle(o, -o->scratch0);
    o->scratch0 *= 0.9f;
  } else {
    AlongAngle(o, o->scratch0);
    o->scratch0 += 0.25f;
  }
  o->alpha = InOut(a, 16, 32, 128);
  o->frameIndex = Cycle(a, 4, 2);
  if (a == 16 || a == 40 || a == 64) {
    const float c = std::cos(o->angle), s = std::sin(o->angle);
    const float dx = -48.0f * c;
    // The muzzle lies 48 pixels against the angle, with dx mirrored on side 1 as in ScreenMove.
    // MoverSortieRed leaves its own address in mover, so it takes animation 64 here; a further
    // wrapper would do so too.
    Animation(o, o->mover == MoverSortieBlue ? 66 : 64, o->x + (o->side == 0 ? dx : -dx), o->y - 48.0f * s,
              1.0f);
  }
  return a < 128;
}

bool MoverSortieRed(CEffectObject* o) {
  return MoverSortieBlue(o);
}

// Shared by both strengths: the object's own mover says which one it is running as.
bool MoverConvergeSlash(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->scratch0 = 10.0f;
    StartAlongAngle(o, 200.0f);
  }
  const int a = o->age;
  // Sixteen steps of 10 bring it in from 200 to 40 pixels from the anchor, where it waits for the
  // strike.
  if (a < 16) AlongAngle(o, -o->scratch0);
  o->alpha = InOut(a, 8, 8, 32);
  o->frameIndex = Cycle(a, 4, 2);
  // The exact test fires the slashes once, just after the approach has ended.
  if (a == 17) {
    if (o->mover == MoverConvergeSlashHeavy) {
      // Each slash is started twice, plain and mirrored, so the two cross at the same point. The
      // heavy form layers three such pairs.
      Animation(o, 6, o->x, o->y, 1.0f, false);
      Animation(o, 6, o->x, o->y, 1.0f, true);
      Play(kSoundEtcSlashWeak);
      Animation(o, 7, o->x, o->y, 2.0f, false);
      Animation(o, 7, o->x, o->y, 2.0f, true);
      Play(kSoundEtcSlashStrong);
      Animation(o, 6, o->x, o->y, 2.0f, false);
      Animation(o, 6, o->x, o->y, 2.0f, true);
      Play(kSoundEtcSlashStrong);
    } else {
      Animation(o, 7, o->x, o->y, 1.0f, false);
      Animation(o, 7, o->x, o->y, 1.0f, true);
      Play(kSoundEtcSlashWeak);
    }
  }
  return a < 32;
}

bool MoverConvergeSlashHeavy(CEffectObject* o) {
  return MoverConvergeSlash(o);
}

// ---- swirl, circle, spiral, spin ---------------------------------------------------------------

bool MoverSwirlBlue(CEffectObject* o) {
  // The four colours start a quarter turn apart, so when started together they circle evenly
  // spaced.
  return SwirlBody(o, kPi / 2.0f, 66);
}
bool MoverSwirlGreen(CEffectObject* o) {
  return SwirlBody(o, -kPi / 2.0f, 65);
}
bool MoverSwirlOrange(CEffectObject* o) {
  return SwirlBody(o, 0.0f, 68);
}
bool MoverSwirlPink(CEffectObject* o) {
  return SwirlBody(o, -kPi, 67);
}

bool MoverCircleSelf(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    // As in CircleFoeBody, the incoming angle becomes the phase before angle is cleared. The phase
    // counts down here, so the circle runs the other way.
    o->scratch2 = o->angle;
    o->mirror = 1;
  }
  const int a = o->age;
  o->x = 64.0f * std::cos(o->scratch2);
  o->y = 64.0f * std::sin(o->scratch2);
  o->scratch2 -= kPi / 32.0f;
  o->angle = 0.0f;
  o->alpha = InOut(a, 16, 16, 64);
  o->frameIndex = 0;
  return a < 64;
}

bool MoverCircleFoeBlue(CEffectObject* o) {
  return CircleFoeBody(o, 66, false);
}
bool MoverCircleFoeRed(CEffectObject* o) {
  return CircleFoeBody(o, 64, true);
}

bool MoverSpiralOut(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 2.5f;
    Additive(o);
    o->scratch2 = 0.0f;
  }
  const int a = o->age;
  // 64 steps of pi/16 make two turns while the radius grows with age. The height is doubled: at
  // age 32 the reach is 32 sideways and 64 up or down.
  o->scratch2 += kPi / 16.0f;
  o->x = 360.0f + static_cast<float>(a) * std::cos(o->scratch2);
  o->y = 2.0f * static_cast<float>(a) * std::sin(o->scratch2);
  o->alpha = InOut(a, 4, 16, 64);
  o->frameIndex = Cycle(a, 2, 2);
  return a < 64;
}

bool MoverSpin(CEffectObject* o) {
  if (FirstCall(o)) o->scale = 1.0f;
  const int a = o->age;
  // 64 steps of 0.25 radians come to about two and a half turns.
  Turn(o, 0.25f);
  o->alpha = InOut(a, 16, 16, 64);
  o->frameIndex = 0;
  return a < 64;
}

// Flies on from near the foe, turns and comes back to its own anchor, where it stops for good.
bool MoverBoomerangReturn(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    o->x = 400.0f;
    o->scratch0 = 10.0f;
  }
  const int a = o->age;
  if (o->scratch0 < 100.0f) {
    // The falling speed carries it from 400 out to 445 and then back. It crosses 0 at age 39 and
    // is set exactly on the anchor.
    o->scratch0 -= 1.0f;
    o->x += o->scratch0;
    if (o->x <= 0.0f) {
      o->x = 0.0f;
      // Any value of 100 or more marks the object as arrived, which switches off the movement
      // above and keeps the arrival animation from starting twice.
      o->scratch0 = 200.0f;
      Animation(o, 34, o->x, o->y, 1.5f);
    }
  }
  Turn(o, kPi / 5.0f);
  o->alpha = Out(a, 16, 48);
  o->frameIndex = 0;
  return a < 48;
}

// ---- still -------------------------------------------------------------------------------------

bool MoverFadeInOut(CEffectObject* o) {
  return StillBody(o, 1.0f, false, 16, 16, 96, 0, 1);
}
bool MoverFadeInOutBlink(CEffectObject* o) {
  return StillBody(o, 1.0f, false, 16, 16, 64, 4, 2);
}
bool MoverFlashHalf(CEffectObject* o) {
  return StillBody(o, 0.5f, false, 8, 8, 40, 0, 1);
}
bool MoverFlash(CEffectObject* o) {
  return StillBody(o, 1.25f, true, 4, 16, 32, 2, 2);
}
bool MoverBeam(CEffectObject* o) {
  return StillBody(o, 4.0f, true, 16, 16, 80, 2, 4);
}

bool MoverBob(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 0.75f;
    o->mirror = 1;
  }
  const int a = o->age;
  // Down 4 at ages 0, 8, 16 and so on, up 4 at ages 4, 12, 20: the object alternates between two
  // heights and does not drift.
  if (a % 8 == 0) o->y += 4.0f;
  if (a % 8 == 4) o->y -= 4.0f;
  o->alpha = InOut(a, 8, 8, 40);
  o->frameIndex = 0;
  return a < 40;
}

bool MoverPlayOnceHold(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 1.0f;
    Additive(o);
  }
  const int a = o->age;
  o->alpha = Out(a, 16, 96);
  // Frames 0 to 4 show for five updates each, and frame 5 is held from age 25 until the end.
  o->frameIndex = a / 5 < 5 ? a / 5 : 5;
  return a < 96;
}

bool MoverSwell(CEffectObject* o) {
  if (FirstCall(o)) {
    o->scale = 0.5f;
    o->stripMode = 0;
    Additive(o);
  }
  const int a = o->age;
  // Grows from 0.5 at age 0 to 0.9375 at age 7. That size holds until age 64, when the scale
  // becomes 1 as the fade-out begins.
  if (a < 8) o->scale = 0.5f + static_cast<float>(a) / 16.0f;
  if (a >= 64) o->scale = 1.0f;
  o->alpha = InOut(a, 8, 32, 96);
  o->frameIndex = 0;
  return a < 96;
}

bool MoverStripFlicker(CEffectObject* o) {
  return StripBody(o, 2);
}
bool MoverStripCycle(CEffectObject* o) {
  return StripBody(o, 4);
}
