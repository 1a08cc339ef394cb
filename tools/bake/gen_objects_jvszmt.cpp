// Effect-object frames of the "juvessa" and "zummet" skills: the vehicles that fly or drive in
// (aircraft, an airship, a train, a hot rod, castle guns), what they fire (rockets, shells,
// wrenches, wheels, bombs) and the glowing shots, beams, feathers and blades of the other cards.
//
// One recipe row per image base: `stem painter frames WxH colour [colour2]`, the frames written
// as texture/オブジェクト/<stem>0N.bmp. Objects drawn in the alpha blend face left (the foe of
// side 1; side 0 mirrors them) or, when aimed, point right along their angle; objects drawn
// additively are glows on black, which adds nothing.
#include <cmath>
#include <functional>
#include <map>

#include "bake_generators.h"
#include "bake_paint.h"
#include "card_figure.h"

namespace {

constexpr float kPi = 3.14159265f;

struct ObjectLook {
  int frame = 0;
  int frames = 1;
  Rgb main, accent;
};

using Painter = std::function<void(Canvas&, const ObjectLook&)>;

Vec2 Centre(const Canvas& cv) {
  return {cv.img.w * 0.5f, cv.img.h * 0.5f};
}
float Unit(const Canvas& cv) {
  return std::min(cv.img.w, cv.img.h) / 64.0f;
}

Style Body(Rgb c, float k) {
  Style s = Toon(c, 1.6f * k);
  s.gloss = 0.4f;
  return s;
}

// A propeller at p: a crossed blade in even frames, a blurred disc in odd ones.
void Propeller(Canvas& cv, Vec2 p, float r, int frame, float k) {
  if (frame % 2 == 0) {
    cv.Draw(Ellipse(p, 1.6f * k, r, 0), Body(FromHex(0x3A3A44), k * 0.6f));
  } else {
    Style blur = Flat(FromHex(0xD8DCE6));
    blur.alpha = 0.55f;
    cv.Draw(Ellipse(p, 2.2f * k, r * 0.8f, 0), blur);
  }
  cv.Draw(Circle(p, 2.2f * k), Body(FromHex(0xE8C040), k * 0.6f));
}

// A small aircraft facing left: fuselage, cockpit, wing, tail fin, propeller at the nose.
void PaintPlane(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float len = cv.img.w * 0.36f;
  cv.Draw(Polygon({c + Vec2{len * 0.55f, -2 * k}, c + Vec2{len * 0.95f, -16 * k},
                   c + Vec2{len * 1.02f, -14 * k}, c + Vec2{len * 0.9f, 2 * k}}),
          Body(o.accent, k));
  cv.Draw(Ellipse(c, len, 8.5f * k), Body(o.main, k));
  cv.Draw(Ellipse(c + Vec2{-len * 0.15f, -6 * k}, 7 * k, 5 * k), Body(FromHex(0x9FE4FF), k));
  cv.Draw(Box(c + Vec2{len * 0.05f, 5 * k}, 10 * k, 3 * k, 2 * k, -0.12f), Body(o.accent, k));
  Propeller(cv, c + Vec2{-len - 1.5f * k, 0}, 11 * k, o.frame, k);
  cv.Draw(Circle(c + Vec2{len * 0.35f, 1 * k}, 2.2f * k), Flat(Lighten(o.accent, 0.5f)));
}

// The airship: a long balloon with fins and a gondola, facing left.
void PaintAirship(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv) + Vec2{0, -4 * k};
  const float len = cv.img.w * 0.4f;
  cv.Draw(
      Polygon({c + Vec2{len * 0.7f, -2 * k}, c + Vec2{len * 1.05f, -14 * k}, c + Vec2{len * 1.05f, 14 * k}}),
      Body(o.accent, k));
  cv.Draw(Ellipse(c, len, 12 * k), Body(o.main, k));
  for (int i = -1; i <= 1; ++i) {
    Style band = Flat(Scale(o.main, 0.8f));
    band.alpha = 0.6f;
    cv.Draw(Box(c + Vec2{i * len * 0.4f, 0}, 1.2f * k, 11 * k), band);
  }
  cv.Draw(Box(c + Vec2{0, 15 * k}, 9 * k, 3.5f * k, 2 * k), Body(o.accent, k));
  Propeller(cv, c + Vec2{len * 0.3f, 16 * k}, 4 * k, o.frame, k);
}

