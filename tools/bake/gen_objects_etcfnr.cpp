// Effect-object images of the guest cards' and the fennory cards' skills: the things their
// scripts throw, fly and fire. One row a family of frames; the frame files follow the game's
// naming (<stem>0N.bmp for frames 0..9, <stem>N.bmp above).
//
// Facing: an object that travels toward the foe is painted heading left (it is drawn as painted
// on the right-hand side and flipped on the left-hand side); an object aimed by its angle is
// painted pointing right, the direction of angle 0. Glowing objects, drawn additively, are
// painted on black so their soft edges add nothing but light.
#include <algorithm>
#include <cmath>
#include <string>

#include "bake_generators.h"
#include "bake_paint.h"

namespace {

constexpr float kPi = float(M_PI);

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

struct ObjectJob {
  int w, h;  // canvas of one frame
  int frame, frames;
  Rgb colour;  // the row's colour, or the painter's own
  bool glow;   // painted on black for additive drawing
};

// A soft horizontal beam: a white-hot core fading through `colour` into the black around it.
void PaintBeamBand(Image& img, int y0, int h, Rgb colour, float core, float halo, float x0, float x1,
                   float wobble, float phase) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float u = (x + 0.5f - x0) / (x1 - x0);
      if (u < 0 || u > 1) continue;
      float ends = Clamp01(std::min(u, 1 - u) * 12);
      float cy = y0 + h * 0.5f + wobble * std::sin(u * 9 + phase);
      float d = std::fabs(y + 0.5f - cy);
      float hot = Clamp01(1 - d / core), soft = Clamp01(1 - d / halo);
      Rgb c = Mix(Scale(colour, soft * soft), Rgb{1, 1, 1}, hot * hot);
      float a = std::max(hot, soft * soft) * ends;
      Rgba& p = img.at(x, y);
      p.r = Clamp01(p.r + c.r * a), p.g = Clamp01(p.g + c.g * a), p.b = Clamp01(p.b + c.b * a);
    }
}

// ---- ETC -----------------------------------------------------------------------------