// The locomotive facing left: boiler, cab, funnel with a puff of steam, and wheels.
void PaintTrain(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float w = cv.img.w * 0.4f;
  cv.Draw(Box(c + Vec2{w * 0.55f, -6 * k}, w * 0.35f, 12 * k, 2 * k), Body(o.accent, k));
  cv.Draw(Box(c + Vec2{w * 0.55f, -13 * k}, w * 0.2f, 4 * k, 1 * k), Body(FromHex(0x9FE4FF), k));
  cv.Draw(Box(c + Vec2{-w * 0.15f, 0}, w * 0.6f, 8 * k, 6 * k), Body(o.main, k));
  cv.Draw(Box(c + Vec2{-w * 0.45f, -12 * k}, 3 * k, 6 * k, 1 * k), Body(FromHex(0x40404A), k));
  Style steam = Toon(FromHex(0xF2F2F6), 1.2f * k);
  const float rise = o.frame == 0 ? 0.0f : 3.0f * k;
  cv.Draw(Circle(c + Vec2{-w * 0.45f + rise, -21 * k - rise}, 4.5f * k), steam);
  cv.Draw(Polygon({c + Vec2{-w * 0.8f, 9 * k}, c + Vec2{-w * 0.98f, 14 * k}, c + Vec2{-w * 0.7f, 14 * k}}),
          Body(FromHex(0xC03028), k));
  for (int i = 0; i < 3; ++i) {
    Vec2 p = c + Vec2{-w * 0.5f + i * w * 0.45f, 12 * k};
    cv.Draw(Circle(p, 5 * k), Body(FromHex(0x2E2E36), k));
    cv.Draw(Capsule(p, p + Rotate({3.5f * k, 0}, o.frame * kPi / 4 + i), 0.9f * k), Flat(FromHex(0xC8C8D0)));
  }
}

// A spoked wheel (its frames turn it by an eighth).
void PaintWheel(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float r = std::min(cv.img.w, cv.img.h) * 0.42f;
  cv.Draw(Circle(c, r), Body(FromHex(0x33333C), k));
  cv.Draw(Circle(c, r * 0.72f), Body(o.main, k));
  for (int i = 0; i < 6; ++i) {
    float a = i * kPi / 3 + o.frame * kPi / 8;
    cv.Draw(Capsule(c, c + Rotate({r * 0.66f, 0}, a), 1.6f * k), Flat(Scale(o.main, 0.6f)));
  }
  cv.Draw(Circle(c, r * 0.22f), Body(o.accent, k));
}

// A wheel rimmed with blades, thrown like a boomerang.
void PaintBladeWheel(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float r = std::min(cv.img.w, cv.img.h) * 0.3f;
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4;
    cv.Draw(Polygon({c + Rotate({r * 0.8f, -4 * k}, a), c + Rotate({r * 1.55f, -1 * k}, a),
                     c + Rotate({r * 0.8f, 5 * k}, a)}),
            Body(FromHex(0xDDE4EE), k));
  }
  cv.Draw(Circle(c, r), Body(o.main, k));
  cv.Draw(Ring(c, r * 0.6f, 2 * k), Flat(o.accent));
  cv.Draw(Circle(c, r * 0.25f), Body(o.accent, k));
}

// A hot rod facing left: low body, flames on the side, big rear wheel.
void PaintCar(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv) + Vec2{0, 2 * k};
  const float w = cv.img.w * 0.4f;
  cv.Draw(Polygon({c + Vec2{-w, 2 * k}, c + Vec2{-w * 0.7f, -6 * k}, c + Vec2{w * 0.2f, -8 * k},
                   c + Vec2{w * 0.4f, -18 * k}, c + Vec2{w * 0.85f, -16 * k}, c + Vec2{w, 4 * k},
                   c + Vec2{-w, 8 * k}}),
          Body(o.main, k));
  cv.Draw(Box(c + Vec2{w * 0.6f, -12 * k}, 5 * k, 4 * k, 1.5f * k), Body(FromHex(0x9FE4FF), k));
  for (int i = 0; i < 3; ++i) {
    float x = -w * 0.6f + i * 8 * k;
    cv.Draw(Polygon({c + Vec2{x, 0}, c + Vec2{x + 10 * k, -4 * k}, c + Vec2{x + 6 * k, 1 * k}}),
            Flat(o.accent));
  }
  Vec2 front = c + Vec2{-w * 0.62f, 9 * k}, rear = c + Vec2{w * 0.62f, 7 * k};
  cv.Draw(Circle(front, 6 * k), Body(FromHex(0x2E2E36), k));
  cv.Draw(Circle(rear, 9 * k), Body(FromHex(0x2E2E36), k));
  for (Vec2 p : {front, rear}) cv.Draw(Circle(p, 2.5f * k), Flat(FromHex(0xD8D8E0)));
  if (o.frame % 2 == 1) {
    Style dust = Flat(FromHex(0xE8E0D0));
    dust.alpha = 0.7f;
    cv.Draw(Circle(rear + Vec2{12 * k, 2 * k}, 4 * k), dust);
  }
}

// A stone battlement piece with cannons (castle_cannon: one great barrel; battery: three;
// gun: a row of small muzzles), barrels pointing left.
void PaintCastle(Canvas& cv, const ObjectLook& o, int barrels, float bore) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float w = cv.img.w * 0.36f, h = cv.img.h * 0.3f;
  cv.Draw(Box(c + Vec2{w * 0.25f, h * 0.3f}, w * 0.75f, h * 0.75f, 1 * k), Body(o.main, k));
  for (int i = 0; i < 4; ++i) {
    cv.Draw(Box(c + Vec2{-w * 0.3f + i * w * 0.37f, -h * 0.55f}, w * 0.12f, h * 0.18f), Body(o.main, k));
  }
  Style mortar = Flat(Scale(o.main, 0.7f));
  cv.Draw(Box(c + Vec2{w * 0.25f, h * 0.3f}, w * 0.75f, 0.8f * k), mortar);
  for (int i = 0; i < barrels; ++i) {
    float y = barrels == 1 ? 0 : -h * 0.35f + i * h * 0.7f / (barrels - 1);
    Vec2 a = c + Vec2{0, y + h * 0.2f}, b = c + Vec2{-w * 0.95f, y + h * 0.2f};
    cv.Draw(Capsule(a, b, bore * k), Body(o.accent, k));
    cv.Draw(Circle(b, bore * 0.55f * k), Flat(FromHex(0x1A1A20)));
  }
  if (o.frame % 2 == 1) Glow(cv.img, c + Vec2{-w, h * 0.2f}, 8 * k, FromHex(0xFFD070), 0.8f);
}

// A rocket or missile: body, nose cone, fins, and a flickering exhaust at its tail. Points
// left, or right when `right`.
void PaintRocket(Canvas& cv, const ObjectLook& o, bool right) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float len = cv.img.w * 0.3f, r = cv.img.h * 0.16f;
  const float s = right ? -1.0f : 1.0f;  // +x toward the tail
  Style flame = Flat(o.frame % 2 == 0 ? FromHex(0xFFB030) : FromHex(0xFFE070));
  cv.Draw(Ellipse(c + Vec2{s * (len + (o.frame % 2 ? 8 : 5) * k), 0}, (o.frame % 2 ? 9 : 6) * k, r * 0.7f),
          flame);
  cv.Draw(Polygon({c + Vec2{s * len * 0.6f, 0}, c + Vec2{s * len * 1.05f, -r * 1.6f},
                   c + Vec2{s * len * 1.05f, r * 1.6f}}),
          Body(o.accent, k));
  cv.Draw(Capsule(c + Vec2{-s * len * 0.6f, 0}, c + Vec2{s * len * 0.9f, 0}, r), Body(o.main, k));
  cv.Draw(
      Polygon({c + Vec2{-s * len * 0.55f, -r}, c + Vec2{-s * len * 1.1f, 0}, c + Vec2{-s * len * 0.55f, r}}),
      Body(o.accent, k));
  if (o.frames > 2) {
    // Three-frame missiles blink a light on their side.
    Style lamp = Flat(o.frame == 2 ? FromHex(0xFF4040) : FromHex(0x802020));
    cv.Draw(Circle(c, r * 0.4f), lamp);
  }
}