// A die tumbling: an ivory cube turned a little further each frame, showing another face.
void PaintDie(Canvas& cv, const ObjectJob& j) {
  Vec2 c{j.w * 0.5f, j.h * 0.5f};
  float s = j.w * 0.34f, a = j.frame * kPi / 7 + 0.15f;
  Style body = Toon(FromHex(0xFBF4E4), 2.5f);
  body.line = FromHex(0x2A2230), body.autoLine = false, body.gloss = 0.4f;
  Style shadow = Flat(FromHex(0x2A2230));
  shadow.alpha = 0.35f;
  cv.Draw(Box(c + Vec2{3, 4}, s, s, s * 0.3f, a), shadow);
  cv.Draw(Box(c, s, s, s * 0.3f, a), body);
  static const int kPips[3] = {1, 3, 5};
  int pips = kPips[j.frame % 3];
  std::vector<Vec2> at;
  if (pips == 1) at = {{0, 0}};
  if (pips == 3) at = {{-1, -1}, {0, 0}, {1, 1}};
  if (pips == 5) at = {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
  for (Vec2 p : at) {
    Vec2 q = c + Rotate(p * (s * 0.52f), a);
    bool ace = pips == 1;
    cv.Draw(Circle(q, ace ? s * 0.3f : s * 0.17f), Flat(FromHex(ace ? 0xD8312B : 0x1C2240)));
  }
}

// Gonko: a round, furry little mascot with big eyes and a tuft, looking left.
void PaintGonko(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 128.0f;
  Vec2 c{j.w * 0.5f, j.h * 0.55f};
  Rgb fur = FromHex(0xE59A3C);
  Style body = Toon(fur, 3 * k);
  body.gloss = 0.3f;
  cv.Draw(Ellipse(c + Vec2{30 * k, -34 * k}, 14 * k, 20 * k, 0.4f), Toon(Scale(fur, 0.85f), 3 * k));  // ear
  cv.Draw(Ellipse(c + Vec2{-26 * k, -38 * k}, 12 * k, 18 * k, -0.4f), Toon(Scale(fur, 0.85f), 3 * k));
  cv.Draw(Circle(c, 44 * k), body);
  cv.Draw(Ellipse(c + Vec2{-6 * k, 14 * k}, 28 * k, 20 * k), Toon(FromHex(0xFBE3B8), 0));          // belly
  cv.Draw(Star(c + Vec2{0, -44 * k}, 14 * k, 6 * k, 3, -kPi / 2), Toon(Scale(fur, 0.8f), 2 * k));  // tuft
  for (float ex : {-20.0f, 4.0f}) {
    Vec2 e = c + Vec2{ex * k, -8 * k};
    cv.Draw(Ellipse(e, 9 * k, 12 * k), Toon(FromHex(0xFFFFFF), 2 * k));
    cv.Draw(Circle(e + Vec2{-3 * k, 1 * k}, 5.5f * k), Flat(FromHex(0x24180F)));
    cv.Draw(Circle(e + Vec2{-5 * k, -2 * k}, 2 * k), Flat(FromHex(0xFFFFFF)));
  }
  cv.Draw(Ellipse(c + Vec2{-10 * k, 8 * k}, 5 * k, 3.5f * k), Flat(FromHex(0x6B2E1A)));       // nose
  cv.Draw(Ellipse(c + Vec2{-34 * k, 30 * k}, 10 * k, 7 * k), Toon(Scale(fur, 0.9f), 2 * k));  // feet
  cv.Draw(Ellipse(c + Vec2{10 * k, 40 * k}, 10 * k, 7 * k), Toon(Scale(fur, 0.9f), 2 * k));
}

// A seagull gliding left; frame 0 wings raised, frame 1 wings swept down.
void PaintSeagull(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 96.0f;
  Vec2 c{j.w * 0.5f, j.h * 0.55f};
  bool up = j.frame % 2 == 0;
  Rgb white = FromHex(0xF6F8FA), grey = FromHex(0x9AA7B4);
  float tip = up ? -26 : 22;
  std::vector<Vec2> farWing = {c + Vec2{4 * k, -2 * k}, c + Vec2{26 * k, (tip - 4) * k},
                               c + Vec2{40 * k, (tip + 2) * k}, c + Vec2{16 * k, 2 * k}};
  cv.Draw(Polygon(farWing), Toon(Scale(grey, 0.85f), 2 * k));
  cv.Draw(Ellipse(c, 28 * k, 11 * k, 0.05f), Toon(white, 2 * k));  // body
  cv.Draw(Polygon({c + Vec2{24 * k, -2 * k}, c + Vec2{42 * k, -8 * k}, c + Vec2{40 * k, 6 * k}}),
          Toon(grey, 2 * k));                                              // tail
  cv.Draw(Circle(c + Vec2{-24 * k, -6 * k}, 10 * k), Toon(white, 2 * k));  // head
  cv.Draw(Polygon({c + Vec2{-32 * k, -8 * k}, c + Vec2{-46 * k, -3 * k}, c + Vec2{-32 * k, -1 * k}}),
          Toon(FromHex(0xF2B134), 1.5f * k));  // beak
  cv.Draw(Circle(c + Vec2{-27 * k, -9 * k}, 2 * k), Flat(FromHex(0x1A1A1A)));
  std::vector<Vec2> nearWing = {c + Vec2{-6 * k, -2 * k}, c + Vec2{6 * k, tip * k},
                                c + Vec2{30 * k, (tip + 6) * k}, c + Vec2{12 * k, 4 * k}};
  Style w = Toon(white, 2 * k);
  cv.Draw(Polygon(nearWing), w);
  cv.Draw(Capsule(c + Vec2{8 * k, (tip * 0.8f) * k}, c + Vec2{28 * k, (tip + 5) * k}, 3 * k),
          Toon(FromHex(0x3A4450), 0));
}

// The boss's laser: a short, thick magenta-white beam (drawn four times wider than painted),
// flickering between frames.
void PaintHzlLaser(Canvas& cv, const ObjectJob& j) {
  float pulse = 0.8f + 0.2f * std::sin(j.frame * kPi / 2);
  PaintBeamBand(cv.img, 0, j.h, j.colour, j.h * 0.16f * pulse, j.h * 0.5f, 0, float(j.w), 0.6f,
                j.frame * 1.7f);
}

// A falling star: a five-pointed head low on the right, its trail streaming up to the left.
void PaintFallingStar(Canvas& cv, const ObjectJob& j) {
  Vec2 head{j.w * 0.66f, j.h * 0.66f};
  for (int i = 0; i < 14; ++i) {
    float t = i / 14.0f;
    Vec2 p = Lerp(head, Vec2{2, 2}, t);
    Glow(cv.img, p, j.w * (0.22f - 0.13f * t), Scale(j.colour, 1.0f - t), 0.5f * (1 - t));
  }
  Glow(cv.img, head, j.w * 0.38f, j.colour, 0.9f);
  float spin = j.frame * kPi / 10;
  Style st = Flat(Lighten(j.colour, 0.65f));
  cv.Draw(Star(head, j.w * (0.2f + 0.03f * (j.frame % 2)), j.w * 0.085f, 5, spin - kPi / 2), st);
  Glow(cv.img, head, j.w * 0.12f, {1, 1, 1}, 0.9f);
}

// A dwarf running at the foe (left): helmet, big beard, a hammer; frame 1 leans into the charge.
void PaintDwarf(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 96.0f;
  bool charge = j.frame % 2 == 1;
  float lean = charge ? -0.25f : 0.0f;
  Vec2 c{j.w * 0.52f, j.h * 0.58f};
  auto P = [&](float x, float y) { return c + Rotate(Vec2{x * k, y * k}, lean); };
  Rgb skin = FromHex(0xF0B98A), tunic = FromHex(0x3F7A3A), beard = FromHex(0xC9C2B4),
      iron = FromHex(0x8D96A3);
  cv.Draw(Capsule(P(6, 22), charge ? P(18, 40) : P(10, 40), 6 * k), Toon(FromHex(0x5A3B22), 2 * k));  // legs
  cv.Draw(Capsule(P(-8, 22), charge ? P(-22, 38) : P(-10, 40), 6 * k), Toon(FromHex(0x5A3B22), 2 * k));
  cv.Draw(Ellipse(P(0, 10), 20 * k, 18 * k), Toon(tunic, 2.5f * k));                                 // body
  cv.Draw(Box(P(0, 18), 20 * k, 3 * k, 1 * k), Toon(FromHex(0x6B4A22), 1.5f * k));                   // belt
  cv.Draw(Circle(P(-4, -14), 15 * k), Toon(skin, 2.5f * k));                                         // head
  cv.Draw(Polygon({P(-18, -12), P(10, -12), P(2, 14), P(-10, 18), P(-20, 4)}), Toon(beard, 2 * k));  // beard
  cv.Draw(Ellipse(P(-4, -24), 17 * k, 10 * k), Toon(iron, 2.5f * k));                                // helmet
  cv.Draw(Polygon({P(8, -28), P(22, -40), P(14, -24)}), Toon(FromHex(0xF4F0E6), 1.5f * k));          // horn
  cv.Draw(Circle(P(-12, -14), 2.2f * k), Flat(FromHex(0x1A1210)));                                   // eye
  cv.Draw(Ellipse(P(-18, -9), 4 * k, 3.5f * k), Toon(Scale(skin, 0.9f), 1.5f * k));                  // nose
  Vec2 grip = charge ? P(-20, -4) : P(14, 0), head = charge ? P(-34, -26) : P(22, -26);
  cv.Draw(Capsule(grip, head, 3 * k), Toon(FromHex(0x7A5230), 1.5f * k));  // hammer
  cv.Draw(Box(head, 10 * k, 7 * k, 2 * k, lean + (charge ? 0.6f : 0.0f)), Toon(iron, 2 * k));
  cv.Draw(Circle(grip, 5 * k), Toon(skin, 2 * k));  // fist
}

// A feather of light pointing right (aimed by its angle): a bright quill with a soft vane,
// its shimmer moving along it between the two frames.
void PaintFeather(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 64.0f;
  Vec2 tip{j.w - 4 * k, j.h * 0.5f}, root{6 * k, j.h * 0.5f};
  std::vector<Vec2> vane;
  AppendQuad(vane, root, Vec2{j.w * 0.45f, -j.h * 0.15f}, tip, 10);
  AppendQuad(vane, tip, Vec2{j.w * 0.45f, j.h * 1.15f}, root, 10);
  Style v = Toon(j.colour, 1.5f * k);
  v.alpha = 0.85f, v.gloss = 0.5f;
  cv.Draw(Polygon(vane), v);
  for (int i = 1; i < 6; ++i) {
    float x = root.x + (tip.x - root.x) * i / 6.0f;
    float half = j.h * 0.3f * std::sin(kPi * i / 6.0f);
    Style barb = Flat(Lighten(j.colour, 0.45f));
    barb.alpha = 0.7f;
    cv.Draw(Capsule({x, j.h * 0.5f - half}, {x + 6 * k, j.h * 0.5f}, 0.8f * k), barb);
    cv.Draw(Capsule({x, j.h * 0.5f + half}, {x + 6 * k, j.h * 0.5f}, 0.8f * k), barb);
  }
  cv.Draw(Capsule(root, tip, 1.4f * k), Flat(Lighten(j.colour, 0.8f)));
  Vec2 shine = Lerp(root, tip, j.frame % 2 == 0 ? 0.35f : 0.7f);
  cv.Draw(Ellipse(shine, 6 * k, 2.5f * k), Flat(Lighten(j.colour, 0.9f)));
}

// Nubbo: a round jelly-bean creature with stubby feet, hopping left; frame 0 rising (tall,
// feet tucked), frame 1 falling (squashed, feet out).
void PaintNubbo(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 64.0f;
  bool rising = j.frame % 2 == 0;
  float sx = rising ? 0.88f : 1.1f, sy = rising ? 1.1f : 0.88f;
  Vec2 c{j.w * 0.5f, j.h * (rising ? 0.48f : 0.56f)};
  Style feet = Toon(Scale(j.colour, 0.7f), 1.5f * k);
  cv.Draw(Ellipse(c + Vec2{-10 * k, (rising ? 18 : 22) * k}, 7 * k, 4.5f * k), feet);
  cv.Draw(Ellipse(c + Vec2{10 * k, (rising ? 18 : 22) * k}, 7 * k, 4.5f * k), feet);
  Style body = Toon(j.colour, 2.5f * k);
  body.gloss = 0.55f;
  cv.Draw(Ellipse(c, 24 * sx * k, 22 * sy * k), body);
  for (float ex : {-12.0f, 2.0f}) {
    Vec2 e = c + Vec2{ex * k, -5 * k};
    cv.Draw(Ellipse(e, 4.5f * k, 6.5f * k), Flat(FromHex(0x1B1B2A)));
    cv.Draw(Circle(e + Vec2{-1.2f * k, -2.2f * k}, 1.7f * k), Flat(FromHex(0xFFFFFF)));
  }
  cv.Draw(Ellipse(c + Vec2{-5 * k, 6 * k}, 4 * k, rising ? 2.5f * k : 3.5f * k),
          Flat(FromHex(0x7A2E3A)));  // mouth
  cv.Draw(Ellipse(c + Vec2{-17 * k, 2 * k}, 3.5f * k, 2.2f * k),
          Flat(Lighten(FromHex(0xFF7A9A), 0.2f)));  // cheek
}

// ---- FNR -----------------------------------------------------------------------------

// A pair of wings of light spread behind the user.
void PaintWings(Canvas& cv, const ObjectJob& j) {
  Vec2 c{j.w * 0.5f, j.h * 0.55f};
  for (int side = -1; side <= 1; side += 2) {
    for (int i = 0; i < 7; ++i) {
      float a = -kPi / 2 + side * (0.35f + i * 0.17f);
      float len = j.w * (0.42f - 0.025f * i);
      Vec2 dir{std::cos(a) * (side * side), std::sin(a)};
      if (side < 0)
        dir.x = -std::fabs(dir.x);
      else
        dir.x = std::fabs(dir.x);
      for (int s = 0; s < 10; ++s) {
        float t = (s + 1) / 10.0f;
        Glow(cv.img, c + dir * (len * t), j.h * (0.08f + 0.05f * t), Scale(j.colour, 0.6f + 0.4f * t), 0.35f);
      }
    }
  }
  Glow(cv.img, c, j.h * 0.3f, {1, 1, 1}, 0.6f);
}

// A chain of light: the links appear one by one over the frames (drawn upright by its angle).
void PaintChain(Canvas& cv, const ObjectJob& j) {
  int links = 9, shown = std::max(1, (j.frame + 1) * links / j.frames);
  float step = (j.w - 16.0f) / links;
  for (int i = 0; i < shown; ++i) {
    Vec2 c{8 + step * (i + 0.5f), j.h * 0.5f};
    bool flat = i % 2 == 0;
    float rx = step * 0.62f, ry = flat ? j.h * 0.26f : j.h * 0.1f;
    for (int s = 0; s < 24; ++s) {
      float a = s * 2 * kPi / 24;
      Glow(cv.img, c + Vec2{std::cos(a) * rx, std::sin(a) * ry}, 5.0f, j.colour, 0.55f);
    }
    Glow(cv.img, c, step * 0.5f, Scale(j.colour, 0.5f), 0.25f);
  }
  if (shown < links) Glow(cv.img, {8 + step * (shown + 0.2f), j.h * 0.5f}, j.h * 0.45f, {1, 1, 1}, 0.8f);
}

// A lance thrown at the foe (left): a slim shaft, a long leaf blade, a tassel at the back.
void PaintLance(Canvas& cv, const ObjectJob& j) {
  float k = j.h / 32.0f;
  float y = j.h * 0.5f;
  cv.Draw(Capsule({22 * k, y}, {j.w - 10 * k, y}, 2.5f * k), Toon(FromHex(0xE8E2D0), 1.5f * k));
  cv.Draw(Polygon({{2 * k, y}, {26 * k, y - 8 * k}, {36 * k, y}, {26 * k, y + 8 * k}}),
          Toon(j.colour, 2 * k));
  Style shine = Flat(Lighten(j.colour, 0.7f));
  cv.Draw(Polygon({{6 * k, y}, {26 * k, y - 5 * k}, {30 * k, y - 1 * k}}), shine);
  cv.Draw(Box({38 * k, y}, 3 * k, 6 * k, 1 * k), Toon(FromHex(0xD9B040), 1.5f * k));
  for (int i = -1; i <= 1; ++i)
    cv.Draw(Capsule({j.w - 12 * k, y}, {j.w - 2 * k, y + i * 7 * k}, 1.6f * k),
            Toon(Scale(j.colour, 0.9f), 1 * k));
}

// A blazing bolt heading left: a white-hot head and a flame tail.
void PaintBolt(Canvas& cv, const ObjectJob& j) {
  Vec2 head{j.w * 0.28f, j.h * 0.5f};
  for (int i = 0; i < 12; ++i) {
    float t = i / 12.0f;
    Vec2 p{head.x + t * j.w * 0.66f, head.y + std::sin(t * 9 + j.frame) * j.h * 0.06f};
    Glow(cv.img, p, j.h * (0.45f - 0.3f * t), Scale(j.colour, 1 - t * 0.7f), 0.55f);
  }
  Glow(cv.img, head, j.h * 0.5f, j.colour, 0.8f);
  Glow(cv.img, head, j.h * 0.22f, {1, 1, 1}, 1.0f);
}

// A small missile heading left, its exhaust flickering between the frames.
void PaintMissile(Canvas& cv, const ObjectJob& j) {
  float k = j.h / 24.0f, y = j.h * 0.5f;
  float flame = j.frame % 2 == 0 ? 14 : 9;
  Style fl = Flat(FromHex(0xFFB23A));
  fl.alpha = 0.9f;
  cv.Draw(Polygon({{j.w - 16 * k, y - 4 * k}, {j.w - 16 * k + flame * k, y}, {j.w - 16 * k, y + 4 * k}}), fl);
  cv.Draw(
      Polygon({{j.w - 16 * k, y - 2 * k}, {j.w - 16 * k + flame * 0.6f * k, y}, {j.w - 16 * k, y + 2 * k}}),
      Flat(FromHex(0xFFF3B0)));
  cv.Draw(Polygon({{j.w - 26 * k, y - 4 * k}, {j.w - 17 * k, y - 10 * k}, {j.w - 17 * k, y - 3 * k}}),
          Toon(FromHex(0xC23A32), 1.2f * k));
  cv.Draw(Polygon({{j.w - 26 * k, y + 4 * k}, {j.w - 17 * k, y + 10 * k}, {j.w - 17 * k, y + 3 * k}}),
          Toon(FromHex(0xC23A32), 1.2f * k));
  Style body = Toon(FromHex(0xDDE3EA), 1.8f * k);
  body.gloss = 0.5f;
  cv.Draw(Capsule({12 * k, y}, {j.w - 18 * k, y}, 4.5f * k), body);
  cv.Draw(Polygon({{3 * k, y}, {13 * k, y - 4.5f * k}, {13 * k, y + 4.5f * k}}),
          Toon(FromHex(0xC23A32), 1.5f * k));
  cv.Draw(Box({24 * k, y}, 2 * k, 4.6f * k), Flat(FromHex(0xC23A32)));
}

// A bit: a little pod drone pointing right (aimed by its angle); frame 1 charges its muzzle.
void PaintBit(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 48.0f;
  Vec2 c{j.w * 0.45f, j.h * 0.5f};
  Style shell = Toon(j.colour, 2 * k);
  shell.gloss = 0.6f;
  cv.Draw(Polygon({c + Vec2{-16 * k, -7 * k}, c + Vec2{-10 * k, -14 * k}, c + Vec2{-2 * k, -7 * k}}),
          Toon(Scale(j.colour, 0.75f), 1.5f * k));
  cv.Draw(Polygon({c + Vec2{-16 * k, 7 * k}, c + Vec2{-10 * k, 14 * k}, c + Vec2{-2 * k, 7 * k}}),
          Toon(Scale(j.colour, 0.75f), 1.5f * k));
  cv.Draw(Ellipse(c, 16 * k, 8 * k), shell);
  cv.Draw(Box(c + Vec2{16 * k, 0}, 5 * k, 2.5f * k, 1 * k), Toon(FromHex(0x4A5160), 1.2f * k));
  cv.Draw(Circle(c + Vec2{-2 * k, 0}, 3.2f * k), Flat(FromHex(0x8FF7FF)));
  if (j.frame % 2 == 1) {
    Glow(cv.img, c + Vec2{22 * k, 0}, 9 * k, FromHex(0xBFF8FF), 0.9f);
    cv.Draw(Circle(c + Vec2{22 * k, 0}, 3 * k), Flat(FromHex(0xFFFFFF)));
  }
}

// A wide beam band for the strip images: `bands` bands of 128 px, each a variant of the beam.
void PaintBeamStrip(Canvas& cv, const ObjectJob& j, int bands, bool rays) {
  int band = j.h / bands;
  for (int b = 0; b < bands; ++b) {
    float pulse = 0.85f + 0.15f * std::sin(b * kPi / 2);
    PaintBeamBand(cv.img, b * band, band, j.colour, band * 0.1f * pulse, band * 0.42f, 0, float(j.w), 2.0f,
                  b * 1.3f);
    if (!rays) continue;
    for (int i = 0; i < 10; ++i) {
      float x = j.w * (0.08f + 0.09f * i) + b * 11.0f;
      float len = band * (0.22f + 0.12f * ((i + b) % 3));
      for (int s = 0; s < 8; ++s) {
        float t = s / 8.0f;
        float dir = (i % 2 == 0) ? -1.0f : 1.0f;
        Glow(cv.img, {x + t * 10, b * band + band * 0.5f + dir * len * t}, 6, Scale(j.colour, 1 - t), 0.4f);
      }
    }
  }
}

// A round robot ball with a visor eye looking left; its eye light blinks between the frames.
void PaintRoboBall(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 96.0f;
  Vec2 c{j.w * 0.5f, j.h * 0.5f};
  Style body = Toon(FromHex(0xE8EDF2), 3 * k);
  body.gloss = 0.6f;
  cv.Draw(Capsule(c + Vec2{0, -36 * k}, c + Vec2{4 * k, -44 * k}, 2 * k),
          Toon(FromHex(0x6A7380), 1.5f * k));  // antenna
  cv.Draw(Circle(c + Vec2{4 * k, -46 * k}, 4 * k), Toon(FromHex(0xFF5A4A), 1.5f * k));
  cv.Draw(Circle(c, 36 * k), body);
  cv.Draw(Ring(c, 36 * k, 4 * k), Flat(FromHex(0xF08A24)));
  cv.Draw(Ellipse(c + Vec2{-12 * k, -6 * k}, 20 * k, 12 * k), Toon(FromHex(0x1E2A3A), 2 * k));  // visor
  Rgb eye = j.frame % 2 == 0 ? FromHex(0x6CF2FF) : FromHex(0xB8FF6C);
  cv.Draw(Ellipse(c + Vec2{-18 * k, -6 * k}, 6 * k, 5 * k), Flat(eye));
  cv.Draw(Box(c + Vec2{0, 22 * k}, 18 * k, 3 * k, 1.5f * k), Flat(FromHex(0x8A94A2)));
}

// A mechanical fist punching left: knuckle plates, a thumb, and the piston arm behind it.
void PaintRoboPunch(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 128.0f;
  Vec2 c{j.w * 0.36f, j.h * 0.5f};
  Rgb metal = FromHex(0x5C8FD6), dark = FromHex(0x34465E);
  cv.Draw(Box(c + Vec2{56 * k, 0}, 34 * k, 13 * k, 4 * k), Toon(FromHex(0x9AA6B6), 2.5f * k));  // arm
  cv.Draw(Box(c + Vec2{72 * k, 0}, 6 * k, 16 * k, 2 * k), Toon(dark, 2 * k));
  cv.Draw(Box(c + Vec2{22 * k, 0}, 10 * k, 24 * k, 4 * k), Toon(dark, 2.5f * k));  // cuff
  Style fist = Toon(metal, 3 * k);
  fist.gloss = 0.45f;
  cv.Draw(Box(c, 28 * k, 30 * k, 12 * k), fist);
  for (int i = 0; i < 4; ++i)
    cv.Draw(Box(c + Vec2{-22 * k, (-21 + 14 * i) * k}, 8 * k, 6 * k, 3 * k),
            Toon(Lighten(metal, 0.25f), 2 * k));
  cv.Draw(Box(c + Vec2{-2 * k, 26 * k}, 18 * k, 7 * k, 3.5f * k), Toon(Scale(metal, 0.85f), 2 * k));  // thumb
  cv.Draw(Circle(c + Vec2{10 * k, -2 * k}, 6 * k), Toon(FromHex(0xF2C94C), 2 * k));                   // bolt
}

// A drill needle on a robot arm, pointing left; frames 0-1 drive forward (speed streaks),
// frames 2-3 spin up in place.
void PaintRoboSting(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 128.0f, y = j.h * 0.5f;
  bool driving = j.frame < 2;
  int turn = j.frame % 2;
  if (driving) {
    for (int i = 0; i < 4; ++i) {
      Style streak = Flat(FromHex(0xD8E6F5));
      streak.alpha = 0.6f;
      cv.Draw(Capsule({96 * k, y - 20 * k + i * 13 * k}, {126 * k, y - 20 * k + i * 13 * k}, 1.5f * k),
              streak);
    }
  }
  cv.Draw(Box({98 * k, y}, 26 * k, 9 * k, 3 * k), Toon(FromHex(0x9AA6B6), 2.5f * k));  // arm
  cv.Draw(Box({66 * k, y}, 8 * k, 18 * k, 3 * k), Toon(FromHex(0x34465E), 2.5f * k));  // collar
  std::vector<Vec2> cone = {{6 * k, y}, {58 * k, y - 15 * k}, {58 * k, y + 15 * k}};
  Style drill = Toon(FromHex(0xC9D3DE), 2.5f * k);
  drill.gloss = 0.5f;
  cv.Draw(Polygon(cone), drill);
  for (int i = 0; i < 4; ++i) {
    float x = 56 * k - (i * 12 + turn * 6) * k;
    float half = 15 * k * (x - 6 * k) / (52 * k);
    cv.Draw(Capsule({x, y - half}, {x - 8 * k, y + half}, 1.4f * k), Flat(FromHex(0x5A6675)));
  }
}

// A spiked wheel rolling left: the spokes turn half a step between the frames.
void PaintRoboWheel(Canvas& cv, const ObjectJob& j) {
  float k = j.w / 96.0f;
  Vec2 c{j.w * 0.5f, j.h * 0.5f};
  float turn = -j.frame * kPi / 8;
  Style tyre = Toon(FromHex(0x2E3440), 3 * k);
  for (int i = 0; i < 8; ++i) {
    Vec2 d = Rotate({1, 0}, turn + i * kPi / 4);
    cv.Draw(Polygon({c + Rotate(d, 0.18f) * (36 * k), c + d * (46 * k), c + Rotate(d, -0.18f) * (36 * k)}),
            Toon(FromHex(0xB8C2CE), 1.5f * k));
  }
  cv.Draw(Circle(c, 38 * k), tyre);
  cv.Draw(Circle(c, 26 * k), Toon(FromHex(0xF08A24), 2.5f * k));
  for (int i = 0; i < 4; ++i) {
    Vec2 d = Rotate({1, 0}, turn + i * kPi / 2);
    cv.Draw(Capsule(c, c + d * (24 * k), 3.5f * k), Toon(FromHex(0x8A94A2), 1.5f * k));
  }
  Style hub = Toon(FromHex(0xDDE3EA), 2 * k);
  hub.gloss = 0.6f;
  cv.Draw(Circle(c, 9 * k), hub);
}

struct Painter {
  const char* name;
  void (*paint)(Canvas&, const ObjectJob&);
  bool glow;
  uint32_t colour;  // used when the row names none
};

void PaintHyperRifle(Canvas& cv, const ObjectJob& j) {
  PaintBeamStrip(cv, j, 2, false);
}
void PaintSunlight(Canvas& cv, const ObjectJob& j) {
  PaintBeamStrip(cv, j, 4, true);
}

const Painter kPainters[] = {
    {"die", PaintDie, false, 0xFBF4E4},
    {"gonko", PaintGonko, false, 0xE59A3C},
    {"seagull", PaintSeagull, false, 0xF6F8FA},
    {"laser", PaintHzlLaser, true, 0xFF5AD2},
    {"star", PaintFallingStar, true, 0xFFD24A},
    {"dwarf", PaintDwarf, false, 0x3F7A3A},
    {"feather", PaintFeather, false, 0xFF4A5A},
    {"nubbo", PaintNubbo, false, 0xF5D547},
    {"wings", PaintWings, true, 0xBFA8FF},
    {"chain", PaintChain, true, 0xFFD98A},
    {"lance", PaintLance, false, 0xE2453A},
    {"bolt", PaintBolt, true, 0xFF7A24},
    {"missile", PaintMissile, false, 0xDDE3EA},
    {"bit", PaintBit, false, 0x7FD36A},
    {"beam2", PaintHyperRifle, true, 0x5AB4FF},
    {"beam4", PaintSunlight, true, 0xFFC84A},
    {"roboball", PaintRoboBall, false, 0xE8EDF2},
    {"robopunch", PaintRoboPunch, false, 0x5C8FD6},
    {"robosting", PaintRoboSting, false, 0xC9D3DE},
    {"robowheel", PaintRoboWheel, false, 0x2E3440},
};

// Rows: stem painter frames WxH [#RRGGBB]. The stem is the folder and base name below
// texture/オブジェクト/ ("etc/dice").
void GenerateObjectsEtcFnr(const Recipe& r, BakeContext& ctx) {
  if (r.rows.empty()) throw BakeError("the recipe lists no object");
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.size() < 4 || row.fields.size() > 5)
      throw BakeError(where + ": expected stem painter frames WxH [colour]");
    const Painter* painter = nullptr;
    for (const Painter& p : kPainters)
      if (row.fields[1] == p.name) painter = &p;
    if (!painter) throw BakeError(where + ": no painter \"" + row.fields[1] + "\"");
    int frames = ParseIntField(row.fields[2], where + " frames");
    if (frames < 1 || frames > 16) throw BakeError(where + ": frames is 1 to 16");
    int w = 0, h = 0;
    const std::string& size = row.fields[3];
    size_t x = size.find('x');
    if (x == std::string::npos) throw BakeError(where + ": size is WxH");
    w = ParseIntField(size.substr(0, x), where + " width"),
    h = ParseIntField(size.substr(x + 1), where + " height");
    if (w < 16 || h < 16 || w > 640 || h > 640) throw BakeError(where + ": size is 16x16 to 640x640");
    Rgb colour =
        row.fields.size() == 5 ? ParseColour(row.fields[4], where + " colour") : FromHex(painter->colour);
    for (int f = 0; f < frames; ++f) {
      Canvas cv(w, h, painter->glow ? Rgba{0, 0, 0, 1} : Rgba{});
      painter->paint(cv, ObjectJob{w, h, f, frames, colour, painter->glow});
      std::string out =
          "texture/オブジェクト/" + row.fields[0] + (f < 10 ? "0" : "") + std::to_string(f) + ".bmp";
      ctx.Emit(out, EncodeBmp24(cv.img));
    }
  }
}

}  // namespace

void RegisterObjectEtcFnrGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"objects_etcfnr", GenerateObjectsEtcFnr});
}