// A heavy cannon shell pointing left with a smoking tail.
void PaintShell(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float len = cv.img.w * 0.28f, r = cv.img.h * 0.24f;
  Style smoke = Flat(FromHex(0xD8D4CC));
  smoke.alpha = 0.8f;
  cv.Draw(Circle(c + Vec2{len * 1.25f, (o.frame ? 2.0f : -2.0f) * k}, r * 0.7f), smoke);
  cv.Draw(Box(c + Vec2{len * 0.3f, 0}, len * 0.7f, r, 2 * k), Body(o.main, k));
  cv.Draw(Ellipse(c + Vec2{-len * 0.4f, 0}, len * 0.6f, r), Body(o.main, k));
  cv.Draw(Box(c + Vec2{len * 0.6f, 0}, 2 * k, r + 1 * k), Body(o.accent, k));
}

// A wrench.
void PaintWrench(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float len = cv.img.w * 0.32f;
  Shape bite = Box(c + Vec2{-len - 4 * k, 0}, 5 * k, 3 * k);
  Shape head = Circle(c + Vec2{-len, 0}, 8 * k);
  head.cut = &bite;
  cv.Draw(Capsule(c + Vec2{-len, 0}, c + Vec2{len, 0}, 3.5f * k), Body(o.main, k));
  cv.Draw(head, Body(o.main, k));
  cv.Draw(Circle(c + Vec2{len, 0}, 5 * k), Body(o.accent, k));
}

// A round bomb with a burning fuse; its four frames tick the spark and the warning band.
void PaintBomb(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv) + Vec2{0, 4 * k};
  const float r = std::min(cv.img.w, cv.img.h) * 0.32f;
  cv.Draw(Polyline({c + Vec2{r * 0.5f, -r * 0.8f}, c + Vec2{r * 0.9f, -r * 1.2f}}, 1.5f * k),
          Flat(FromHex(0x8A6A40)));
  cv.Draw(Circle(c, r), Body(o.main, k));
  Style band = Flat(o.frame % 2 == 0 ? o.accent : Lighten(o.accent, 0.5f));
  cv.Draw(Box(c, r * 0.95f, 2.5f * k), band);
  const float spark = (o.frame % 2 == 0 ? 4.0f : 6.0f) * k;
  cv.Draw(Star(c + Vec2{r * 0.95f, -r * 1.25f}, spark, spark * 0.4f, 5, o.frame * 0.6f),
          Flat(FromHex(0xFFE060)));
}

// A glowing cube: its three frames turn it and brighten its edges.
void PaintCube(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float s = std::min(cv.img.w, cv.img.h) * 0.28f;
  const float a = o.frame * kPi / 12;
  Style face = Body(o.main, k);
  face.gloss = 0.7f;
  cv.Draw(Box(c, s, s, 2 * k, kPi / 4 + a), face);
  cv.Draw(Box(c, s * 0.55f, s * 0.55f, 1 * k, kPi / 4 + a), Flat(Lighten(o.main, 0.35f + 0.15f * o.frame)));
  cv.Draw(Circle(c, s * 0.18f), Flat(o.accent));
}

// A hovering bit: a pod with a lens and two stubby vanes; frames pulse the lens.
void PaintBit(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float w = cv.img.w * 0.3f;
  cv.Draw(Polygon({c + Vec2{w * 0.2f, -4 * k}, c + Vec2{w * 0.9f, -12 * k}, c + Vec2{w * 0.8f, 0}}),
          Body(o.accent, k));
  cv.Draw(Polygon({c + Vec2{w * 0.2f, 4 * k}, c + Vec2{w * 0.9f, 12 * k}, c + Vec2{w * 0.8f, 0}}),
          Body(o.accent, k));
  cv.Draw(Ellipse(c, w, 7 * k), Body(o.main, k));
  Glow(cv.img, c + Vec2{-w * 0.6f, 0}, (4 + 2 * o.frame) * k, FromHex(0x80FFD0), 0.9f);
  cv.Draw(Circle(c + Vec2{-w * 0.6f, 0}, 3 * k), Flat(FromHex(0xC0FFF0)));
}

// A soft additive glow on black: a bright core, a coloured halo; odd frames flare.
void PaintGlowOrb(Canvas& cv, const ObjectLook& o) {
  Vec2 c = Centre(cv);
  const float r = std::min(cv.img.w, cv.img.h) * 0.5f;
  FillGradient(cv.img, 0, 0, cv.img.w, cv.img.h, {0, 0, 0}, {0, 0, 0});
  Glow(cv.img, c, r * (o.frame % 2 ? 1.0f : 0.85f), o.main, 0.9f);
  Glow(cv.img, c, r * 0.45f, Lighten(o.main, 0.6f), 1.0f);
  Glow(cv.img, c, r * 0.2f, {1, 1, 1}, 1.0f);
}

// A streak of light on black pointing right (aimed shots and straight beams); the accent
// colour draws a heart at its head when it is pink.
void PaintGlowShot(Canvas& cv, const ObjectLook& o, bool heart) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float len = cv.img.w * 0.4f, r = cv.img.h * 0.3f;
  FillGradient(cv.img, 0, 0, cv.img.w, cv.img.h, {0, 0, 0}, {0, 0, 0});
  for (int i = 0; i < 12; ++i) {
    float t = i / 11.0f;
    Glow(cv.img, c + Vec2{-len + 2 * len * t, 0}, r * (0.4f + 0.6f * t), o.main, 0.25f + 0.3f * t);
  }
  Vec2 head = c + Vec2{len * 0.7f, 0};
  Glow(cv.img, head, r * (o.frame % 2 ? 1.2f : 1.0f), Lighten(o.main, 0.5f), 1.0f);
  if (heart) {
    Style hs = Flat(Lighten(o.accent, 0.4f));
    cv.Draw(Circle(head + Vec2{-2 * k, -2.5f * k}, 3 * k), hs);
    cv.Draw(Circle(head + Vec2{-2 * k, 2.5f * k}, 3 * k), hs);
    cv.Draw(Polygon({head + Vec2{-4 * k, -5 * k}, head + Vec2{5 * k, 0}, head + Vec2{-4 * k, 5 * k}}), hs);
  } else {
    Glow(cv.img, head, r * 0.4f, {1, 1, 1}, 1.0f);
  }
}

// A crescent shield plate with a lens, facing left.
void PaintShield(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float r = cv.img.h * 0.4f;
  Shape bite = Circle(c + Vec2{r * 0.7f, 0}, r * 0.85f);
  Shape plate = Circle(c, r);
  plate.cut = &bite;
  cv.Draw(plate, Body(o.main, k));
  cv.Draw(Box(c + Vec2{r * 0.25f, 0}, 3 * k, r * 0.6f, 1.5f * k), Body(o.accent, k));
  Glow(cv.img, c + Vec2{-r * 0.55f, 0}, (5 + 2 * o.frame) * k, FromHex(0x9FFFD8), 0.8f);
}

// A floating panel of screens, its display blinking between frames.
void PaintPanel(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float w = cv.img.w * 0.38f, h = cv.img.h * 0.3f;
  cv.Draw(Box(c, w, h, 3 * k), Body(o.main, k));
  cv.Draw(Box(c, w * 0.82f, h * 0.7f, 2 * k), Flat(FromHex(0x10303A)));
  for (int i = 0; i < 3; ++i) {
    Style bar = Flat(o.accent);
    bar.alpha = (i + o.frame) % 2 ? 1.0f : 0.5f;
    cv.Draw(Box(c + Vec2{-w * 0.5f + i * w * 0.5f, h * 0.2f - i * 2 * k}, w * 0.15f, h * (0.2f + 0.12f * i)),
            bar);
  }
}

// A barred cage dropping from above.
void PaintCage(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv) + Vec2{0, 4 * k};
  const float w = cv.img.w * 0.34f, h = cv.img.h * 0.34f;
  cv.Draw(Ellipse(c + Vec2{0, -h}, w, 6 * k), Body(o.main, k));
  for (int i = 0; i <= 5; ++i) {
    float x = -w * 0.9f + i * w * 0.36f;
    cv.Draw(Capsule(c + Vec2{x, -h}, c + Vec2{x, h}, 1.8f * k), Body(o.accent, k));
  }
  cv.Draw(Box(c + Vec2{0, h}, w, 4 * k, 2 * k), Body(o.main, k));
  cv.Draw(Ring(c + Vec2{0, -h - 9 * k}, 5 * k, 2 * k), Flat(o.accent));
}

// A feather pointing right along its flight.
void PaintFeather(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float len = cv.img.w * 0.38f, r = cv.img.h * 0.22f;
  std::vector<Vec2> vane;
  AppendQuad(vane, c + Vec2{-len, 0}, c + Vec2{0, -r * 1.6f}, c + Vec2{len, 0});
  AppendQuad(vane, c + Vec2{len, 0}, c + Vec2{0, r * 1.2f}, c + Vec2{-len, 0});
  Style feather = Body(o.main, k);
  feather.gloss = o.frame % 2 ? 0.8f : 0.3f;
  cv.Draw(Polygon(vane), feather);
  cv.Draw(Capsule(c + Vec2{-len * 1.1f, 0}, c + Vec2{len * 0.9f, 0}, 0.9f * k), Flat(o.accent));
}

// A short straight sword pointing left.
void PaintSword(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float len = cv.img.w * 0.42f, r = cv.img.h * 0.12f;
  cv.Draw(Polygon({c + Vec2{-len, 0}, c + Vec2{-len * 0.7f, -r}, c + Vec2{len * 0.4f, -r},
                   c + Vec2{len * 0.4f, r}, c + Vec2{-len * 0.7f, r}}),
          Body(Lighten(o.main, 0.5f), k));
  cv.Draw(Box(c + Vec2{len * 0.45f, 0}, 2 * k, r * 2.4f, 1 * k), Body(o.accent, k));
  cv.Draw(Capsule(c + Vec2{len * 0.5f, 0}, c + Vec2{len * 0.85f, 0}, r * 0.7f), Body(o.main, k));
}

// The mother ship: a broad hull with a glowing bow lens and engine lights, facing left.
void PaintMotherShip(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  const float w = cv.img.w * 0.44f, h = cv.img.h * 0.22f;
  cv.Draw(Polygon({c + Vec2{-w, 0}, c + Vec2{-w * 0.4f, -h}, c + Vec2{w, -h * 0.8f}, c + Vec2{w, h * 0.8f},
                   c + Vec2{-w * 0.4f, h}}),
          Body(o.main, k));
  cv.Draw(Box(c + Vec2{w * 0.2f, -h * 1.1f}, w * 0.25f, h * 0.35f, 2 * k), Body(o.accent, k));
  Glow(cv.img, c + Vec2{-w * 0.75f, 0}, (6 + 3 * o.frame) * k, FromHex(0xFF6080), 0.9f);
  cv.Draw(Circle(c + Vec2{-w * 0.75f, 0}, 3 * k), Flat(FromHex(0xFFD0D8)));
  for (int i = -1; i <= 1; ++i) {
    Glow(cv.img, c + Vec2{w * 0.98f, i * h * 0.45f}, (o.frame ? 5.0f : 3.5f) * k, FromHex(0x70C0FF), 0.8f);
  }
}

// A gun turret on a short stand, barrel to the left.
void PaintTurret(Canvas& cv, const ObjectLook& o) {
  const float k = Unit(cv);
  Vec2 c = Centre(cv);
  cv.Draw(Box(c + Vec2{4 * k, 8 * k}, 7 * k, 6 * k, 1 * k), Body(o.accent, k));
  cv.Draw(Capsule(c + Vec2{0, -1 * k}, c + Vec2{-cv.img.w * 0.4f, -1 * k}, 2.8f * k),
          Body(FromHex(0x404048), k));
  cv.Draw(Circle(c + Vec2{4 * k, 0}, 9 * k), Body(o.main, k));
}

// A character figure (the dwarf, the sprite) in the card art's style, bobbing between frames.
void PaintCharacter(Canvas& cv, const ObjectLook& o, const std::vector<std::string>& words) {
  FigureSpec look;
  ApplyFigureWords(look, words, 0);
  const float bob = o.frame % 2 ? -2.0f : 0.0f;
  PaintFigure(cv, look, cv.img.w * 0.5f, cv.img.h * 0.5f + bob * Unit(cv), cv.img.h * 0.86f, false);
}

const std::map<std::string, std::function<void(Canvas&, const ObjectLook&)>>& Painters() {
  static const std::map<std::string, std::function<void(Canvas&, const ObjectLook&)>> table = {
      {"plane", PaintPlane},
      {"airship", PaintAirship},
      {"train", PaintTrain},
      {"wheel", PaintWheel},
      {"blade_wheel", PaintBladeWheel},
      {"car", PaintCar},
      {"castle_cannon", [](Canvas& cv, const ObjectLook& o) { PaintCastle(cv, o, 1, 6.0f); }},
      {"castle_battery", [](Canvas& cv, const ObjectLook& o) { PaintCastle(cv, o, 3, 4.0f); }},
      {"castle_gun", [](Canvas& cv, const ObjectLook& o) { PaintCastle(cv, o, 4, 2.2f); }},
      {"rocket", [](Canvas& cv, const ObjectLook& o) { PaintRocket(cv, o, false); }},
      {"rocket_right", [](Canvas& cv, const ObjectLook& o) { PaintRocket(cv, o, true); }},
      {"shell", PaintShell},
      {"wrench", PaintWrench},
      {"bomb", PaintBomb},
      {"cube", PaintCube},
      {"bit", PaintBit},
      {"glow_orb", PaintGlowOrb},
      {"glow_shot", [](Canvas& cv, const ObjectLook& o) { PaintGlowShot(cv, o, false); }},
      {"heart_shot", [](Canvas& cv, const ObjectLook& o) { PaintGlowShot(cv, o, true); }},
      {"shield", PaintShield},
      {"panel", PaintPanel},
      {"cage", PaintCage},
      {"feather", PaintFeather},
      {"sword", PaintSword},
      {"mother_ship", PaintMotherShip},
      {"turret", PaintTurret},
      {"sprite",
       [](Canvas& cv, const ObjectLook& o) {
         PaintCharacter(cv, o, {"body=fairy", "hue=50", "hue2=300", "aura=spark"});
       }},
  };
  return table;
}

void GenerateObjectsJvsZmt(const Recipe& r, BakeContext& ctx) {
  if (r.rows.empty()) throw BakeError("the recipe lists no object");
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.size() < 5 || row.fields.size() > 6) {
      throw BakeError(where + ": expected stem painter frames WxH colour [colour2]");
    }
    const auto& painters = Painters();
    auto painter = painters.find(row.fields[1]);
    if (painter == painters.end()) throw BakeError(where + ": unknown painter " + row.fields[1]);
    const int frames = ParseIntField(row.fields[2], where + " frames");
    if (frames < 1 || frames > 16) throw BakeError(where + ": frames is 1 to 16");
    int W = 0, H = 0;
    if (std::sscanf(row.fields[3].c_str(), "%dx%d", &W, &H) != 2 || W < 16 || H < 16 || W > 512 || H > 512) {
      throw BakeError(where + ": size is WxH, 16 to 512");
    }
    ObjectLook look;
    look.frames = frames;
    look.main = ParseColour(row.fields[4], where + " colour");
    look.accent =
        row.fields.size() == 6 ? ParseColour(row.fields[5], where + " colour2") : Scale(look.main, 0.6f);
    for (int f = 0; f < frames; ++f) {
      look.frame = f;
      // Painted at twice the size and reduced, for clean edges at small sizes.
      Canvas cv(W * 2, H * 2);
      painter->second(cv, look);
      const std::string number = f < 10 ? "0" + std::to_string(f) : std::to_string(f);
      ctx.Emit("texture/オブジェクト/" + row.fields[0] + number + ".bmp",
               EncodeBmp24(Resample(cv.img, W, H)));
    }
  }
}

}  // namespace

void RegisterObjectGeneratorsJvsZmt(std::vector<GeneratorEntry>& table) {
  table.push_back({"effect_objects_jvszmt", GenerateObjectsJvsZmt});
}
