// The battle's frame animations: flip-books of square frames drawn procedurally, one recipe per
// kind of effect (a punch, a slash, an explosion, healing sparkles, ...). A recipe names the
// painter of its kind, the frame count and size, and the blend the game draws it with; each row
// is one colour of the kind: the path prefix of its frames and its colours.
//
// Additive animations are painted as light on black (black adds nothing when drawn); the
// alpha-blended ones are painted as solid shapes on the transparent key colour.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "bake_generators.h"
#include "bake_noise.h"
#include "bake_paint.h"

namespace {

constexpr float kPi = 3.14159265f;

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}
float Smooth(float e0, float e1, float v) {
  float t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// Rises over [0, in], holds, falls over [1 - out, 1].
float Envelope(float t, float in, float out) {
  float a = in > 0 ? Smooth(0, in, t) : 1;
  float b = out > 0 ? 1 - Smooth(1 - out, 1, t) : 1;
  return a * b;
}
Vec2 Polar(float angle, float r) {
  return {std::cos(angle) * r, std::sin(angle) * r};
}

// What a painter knows about the frame it paints. Coordinates are in a 128-pixel square with
// the centre at (64, 64); a 64-pixel animation is painted at half scale.
struct Frame {
  int index = 0, count = 1;
  float t = 0;  // the middle of the frame's share of the play: (index + 0.5) / count
  Rgb colour;
  Rgb colour2;  // the hot or second colour: the row's second colour, else a paler colour
  uint64_t seed = 1;
  float weight = 1;  // the recipe's `weight`: how broad or strong the kind's main stroke is
};

const Vec2 kCentre{64, 64};

// Light added onto black, for additive frames. Bright light turns white where a channel
// overflows, so cores glow white and edges keep the colour.
struct Light {
  int size;
  float k;  // pixels per unit of the 128 space
  std::vector<Rgb> px;
  explicit Light(int s) : size(s), k(s / 128.0f), px(size_t(s) * s) {}

  void AddPixel(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= size || y >= size || a <= 0) return;
    Rgb& d = px[size_t(y) * size + x];
    d.r += c.r * a, d.g += c.g * a, d.b += c.b * a;
  }
  // A shape of light: full inside, a soft halo of `halo` units outside.
  void Lit(const Shape& s128, Rgb c, float strength, float halo) {
    if (strength <= 0) return;
    float bx0, by0, bx1, by1;
    s128.Bounds(&bx0, &by0, &bx1, &by1);
    float reach = halo * 4 + 1;
    int x0 = std::max(0, int((bx0 - reach) * k)), y0 = std::max(0, int((by0 - reach) * k));
    int x1 = std::min(size - 1, int((bx1 + reach) * k) + 1),
        y1 = std::min(size - 1, int((by1 + reach) * k) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        Vec2 p{(x + 0.5f) / k, (y + 0.5f) / k};
        float d = s128.Distance(p);
        float cover = Clamp01(0.5f - d * k);
        float glow = halo > 0 && d > 0 ? std::exp(-d / halo) * 0.55f : 0;
        AddPixel(x, y, c, strength * (cover + glow * (1 - cover)));
      }
  }
  // A soft round glow of radius r.
  void Glow(Vec2 c, float r, Rgb col, float strength) {
    if (strength <= 0 || r <= 0) return;
    int x0 = std::max(0, int((c.x - r * 2) * k)), x1 = std::min(size - 1, int((c.x + r * 2) * k) + 1);
    int y0 = std::max(0, int((c.y - r * 2) * k)), y1 = std::min(size - 1, int((c.y + r * 2) * k) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float d = Length(Vec2{(x + 0.5f) / k, (y + 0.5f) / k} - c) / r;
        AddPixel(x, y, col, strength * std::exp(-d * d * 2.2f));
      }
  }
  void Line(Vec2 a, Vec2 b, float width, Rgb col, float strength, float halo = -1) {
    Lit(Capsule(a, b, width * 0.5f), col, strength, halo < 0 ? width * 0.6f + 0.5f : halo);
  }
  // A four-pointed twinkle.
  void Sparkle(Vec2 c, float r, Rgb col, float strength, float angle = 0) {
    Vec2 u = Polar(angle, r), v = Polar(angle + kPi / 2, r * 0.7f);
    Line(c - u, c + u, r * 0.12f, Lighten(col, 0.4f), strength, r * 0.15f);
    Line(c - v, c + v, r * 0.12f, Lighten(col, 0.4f), strength, r * 0.15f);
    Glow(c, r * 0.45f, col, strength);
  }
  // A per-pixel field: fn gives the light of a point of the 128 space.
  void Field(const std::function<Rgb(Vec2)>& fn) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        Rgb c = fn({(x + 0.5f) / k, (y + 0.5f) / k});
        AddPixel(x, y, c, 1);
      }
  }

  // Light fades out over the outermost pixels, so a glow that reaches the edge of the frame
  // never shows the square's straight border when drawn over the stage.
  Image ToImage() const {
    Image img(size, size, {0, 0, 0, 1});
    const float border = 8 * k;
    for (size_t i = 0; i < px.size(); ++i) {
      int x = int(i % size), y = int(i / size);
      float edge = Smooth(0, border, float(std::min({x, y, size - 1 - x, size - 1 - y})) + 0.5f);
      Rgb v{px[i].r * edge, px[i].g * edge, px[i].b * edge};
      float over = std::max({v.r, v.g, v.b}) - 1;
      float spill = over > 0 ? over * 0.55f : 0;
      img.px[i] = {Clamp01(v.r + spill), Clamp01(v.g + spill), Clamp01(v.b + spill), 1};
    }
    return img;
  }
};

// ---- strikes -------------------------------------------------------------------------

// A spiky starburst: `spikes` rays of random length around a hot core.
void Burst(Light& L, Vec2 c, float radius, int spikes, Rgb col, float strength, Rng& rng, float twist = 0) {
  std::vector<Vec2> pts;
  for (int i = 0; i < spikes * 2; ++i) {
    float a = twist + i * kPi / spikes;
    float r = (i % 2 == 0) ? radius * rng.Range(0.7f, 1.0f) : radius * rng.Range(0.25f, 0.4f);
    pts.push_back(c + Polar(a, r));
  }
  L.Lit(Polygon(pts), col, strength, radius * 0.12f);
  L.Glow(c, radius * 0.45f, Lighten(col, 0.6f), strength * 1.2f);
}

// A fist flies in from the side of the one who struck and bursts on impact.
void PaintPunch(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float hit = 0.35f;
  if (f.t < hit) {
    float u = f.t / hit;
    Vec2 at{112 - 52 * u, 64};
    float s = 1.0f + 0.5f * u;     // it grows as it comes at the viewer
    for (int i = 0; i < 5; ++i) {  // speed lines behind it
      float y = at.y - 22 * s + i * 11 * s;
      L.Line({at.x + 20 * s, y}, {at.x + 20 * s + 26 + 12 * (i % 2), y}, 2.5f, f.colour, 0.8f);
    }
    // The back of the hand, four curled fingers with a gap between each, the thumb across them.
    L.Lit(Box(at + Vec2{10 * s, 0}, 12 * s, 19 * s, 6 * s), Scale(f.colour, 0.6f), 0.9f, 2);
    for (int i = 0; i < 4; ++i) {
      float y = at.y + (-14.5f + i * 9.7f) * s;
      L.Lit(Capsule({at.x - 12 * s, y}, {at.x + 4 * s, y}, 4.2f * s), Lighten(f.colour, 0.25f), 1.0f, 1.5f);
    }
    L.Lit(Capsule({at.x + 8 * s, at.y + 17 * s}, {at.x - 6 * s, at.y + 8 * s}, 4.5f * s), f.colour, 1.0f,
          1.5f);
    L.Glow({at.x - 14 * s, at.y}, 16 * s, f.colour, 0.4f + 0.6f * u);
  } else {
    float u = (f.t - hit) / (1 - hit);
    float fade = 1 - Smooth(0.4f, 1, u);
    Burst(L, kCentre, 26 + 36 * std::sqrt(u), 8, f.colour, 1.6f * fade, rng, u * 0.4f);
    L.Lit(Ring(kCentre, 20 + 42 * u, 3 * (1 - u) + 0.5f), f.colour, fade, 3);
    for (int i = 0; i < 10; ++i) {
      float a = rng.Range(0, 2 * kPi), v = rng.Range(30, 60);
      L.Sparkle(kCentre + Polar(a, 12 + v * u), 5 * fade + 1, f.colour, fade);
    }
  }
}

// A short sharp hit: a jagged burst with crossing streaks.
void PaintStrike(Light& L, const Frame& f) {
  Rng rng(f.seed + f.index * 31);
  float u = f.t, fade = 1 - Smooth(0.5f, 1, u);
  Burst(L, kCentre, 28 + 30 * u, 7, f.colour, 1.5f * fade, rng, 0.2f);
  L.Line({64 - 50 * (0.4f + u), 64 - 20}, {64 + 50 * (0.4f + u), 64 + 20}, 5 * fade + 1,
         Lighten(f.colour, 0.3f), fade);
  L.Line({64 - 18, 64 + 45 * (0.4f + u)}, {64 + 18, 64 - 45 * (0.4f + u)}, 4 * fade + 1,
         Lighten(f.colour, 0.3f), fade);
  L.Lit(Ring(kCentre, 14 + 40 * u, 2.5f), f.colour, fade * 0.8f, 2);
}

// A crescent cut sweeps round, leaving a glowing trail that thins away into sparks.
void PaintSlashArc(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float sweep = 0.12f + 0.88f * Smooth(0, 0.3f, f.t);  // how far the blade has swept
  float thin = 1 - Smooth(0.35f, 1.08f, f.t);          // the trail thins after the sweep
  float a0 = -2.4f, a1 = 0.9f, head = a0 + (a1 - a0) * sweep;
  float r = 44;
  Vec2 c{70, 70};
  const int steps = 40;
  for (int i = 0; i < steps; ++i) {
    float s0 = float(i) / steps, s1 = float(i + 1) / steps;
    float b0 = a0 + (head - a0) * s0, b1 = a0 + (head - a0) * s1;
    // A crescent: broad in the middle of the cut, tapering to both ends.
    float w = (1 + 11 * std::sin(s1 * kPi) * f.weight) * thin * std::max(0.3f, sweep);
    if (w < 0.2f) continue;
    float tail = 0.35f + 0.65f * s1;
    L.Line(c + Polar(b0, r - w * 0.3f), c + Polar(b1, r - w * 0.3f), w, f.colour,
           tail * (0.5f + thin * 0.6f));
    L.Line(c + Polar(b0, r), c + Polar(b1, r), std::max(0.8f, w * 0.25f), Lighten(f.colour, 0.8f),
           thin * tail);
  }
  if (sweep < 1) L.Glow(c + Polar(head, r), 7, Lighten(f.colour, 0.6f), 1.2f);
  for (int i = 0; i < 14; ++i) {
    float a = rng.Range(a0, a1), drift = rng.Range(4, 22);
    float born = (a - a0) / (a1 - a0) * 0.4f;
    if (f.t < born) continue;
    float age = (f.t - born) / (1 - born + 1e-3f);
    Vec2 p = c + Polar(a, r + drift * age) + Vec2{0, 10 * age * age};
    L.Sparkle(p, 4 * (1 - age) + 0.5f, f.colour, 1 - age, a);
  }
}

// One quick straight cut across the frame: it flashes across and narrows to nothing.
void PaintSlashCut(Light& L, const Frame& f) {
  float grow = Smooth(0, 0.25f, f.t), fade = 1 - Smooth(0.2f, 1.05f, f.t);
  Vec2 a{112, 18}, b{16, 110};
  Vec2 e = Lerp(a, b, grow);
  float w = (3 + 8 * fade) * f.weight;
  L.Lit(Polygon({a, Lerp(a, e, 0.5f) + Vec2{-w * 0.7f, -w * 0.7f}, e,
                 Lerp(a, e, 0.5f) + Vec2{w * 0.7f, w * 0.7f}}),
        f.colour, 1.3f * fade + 0.2f, 4);
  L.Line(a, e, w * 0.35f, Lighten(f.colour, 0.7f), fade);
  L.Glow(Lerp(a, e, 0.5f), 30 * fade + 5, f.colour, 0.5f * fade);
  Rng rng(f.seed);
  for (int i = 0; i < 8; ++i) {
    float s = rng.Range(0.2f, 0.8f), off = rng.Range(-1, 1);
    Vec2 p = Lerp(a, b, s) + Vec2{1, 1} * (off * 14 * f.t);
    if (s > grow) continue;
    L.Sparkle(p, 4 * fade + 0.5f, f.colour, fade);
  }
}

// Three claw marks torn across one after another.
void PaintSlashClaw(Light& L, const Frame& f) {
  for (int k = 0; k < 3; ++k) {
    float start = k * 0.16f, u = (f.t - start) / 0.7f;  // the last mark fades through the last frame
    if (u < 0) continue;
    float grow = Smooth(0, 0.35f, u), fade = 1 - Smooth(0.3f, 1, u);
    Vec2 off{float(k - 1) * 22, float(k - 1) * -8};
    Vec2 a = Vec2{96, 16} + off, b = Vec2{34, 112} + off;
    Vec2 e = Lerp(a, b, grow);
    Vec2 d = e - a, n = Vec2{-d.y, d.x} * (1 / std::max(1.0f, Length(d)));
    float w = 7 * fade + 1.5f;  // a tapered gash, widest in the middle
    L.Lit(Polygon({a, Lerp(a, e, 0.5f) + n * w, e, Lerp(a, e, 0.5f) - n * w}), f.colour, 1.2f * fade, 3);
    L.Line(a, e, 1.5f, Lighten(f.colour, 0.8f), fade);
  }
}

// A hammer swings down onto the centre and the blow sends out a flat shock.
void PaintHammer(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float hit = 0.4f;
  if (f.t < hit) {
    // Swung from overhead down onto the centre, faster as it falls.
    float u = f.t / hit, ang = -1.2f - 1.45f * u * u;
    Vec2 pivot{108, 104};
    Vec2 head = pivot + Polar(ang, 56);
    L.Line(pivot, head, 5, Scale(f.colour, 0.8f), 0.8f);
    L.Lit(Box(head, 12, 22, 4, ang), f.colour, 1.0f, 3);
    for (int i = 1; i <= 3; ++i)  // the blur of the swing
      L.Lit(Box(pivot + Polar(ang + 0.18f * i, 56), 12, 22, 4, ang + 0.18f * i), f.colour, 0.35f / i, 3);
  } else {
    float u = (f.t - hit) / (1 - hit), fade = 1 - Smooth(0.3f, 1, u);
    Vec2 c{60, 76};
    Burst(L, c, 22 + 26 * u, 9, f.colour, 1.5f * fade, rng);
    for (int i = 0; i < 2; ++i)
      L.Lit(Ellipse(c + Vec2{0, 8}, 20 + 50 * u * (1 + i * 0.4f), 6 + 8 * u, 0), f.colour,
            fade * (0.6f - i * 0.2f), 4);
    for (int i = 0; i < 6; ++i) {
      float a = -kPi / 2 + rng.Range(-1.2f, 1.2f);
      L.Line(c + Polar(a, 14 + 30 * u), c + Polar(a, 24 + 46 * u), 3 * fade + 0.5f, Lighten(f.colour, 0.3f),
             fade);
    }
  }
}

// Blows rain down: each lands with a flash and a ring of dust flattening on the ground.
void PaintPound(Light& L, const Frame& f) {
  Rng rng(f.seed);
  for (int k = 0; k < 3; ++k) {
    float start = k * 0.25f, u = (f.t - start) / 0.55f;
    if (u < 0 || u > 1) continue;
    float fade = 1 - Smooth(0.2f, 1, u);
    Vec2 c{44.0f + 20 * k + rng.Range(-6, 6), 66.0f + rng.Range(-8, 8)};
    Burst(L, c, 16 + 22 * u, 6, f.colour, 1.4f * fade, rng, k);
    L.Lit(Ring(c, 8 + 30 * u, 2.5f * fade + 0.4f), f.colour, fade, 2);
    L.Lit(Ellipse(c + Vec2{0, 20}, 14 + 36 * u, 3 + 4 * u), Scale(f.colour, 0.8f), 0.6f * fade, 3);
  }
}

// ---- blasts --------------------------------------------------------------------------

// A field of light round the centre: fn gets the distance in units of `radius` and the angle
// as a fraction of a turn (0..1); nothing is drawn beyond `reach` radii.
void RadialField(Light& L, float radius, float reach, const std::function<Rgb(float r, float turn)>& fn) {
  L.Field([&](Vec2 p) {
    Vec2 d = p - kCentre;
    float r = Length(d) / radius;
    if (r > reach) return Rgb{};
    return fn(r, std::atan2(d.y, d.x) / (2 * kPi) + 0.5f);
  });
}

// A fireball swells from a white-hot core, throws sparks and leaves a fading ring of smoke.
void PaintExplosion(Light& L, const Frame& f) {
  float u = f.t, grow = 1 - (1 - u) * (1 - u);
  float radius = 12 + 40 * grow, heat = 1 - Smooth(0.2f, 1, u);
  uint64_t seed = f.seed;
  RadialField(L, radius, 1.4f, [&](float r, float ang) {
    float n = Fbm(ang, r * 0.5f - u * 0.6f, 8, 4, seed, 3);
    float edge = 1 - Smooth(0.55f + 0.45f * n, 1.05f + 0.3f * n, r);
    float hollow = Smooth(0.0f, 0.9f, r) * Smooth(0.3f, 1.0f, u);  // the middle burns out first
    float v = edge * (1 - hollow * 0.8f) * (0.4f + 1.3f * heat) * (0.7f + 0.6f * n);
    Rgb c = Mix(Scale(f.colour, 0.8f), f.colour2, Clamp01(heat * (1.3f - r)));
    return Rgb{c.r * v, c.g * v, c.b * v};
  });
  L.Glow(kCentre, radius * 0.6f, Lighten(f.colour2, 0.5f), 1.5f * heat * heat);
  Rng rng(f.seed + 7);
  for (int i = 0; i < 14; ++i) {
    float a = rng.Range(0, 2 * kPi), v = rng.Range(40, 64);
    Vec2 p = kCentre + Polar(a, 10 + v * grow);
    Vec2 q = kCentre + Polar(a, 10 + v * grow * 0.8f);
    L.Line(q, p, 2 * heat + 0.5f, Lighten(f.colour, 0.4f), heat);
  }
}

// The concentration ring: rings and lines of light draw in towards the centre, which swells
// and flares when they meet.
void PaintConcent(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t;
  for (int k = 0; k < 3; ++k) {
    float ph = std::fmod(u * 1.6f + k / 3.0f, 1.0f);
    float r = 50 * (1 - ph) + 6;
    float a = Smooth(0, 0.3f, ph) * (1 - Smooth(0.8f, 1, ph)) * (1 - Smooth(0.8f, 1, u));
    L.Lit(Ring(kCentre, r, 1.5f + 2 * ph), f.colour, a, 3);
  }
  for (int i = 0; i < 16; ++i) {
    float ang = i * kPi / 8 + rng.Range(-0.15f, 0.15f);
    float ph = std::fmod(u * 2 + rng.Uniform(), 1.0f);
    float r0 = 54 - 44 * ph, r1 = r0 + 12;
    float a = (1 - ph) * (1 - Smooth(0.8f, 1, u));
    L.Line(kCentre + Polar(ang, r0), kCentre + Polar(ang, r1), 2, Lighten(f.colour, 0.3f), a);
  }
  float core = Smooth(0.2f, 0.85f, u) * (1 - Smooth(0.92f, 1, u) * 0.6f);
  L.Glow(kCentre, 8 + 18 * core, Lighten(f.colour, 0.5f), 1.6f * core);
  if (u > 0.8f) L.Lit(Ring(kCentre, 10 + 140 * (u - 0.8f), 2), Lighten(f.colour, 0.4f), (1 - u) * 5, 3);
}

// A ring that spreads out through the colours of the rainbow, for a near miss.
void PaintRainbowRing(Light& L, const Frame& f) {
  float u = f.t, fade = 1 - Smooth(0.4f, 1, u);
  for (int band = 0; band < 6; ++band) {
    float r = 12 + 34 * Smooth(0, 1, u) + band * 3.0f;
    L.Lit(Ring(kCentre, r, 1.4f), Hsv(band * 55.0f, 0.85f, 1), 0.9f * fade + 0.1f, 1.5f);
  }
  L.Glow(kCentre, 16 * (1 - u) + 2, {1, 1, 1}, 0.8f * (1 - u));
}

// ---- heals and blessings ---------------------------------------------------------------

// Motes of light spiral up around the card in a soft column.
void PaintRecover(Light& L, const Frame& f) {
  float env = Envelope(f.t, 0.2f, 0.35f);
  L.Glow({64, 96}, 36, Scale(f.colour, 0.6f), env * 0.6f);
  L.Lit(Ellipse({64, 112}, 34, 7), f.colour, env * 0.5f, 4);
  // Two strands of motes wind up round the card, each mote trailing a short tail.
  for (int i = 0; i < 24; ++i) {
    float ph = std::fmod(f.t * 1.2f + i / 24.0f, 1.0f);
    for (int k = 0; k < 4; ++k) {
      float q = ph - k * 0.025f;
      float ang = (i % 2) * kPi + q * 9;
      float y = 118 - q * 104, rad = 34 * (1 - q * 0.55f);
      Vec2 p{64 + std::cos(ang) * rad, y + std::sin(ang) * 7};
      float front = 0.55f + 0.45f * std::sin(ang);  // nearer motes are brighter
      float a = env * Smooth(0, 0.12f, q) * (1 - Smooth(0.75f, 1, q)) * front * (1 - k * 0.25f);
      L.Glow(p, 4.5f - k, f.colour, a * 1.4f);
      if (k == 0) L.Glow(p, 1.8f, {1, 1, 1}, a);
    }
  }
}

// Twinkling sparkles and small crosses rise from below and fade at the top.
void PaintHealing(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float env = Envelope(f.t, 0.2f, 0.3f);
  L.Glow({64, 80}, 40, Scale(f.colour, 0.5f), env * 0.5f);
  for (int i = 0; i < 14; ++i) {
    float ph = std::fmod(f.t * 1.1f + rng.Uniform(), 1.0f);
    Vec2 p{rng.Range(20, 108), 118 - ph * 96};
    float a = env * std::sin(ph * kPi);
    float tw = 0.6f + 0.4f * std::sin(f.index * 1.7f + i);
    if (i % 3 == 0) {
      L.Lit(Box(p, 6, 2, 1), f.colour, a, 2);
      L.Lit(Box(p, 2, 6, 1), f.colour, a, 2);
    } else {
      L.Sparkle(p, 7 * tw, f.colour, a);
    }
  }
}

Shape Heart(Vec2 c, float s, float angle = 0) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 40; ++i) {
    float t = i * 2 * kPi / 40;
    float x = 16 * std::pow(std::sin(t), 3.0f);
    float y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
    pts.push_back(c + Rotate({x * s / 16, y * s / 16}, angle));
  }
  return Polygon(pts);
}

// Hearts pop out of the centre and float away, swelling and fading.
void PaintHeart(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t;
  L.Lit(Heart(kCentre, 18 + 10 * std::sin(u * kPi)), f.colour, (1 - Smooth(0.5f, 1, u)) * 1.2f, 5);
  for (int i = 0; i < 7; ++i) {
    float ang = -kPi / 2 + rng.Range(-1.6f, 1.6f), v = rng.Range(30, 52);
    float a = (1 - Smooth(0.6f, 1, u)) * Smooth(0, 0.2f, u);
    Vec2 p = kCentre + Polar(ang, v * u) + Vec2{0, -10 * u};
    L.Lit(Heart(p, 6 + 5 * u, rng.Range(-0.4f, 0.4f)), Lighten(f.colour, 0.2f), a, 2);
  }
}

// Stars fall slantwise across the frame with glowing tails.
void PaintStarFall(Light& L, const Frame& f) {
  Rng rng(f.seed);
  for (int i = 0; i < 7; ++i) {
    float ph = std::fmod(f.t * 1.5f + i / 7.0f, 1.0f);
    float x0 = rng.Range(40, 150);
    Vec2 p{x0 - ph * 110, -14 + ph * 130};
    float a = Smooth(0, 0.15f, ph) * (1 - Smooth(0.85f, 1, ph)) * Envelope(f.t, 0.1f, 0.15f);
    L.Line(p, p + Vec2{22, -26}, 3, Scale(f.colour, 0.7f), a * 0.7f, 4);
    L.Lit(Star(p, 8, 3.5f, 5, ph * 4), f.colour, a * 1.3f, 2);
  }
}

// One large star flares, turns and bursts into twinkles.
void PaintStar(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, size = 10 + 30 * std::sin(Clamp01(u / 0.7f) * kPi * 0.5f);
  float a = 1 - Smooth(0.6f, 1, u);
  L.Lit(Star(kCentre, size, size * 0.42f, 5, u * 2), f.colour, 1.3f * a, 4);
  L.Glow(kCentre, size * 0.5f, {1, 1, 1}, a);
  for (int i = 0; i < 8; ++i) {
    float ang = i * kPi / 4 + u;
    L.Line(kCentre + Polar(ang, size * 0.9f), kCentre + Polar(ang, size * 1.5f), 1.5f, f.colour, a * 0.6f);
  }
  if (u > 0.5f)
    for (int i = 0; i < 10; ++i) {
      float ang = rng.Range(0, 2 * kPi), d = rng.Range(20, 56) * (u - 0.5f) * 2;
      L.Sparkle(kCentre + Polar(ang, size * 0.6f + d), 6 * (1 - u) + 1, f.colour, (1 - u) * 2.5f, ang);
    }
}

// A shield of hexagonal mirror panels forms in front of the card, a glint runs across it,
// and it breaks up into light.
void PaintMirror(Light& L, const Frame& f) {
  float u = f.t, build = Smooth(0, 0.35f, u), fade = 1 - Smooth(0.7f, 1, u);
  float glint = -40 + 200 * Smooth(0.3f, 0.75f, u);
  const float hr = 13;
  for (int q = -3; q <= 3; ++q)
    for (int r = -3; r <= 3; ++r) {
      Vec2 c{64 + hr * 1.5f * q, 64 + hr * std::sqrt(3.0f) * (r + q * 0.5f)};
      float dist = Length(c - kCentre);
      if (dist > 48) continue;
      float show = Smooth(dist / 60, dist / 60 + 0.25f, build);
      std::vector<Vec2> pts;
      for (int i = 0; i < 6; ++i) pts.push_back(c + Polar(i * kPi / 3, (hr - 1.5f) * (0.6f + 0.4f * show)));
      float shine = std::exp(-std::pow((c.x + c.y * 0.5f - glint) / 14, 2.0f));
      L.Lit(Polygon(pts), Scale(f.colour, 0.35f), show * fade * (0.2f + shine), 1);
      pts.push_back(pts[0]);
      L.Lit(Polyline(pts, 0.8f), Lighten(f.colour, 0.3f), show * fade, 1.5f);
    }
  L.Lit(Ring(kCentre, 50, 1.5f), f.colour, build * fade, 3);
  if (u > 0.7f) {
    Rng rng(f.seed);
    for (int i = 0; i < 12; ++i) {
      float ang = rng.Range(0, 2 * kPi);
      L.Sparkle(kCentre + Polar(ang, 30 + 40 * (u - 0.7f) * 3), 5, f.colour, (1 - u) * 3);
    }
  }
}

// ---- smoke and mist ------------------------------------------------------------------

// Soft puffs of glowing smoke billow out and thin away.
void PaintSmokeGlow(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, a = 1 - Smooth(0.35f, 1.05f, u);
  // A ring of puffs rolls outward from a denser middle that thins first.
  L.Glow(kCentre, 16 + 14 * u, Scale(f.colour, 0.5f), (1 - Smooth(0, 0.6f, u)) * 0.8f);
  for (int i = 0; i < 18; ++i) {
    float ang = i * 2 * kPi / 18 + rng.Range(-0.2f, 0.2f), v = rng.Range(34, 54);
    Vec2 p = kCentre + Polar(ang, v * (0.2f + 0.9f * u)) + Vec2{0, -10 * u};
    float r = rng.Range(10, 15) * (0.7f + 0.9f * u);
    L.Glow(p, r, Scale(f.colour, 0.5f), a * 0.7f);
    L.Glow(p + Vec2{-r * 0.3f, -r * 0.3f}, r * 0.5f, Scale(f.colour, 0.5f), a * 0.5f);
  }
}

// A round cartoon cloud: overlapping lobes.
void PuffCloud(Canvas& cv, Vec2 c, float r, Rgb col, float k, Rng& rng) {
  Style st = Toon(col, 1.5f * k);
  st.shade = 0.3f;
  for (int i = 0; i < 5; ++i) {
    Vec2 p = c + Polar(i * 2 * kPi / 5 + rng.Range(-0.3f, 0.3f), r * 0.55f);
    cv.Draw(Circle(p * k, r * 0.6f * k), st);
  }
  cv.Draw(Circle(c * k, r * 0.75f * k), st);
}

// A solid puff of smoke swells and breaks into small ones (on the transparent key).
void PaintSmokePuff(Canvas& cv, const Frame& f, float k) {
  Rng rng(f.seed);
  float u = f.t;
  if (u < 0.5f) {
    PuffCloud(cv, kCentre, 22 + 36 * u, f.colour, k, rng);
  } else {
    for (int i = 0; i < 4; ++i) {
      Vec2 off = Polar(i * kPi / 2 + 0.6f, 18 + 50 * (u - 0.5f));
      PuffCloud(cv, kCentre + off, 20 * (1.3f - u), f.colour, k, rng);
    }
  }
}

// A drifting fog of overlapping blobs that spreads and sinks apart (on the transparent key).
void PaintMist(Canvas& cv, const Frame& f, float k) {
  Rng rng(f.seed);
  float u = f.t;
  for (int i = 0; i < 10; ++i) {
    float ang = rng.Range(0, 2 * kPi), v = rng.Range(4, 26);
    float sz = rng.Range(10, 18) * (1 - 0.7f * Smooth(0.5f, 1, u)) * (0.7f + 0.6f * Smooth(0, 0.3f, u));
    Vec2 p = kCentre + Polar(ang, v * (0.6f + u)) + Vec2{std::sin(u * 4 + i) * 6, 0};
    Rgb col = Mix(f.colour, f.colour2, rng.Uniform());
    Style st = Flat(col, 0);
    st.rim = 0.3f;
    cv.Draw(Ellipse(p * k, sz * 1.4f * k, sz * k), st);
  }
}

// Drops of blood splash out from the hit and fall (on the transparent key).
void PaintBlood(Canvas& cv, const Frame& f, float k) {
  Rng rng(f.seed);
  float u = f.t;
  Style st = Toon(f.colour, 1.2f * k);
  st.gloss = 0.5f;
  if (u < 0.5f) cv.Draw(Star(kCentre * k, (16 + 20 * u) * k, 9 * k, 7), st);
  for (int i = 0; i < 12; ++i) {
    float ang = rng.Range(0, 2 * kPi), v = rng.Range(28, 56);
    Vec2 p = kCentre + Polar(ang, v * (0.3f + 0.7f * u)) + Vec2{0, 30 * u * u};
    float r = rng.Range(3, 7) * (1 - 0.5f * u);
    Vec2 tail = p - Polar(ang, r * 2.5f) - Vec2{0, 6 * u};
    cv.Draw(Capsule(p * k, tail * k, r * 0.6f * k), st);
    cv.Draw(Circle(p * k, r * k), st);
  }
}

// ---- elements ------------------------------------------------------------------------

// A jagged bolt from a to b.
void Bolt(Light& L, Vec2 a, Vec2 b, Rgb col, float strength, Rng& rng, float jag = 10, float width = 2) {
  std::vector<Vec2> pts{a};
  Vec2 d = b - a, n{-d.y, d.x};
  float len = Length(d);
  if (len < 1) return;
  n = n * (1 / len);
  for (int i = 1; i < 7; ++i) pts.push_back(Lerp(a, b, i / 7.0f) + n * rng.Range(-jag, jag));
  pts.push_back(b);
  L.Lit(Polyline(pts, width * 0.5f), Lighten(col, 0.5f), strength, width * 1.2f + 1);
}

// Lightning crackles out from the centre, a new pattern every frame.
void PaintShock(Light& L, const Frame& f) {
  Rng rng(f.seed + f.index * 101);
  float a = Envelope(f.t, 0.1f, 0.3f);
  L.Glow(kCentre, 20, f.colour, a * 1.2f);
  for (int i = 0; i < 6; ++i) {
    float ang = rng.Range(0, 2 * kPi), r = rng.Range(40, 62);
    Bolt(L, kCentre, kCentre + Polar(ang, r), f.colour, a, rng, 8, 2.5f);
  }
}

// A purple vortex turns round and draws in.
void PaintRoll(Light& L, const Frame& f) {
  float u = f.t, a = Envelope(u, 0.15f, 0.3f);
  for (int arm = 0; arm < 4; ++arm) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 24; ++i) {
      float s = i / 23.0f;
      float ang = arm * kPi / 2 + s * 4 + u * 6;
      pts.push_back(kCentre + Polar(ang, (8 + s * 48) * (1 - 0.3f * u)));
    }
    L.Lit(Polyline(pts, 2.2f), f.colour, a, 3);
  }
  L.Glow(kCentre, 16, Lighten(f.colour, 0.4f), a * 1.2f);
}

// Rocks burst up from the ground and tumble down.
void PaintStone(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t;
  L.Lit(Ellipse({64, 100}, 30 + 20 * u, 6), Scale(f.colour, 0.6f), (1 - u) * 0.8f, 6);
  for (int i = 0; i < 9; ++i) {
    float vx = rng.Range(-50, 50), vy = rng.Range(-120, -70), sz = rng.Range(6, 12);
    Vec2 p{64 + vx * u, 100 + vy * u + 110 * u * u};
    std::vector<Vec2> pts;
    int n = 5 + i % 3;
    for (int k = 0; k < n; ++k)
      pts.push_back(p + Polar(k * 2 * kPi / n + u * vx * 0.05f, sz * rng.Range(0.7f, 1.1f)));
    float a = 1 - Smooth(0.8f, 1.05f, u);
    L.Lit(Polygon(pts), Scale(f.colour, 0.55f), 0.8f * a, 1);
    pts.push_back(pts[0]);
    L.Lit(Polyline({pts[0], pts[1], pts[2]}, 0.8f), Lighten(f.colour, 0.3f), 0.8f * a, 1);  // the lit edge
    L.Lit(Polyline({pts[2], pts[3], pts[4]}, 0.6f), Scale(f.colour, 0.35f), a, 0.5f);
  }
}

// A meteor streaks down out of the sky and strikes the centre.
void PaintMeteor(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float hit = 0.55f;
  if (f.t < hit) {
    float u = f.t / hit;
    Vec2 p = Lerp({124, -6}, kCentre, u);
    for (int i = 0; i < 10; ++i) {
      float s = i / 10.0f;
      L.Glow(p + Vec2{s * 64, -s * 76}, 15 * (1 - s) + 3, f.colour, (1 - s) * 0.9f);
    }
    L.Lit(Circle(p, 8), Lighten(f.colour, 0.6f), 1.2f, 4);
    L.Glow(p, 16, Lighten(f.colour, 0.4f), 1.0f);
  } else {
    float u = (f.t - hit) / (1 - hit);
    Burst(L, kCentre, 24 + 30 * u, 9, f.colour, 1.6f * (1 - u), rng);
    L.Lit(Ring(kCentre, 14 + 40 * u, 3 * (1 - u) + 0.5f), f.colour, 1 - u, 3);
  }
}

// Bubbles well up from the bottom, wobble and pop into rings.
void PaintPot(Light& L, const Frame& f) {
  Rng rng(f.seed);
  for (int i = 0; i < 11; ++i) {
    float ph = std::fmod(f.t * 1.2f + rng.Uniform(), 1.0f), x = rng.Range(28, 100), r = rng.Range(4, 10);
    Vec2 p{x + std::sin(ph * 9 + i) * 4, 118 - ph * 90};
    float env = Envelope(f.t, 0.1f, 0.2f);
    if (ph < 0.85f) {
      L.Lit(Ring(p, r, 1.2f), f.colour, env, 2);
      L.Glow(p + Vec2{-r * 0.35f, -r * 0.35f}, r * 0.3f, {1, 1, 1}, env);
    } else {
      float pop = (ph - 0.85f) / 0.15f;
      L.Lit(Ring(p, r * (1 + pop), 0.8f), f.colour, env * (1 - pop), 2);
    }
  }
}

// A pillar of light comes down from above, brightens and narrows away.
void PaintLightPillar(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, drop = Smooth(0, 0.25f, u), a = 1 - Smooth(0.6f, 1, u);
  float w = 14 + 10 * std::sin(u * kPi);
  float bottom = -10 + 130 * drop;
  L.Lit(Box({64, bottom / 2}, w * (1 - 0.6f * Smooth(0.6f, 1, u)), bottom / 2 + 1, 4), f.colour, 0.8f * a, 8);
  L.Lit(Box({64, bottom / 2}, 3, bottom / 2 + 1, 2), {1, 1, 1}, a, 3);
  L.Lit(Ellipse({64, 112}, 40 * drop, 8 * drop), f.colour, a * drop, 5);
  for (int i = 0; i < 10; ++i) {
    float ph = std::fmod(u * 2 + rng.Uniform(), 1.0f);
    L.Glow({64 + rng.Range(-30, 30), 116 - ph * 100}, 3, f.colour, a * std::sin(ph * kPi));
  }
}

// Rays of light turn about a bright centre, lengthening and then fading.
void PaintLightRays(Light& L, const Frame& f) {
  float u = f.t, a = Envelope(u, 0.2f, 0.4f), len = 30 + 30 * Smooth(0, 0.6f, u);
  for (int i = 0; i < 12; ++i) {
    float ang = i * kPi / 6 + u * 0.8f, half = 0.07f + 0.03f * (i % 2);
    L.Lit(Polygon({kCentre, kCentre + Polar(ang - half, len * (i % 2 ? 0.7f : 1)),
                   kCentre + Polar(ang + half, len * (i % 2 ? 0.7f : 1))}),
          f.colour, a * 0.8f, 3);
  }
  L.Glow(kCentre, 18, Lighten(f.colour, 0.6f), a * 1.6f);
}

// A diamond-shaped shard of ice pointing along `dir`.
Shape Shard(Vec2 base, Vec2 dir, float len, float w) {
  Vec2 n{-dir.y, dir.x};
  return Polygon(
      {base, base + dir * (len * 0.3f) + n * w, base + dir * len, base + dir * (len * 0.3f) - n * w});
}

// Icicles spear up out of the ground, then shatter into glitter.
void PaintIcicle(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, grow = Smooth(0, 0.45f, u), shatter = Smooth(0.6f, 1, u);
  for (int i = 0; i < 6; ++i) {
    float x = 24 + i * 16 + rng.Range(-4, 4), len = rng.Range(40, 80);
    float ang = -kPi / 2 + rng.Range(-0.35f, 0.35f);
    Vec2 dir = Polar(ang, 1);
    if (shatter < 1) {
      L.Lit(Shard({x, 112}, dir, len * grow, 6), f.colour, 1.0f - shatter, 2);
      L.Lit(Shard({x, 112}, dir, len * grow * 0.7f, 1.5f), {1, 1, 1}, (1 - shatter) * 0.7f, 1);
    }
    for (int k = 0; k < 3 && shatter > 0; ++k) {
      Vec2 p = Vec2{x, 112} + dir * (len * (0.3f + 0.3f * k)) + Polar(rng.Range(0, 6.28f), 20 * shatter);
      L.Sparkle(p, 5 * (1 - shatter) + 1, f.colour, (1 - shatter) * 1.5f);
    }
  }
}

// An avalanche: a rolling front of snow sweeps down across the frame from the upper corner,
// chunks of ice tumbling ahead of it and a mist of powder left behind.
void PaintAvalanche(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t,
        env = Smooth(0, 0.08f, u) * (1 - Smooth(0.75f, 1.08f, u));  // a wisp of powder is left at the end
  const Vec2 origin{136, -8}, dir{-0.7071f, 0.7071f};
  const float front = 30 + 200 * u;  // distance of the front from the corner, along dir
  const uint64_t seed = f.seed;
  L.Field([&](Vec2 p) {
    float s = Dot(p - origin, dir);
    if (s > front + 8) return Rgb{};
    float n = Fbm(p.x / 128 + u * 0.8f, p.y / 128 - u * 0.8f, 4, 4, seed, 3);
    float mass = Smooth(front + 8, front - 18, s) * (1 - 0.75f * Smooth(front - 50, front - 120, s));
    float v = mass * (0.25f + 1.1f * n * n) * env;
    Rgb c = Mix(Scale(f.colour, 0.7f), {0.95f, 0.98f, 1}, Clamp01(n * 1.3f - 0.2f));
    return Rgb{c.r * v, c.g * v, c.b * v};
  });
  for (int i = 0; i < 18; ++i) {
    float lane = rng.Range(-70, 70), lead = rng.Range(-20, 10), sz = rng.Range(3, 8);
    Vec2 n{dir.y, -dir.x};
    Vec2 p = origin + dir * (front + lead) + n * lane + Vec2{0, -std::fabs(std::sin(u * 20 + i)) * 6};
    std::vector<Vec2> pts;
    for (int k = 0; k < 5; ++k)
      pts.push_back(p + Polar(k * 1.256f + u * 8 + i, sz * (0.7f + 0.3f * ((k + i) % 2))));
    L.Lit(Polygon(pts), Lighten(f.colour, 0.4f), env, 1.5f);
  }
}

// A funnel of wind: stacked rings, wide at the top, whirling round.
void PaintTornado(Light& L, const Frame& f) {
  float u = f.t, a = Envelope(u, 0.15f, 0.25f);
  for (int i = 0; i < 9; ++i) {
    float s = i / 8.0f, y = 112 - s * 96, rx = 8 + 40 * s;
    float sway = std::sin(u * 6 + s * 3) * 6 * s;
    float start = u * 9 + i * 0.9f;
    std::vector<Vec2> pts;
    for (int k = 0; k <= 16; ++k) {
      float ang = start + k * 0.25f;
      pts.push_back({64 + sway + std::cos(ang) * rx, y + std::sin(ang) * rx * 0.22f});
    }
    L.Lit(Polyline(pts, 1.4f), f.colour, a * (0.6f + 0.4f * s), 2.5f);
  }
}

// Flames: a teardrop of flickering fire rising from the base.
void FlameField(Light& L, Vec2 base, float h, float w, Rgb col, Rgb hot, float strength, float scroll,
                uint64_t seed) {
  L.Field([&](Vec2 p) {
    float ry = (base.y - p.y) / h;  // 0 at the base, 1 at the tip
    if (ry < -0.2f || ry > 1.2f) return Rgb{};
    float rx = (p.x - base.x) / w;
    float n = Fbm(p.x / 128, p.y / 128 + scroll, 4, 4, seed, 3);
    // Density falls off upward and sideways; the noise, scrolling up, cuts it into tongues.
    float sway = (n - 0.5f) * 0.7f * ry;
    float density = (1 - Clamp01(ry)) * 1.25f - std::fabs(rx + sway) * 1.4f + (n - 0.5f) * 1.3f * (0.3f + ry);
    float v = Smooth(0.0f, 0.45f, density) * Smooth(-0.2f, 0.05f, ry) * strength;
    Rgb c = Mix(Scale(col, 0.8f), hot, Smooth(0.3f, 1.1f, density));
    return Rgb{c.r * v, c.g * v, c.b * v};
  });
}

void PaintFire(Light& L, const Frame& f) {
  float a = Envelope(f.t, 0.15f, 0.3f);
  FlameField(L, {64, 120}, 100 * (0.6f + 0.4f * Smooth(0, 0.3f, f.t)), 44, f.colour, f.colour2, 1.1f * a,
             f.t * 2.5f, f.seed);
  L.Glow({64, 104}, 26, f.colour, 0.5f * a);
}

// Fire bursts outward from the hit in tongues of flame.
void PaintFireHit(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, a = 1 - Smooth(0.4f, 1, u), reach = 20 + 40 * Smooth(0, 0.6f, u);
  for (int i = 0; i < 10; ++i) {
    float ang = i * kPi / 5 + rng.Range(-0.2f, 0.2f);
    Vec2 tip = kCentre + Polar(ang, reach * rng.Range(0.8f, 1.1f));
    Vec2 side = Polar(ang + kPi / 2, 8 * (1 - u) + 3);
    L.Lit(Polygon({kCentre + side, tip, kCentre - side}), f.colour, a, 5);
  }
  L.Glow(kCentre, 20 + 10 * u, f.colour2, 1.5f * a);
  L.Lit(Ring(kCentre, reach * 0.9f, 2), Lighten(f.colour, 0.2f), a * 0.6f, 3);
}

// ---- weapons -------------------------------------------------------------------------

// A sword of light appears slantwise with a glint running down its blade.
void PaintSword(Light& L, const Frame& f) {
  float u = f.t, a = Envelope(u, 0.1f, 0.3f);
  Vec2 dir = Polar(-0.8f, 1), n{-dir.y, dir.x};
  Vec2 hilt = Vec2{22, 106}, guard = hilt + dir * 16, tip = hilt + dir * 118;
  L.Lit(Polygon({guard + n * 8, tip - dir * 14 + n * 6, tip, tip - dir * 14 - n * 6, guard - n * 8}),
        f.colour, a, 4);
  L.Line(guard, tip - dir * 8, 1.5f, {1, 1, 1}, a * 0.8f);
  L.Line(guard + n * 18, guard - n * 18, 6, Scale(f.colour, 0.8f), a);
  L.Line(hilt - dir * 4, guard, 5, Scale(f.colour, 0.6f), a);
  Vec2 glint = Lerp(guard, tip, Smooth(0.1f, 0.8f, u));
  L.Sparkle(glint, 14, f.colour, 1.5f * a, 0.3f);
}

// A burst of gunfire: tracers streak in from the side of the shooter and spark where they
// hit, a new spray every frame.
void PaintGun(Light& L, const Frame& f) {
  Rng rng(f.seed + f.index * 13);
  float a = Envelope(f.t, 0.05f, 0.25f);
  for (int i = 0; i < 4; ++i) {
    Vec2 hit{rng.Range(36, 76), rng.Range(36, 92)};
    float along = rng.Range(0.2f, 0.9f);  // how far this tracer has come
    Vec2 from{128, hit.y + rng.Range(-10, 10)};
    Vec2 head = Lerp(from, hit, along), tail = Lerp(from, hit, std::max(0.0f, along - 0.35f));
    L.Line(tail, head, 2.5f, f.colour, a, 3);
    L.Glow(head, 3, {1, 1, 1}, a);
  }
  for (int i = 0; i < 2; ++i) {
    Vec2 hit{rng.Range(36, 70), rng.Range(40, 88)};
    Burst(L, hit, rng.Range(12, 20), 6, f.colour, a * 1.3f, rng, rng.Range(0, 1));
    for (int k = 0; k < 4; ++k) {
      float ang = rng.Range(-2.2f, 2.2f);  // sparks fly back toward the shooter
      L.Line(hit + Polar(ang, 6), hit + Polar(ang, rng.Range(14, 22)), 1.2f, Lighten(f.colour, 0.4f), a);
    }
  }
}

// ---- moods and spirits ---------------------------------------------------------------

// Sleepy Zs float up and swell, with a bubble or two.
void PaintSleep(Light& L, const Frame& f) {
  for (int i = 0; i < 3; ++i) {
    float ph = std::fmod(f.t + i / 3.0f, 1.0f), s = 6 + 10 * ph;
    Vec2 c{50 + 18 * i + std::sin(ph * 6) * 6, 104 - ph * 80};
    float a = std::sin(ph * kPi) * Envelope(f.t, 0.05f, 0.2f);
    L.Lit(Polyline({c + Vec2{-s, -s}, c + Vec2{s, -s}, c + Vec2{-s, s}, c + Vec2{s, s}}, 1.5f + s * 0.08f),
          f.colour, a * 1.2f, 2);
  }
  L.Lit(Ring({40, 80 - 30 * f.t}, 4 + 4 * f.t, 1), f.colour, 1 - f.t, 2);
}

// A soul: a wisp of blue fire rises, trailing a wavering tail.
void PaintSoul(Light& L, const Frame& f) {
  float u = f.t, a = Envelope(u, 0.15f, 0.3f);
  Vec2 head{64 + std::sin(u * 7) * 10, 84 - 50 * u};
  for (int i = 0; i < 16; ++i) {
    float s = i / 16.0f;
    Vec2 p = head + Vec2{std::sin(u * 7 - s * 5) * 14 * s, s * 56};
    L.Glow(p, 20 * (1 - s) + 3, f.colour, a * (1 - s) * 0.9f);
  }
  L.Glow(head, 16, Lighten(f.colour, 0.6f), a * 1.3f);
}

// An orb of energy pulses, wrapped in turning arcs, growing until it bursts.
void PaintEnergyBall(Light& L, const Frame& f) {
  Rng rng(f.seed + f.index * 7);
  float u = f.t, r = 10 + 16 * Smooth(0, 0.8f, u) + 2 * std::sin(f.index * 2.1f);
  float a = 1 - Smooth(0.85f, 1, u);
  L.Glow(kCentre, r * 1.6f, f.colour, 0.9f * a);
  L.Lit(Circle(kCentre, r * 0.6f), Lighten(f.colour, 0.5f), a, r * 0.3f);
  for (int i = 0; i < 3; ++i) {
    std::vector<Vec2> pts;
    float tilt = i * kPi / 3 + u * 3;
    for (int k = 0; k <= 20; ++k) {
      float ang = k * kPi / 10;
      pts.push_back(kCentre + Rotate({std::cos(ang) * r * 1.5f, std::sin(ang) * r * 0.45f}, tilt));
    }
    L.Lit(Polyline(pts, 0.8f), Lighten(f.colour, 0.3f), a * 0.8f, 1.5f);
  }
  if (u > 0.85f) L.Lit(Ring(kCentre, r * 1.5f + 200 * (u - 0.85f), 2), f.colour, (1 - u) * 6, 3);
  for (int i = 0; i < 5; ++i)
    L.Sparkle(kCentre + Polar(rng.Range(0, 6.28f), r * 1.8f), 4, f.colour, a * 0.8f);
}

// A ball pops: a flash that opens into a ring of sparks.
void PaintBallBurst(Light& L, const Frame& f) {
  float u = f.t, a = 1 - Smooth(0.3f, 1, u);
  L.Lit(Circle(kCentre, 16 * (1 - u) + 2), Lighten(f.colour, 0.4f), a * 1.3f, 6);
  L.Lit(Ring(kCentre, 14 + 34 * u, 4 * (1 - u) + 0.8f), f.colour, a + 0.2f, 3);
  for (int i = 0; i < 8; ++i) {
    float ang = i * kPi / 4 + 0.3f;
    L.Line(kCentre + Polar(ang, 18 + 30 * u), kCentre + Polar(ang, 26 + 38 * u), 3 * (1 - u) + 1, f.colour,
           a);
  }
}

// Plasma: a crackling orb grows, holds while arcs lick out of it, and collapses with a flash.
void PaintPlasma(Light& L, const Frame& f) {
  Rng rng(f.seed + f.index * 17);
  float u = f.t, grow = Smooth(0, 0.25f, u), collapse = Smooth(0.8f, 1, u);
  float r = (6 + 20 * grow) * (1 - 0.8f * collapse);
  L.Glow(kCentre, r * 1.8f, f.colour, 0.9f);
  L.Lit(Circle(kCentre, r * 0.5f), Lighten(f.colour, 0.6f), 1, r * 0.4f);
  int arcs = 2 + int(grow * 4);
  for (int i = 0; i < arcs; ++i) {
    float ang = rng.Range(0, 2 * kPi);
    Bolt(L, kCentre + Polar(ang, r * 0.5f),
         kCentre + Polar(ang + rng.Range(-0.5f, 0.5f), r + rng.Range(12, 30)), f.colour,
         0.9f * (1 - collapse), rng, 5, 1.5f);
  }
  if (collapse > 0) L.Glow(kCentre, 40 * collapse, {1, 1, 1}, collapse * (1 - collapse) * 4);
}

// ---- flowers -------------------------------------------------------------------------

Shape Petal(Vec2 c, float len, float angle) {
  std::vector<Vec2> pts;
  AppendQuad(pts, {0, 0}, {len * 0.5f, -len * 0.45f}, {len, 0});
  AppendQuad(pts, {len, 0}, {len * 0.5f, len * 0.45f}, {0, 0});
  for (auto& p : pts) p = c + Rotate(p - Vec2{len * 0.5f, 0}, angle);
  return Polygon(pts);
}

// Petals whirl out of the centre and flutter down.
void PaintPetals(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, a = Envelope(u, 0.1f, 0.3f);
  for (int i = 0; i < 16; ++i) {
    float ang = rng.Range(0, 2 * kPi), v = rng.Range(24, 58), spin = rng.Range(-6, 6);
    Vec2 p = kCentre + Polar(ang + u * 1.5f, v * Smooth(0, 1, u) + 6) + Vec2{0, 20 * u * u};
    L.Lit(Petal(p, 17, ang + spin * u), Mix(Scale(f.colour, 0.8f), {1, 1, 1}, 0.12f * (i % 3)), a, 2);
  }
}

// A rose opens ring by ring, then sheds its petals.
void PaintRose(Light& L, const Frame& f) {
  float u = f.t, open = Smooth(0, 0.6f, u), a = 1 - Smooth(0.75f, 1, u);
  for (int ring = 3; ring >= 0; --ring) {
    float len = (8 + ring * 10) * (0.3f + 0.7f * open), turn = ring * 0.6f + u;
    int n = 5 + ring;
    for (int i = 0; i < n; ++i) {
      float ang = turn + i * 2 * kPi / n;
      Vec2 c = kCentre + Polar(ang, len * 0.55f + 2 * u * 20 * Smooth(0.7f, 1, u));
      // Each petal a dim fill with a bright rim, so the layers of the bloom stay apart.
      Shape petal = Petal(c, len, ang);
      L.Lit(petal, Scale(f.colour, 0.12f + 0.06f * ring), a, 0);
      std::vector<Vec2> rim = petal.pts;
      rim.push_back(rim[0]);
      L.Lit(Polyline(rim, 0.7f), Mix(f.colour, {1, 0.9f, 0.9f}, 0.15f * (3 - ring)), a, 1.2f);
    }
  }
  L.Glow(kCentre, 8, Lighten(f.colour, 0.5f), a);
}

// ---- signs and spells ----------------------------------------------------------------

// An eye opens in the dark, glares with a glowing iris, and closes.
void PaintEye(Light& L, const Frame& f) {
  float u = f.t, open = std::sin(Clamp01(u) * kPi);
  float lid = 30 * open + 1;
  std::vector<Vec2> top, bottom;
  AppendQuad(top, {16, 64}, {64, 64 - lid * 1.6f}, {112, 64}, 16);
  AppendQuad(bottom, {112, 64}, {64, 64 + lid * 1.6f}, {16, 64}, 16);
  L.Lit(Polyline(top, 1.5f), f.colour, 1, 3);
  L.Lit(Polyline(bottom, 1.5f), f.colour, 1, 3);
  if (open > 0.2f) {
    float ir = std::min(lid * 0.9f, 20.0f);
    L.Lit(Ring(kCentre, ir, 2), Lighten(f.colour, 0.3f), open, 3);
    L.Lit(Ellipse(kCentre, ir * 0.25f, ir * 0.7f), Lighten(f.colour, 0.7f), open * 1.3f, 3);
    L.Glow(kCentre, ir * 1.5f, f.colour, open * 0.5f);
  }
}

// A magic circle draws itself: rings trace round, a star forms inside, runes tick round its
// edge, and the whole turns and flares.
void PaintMagicCircle(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, draw = Smooth(0, 0.45f, u), a = 1 - Smooth(0.8f, 1, u), turn = u * 1.2f;
  auto arc = [&](float r, float amount, float w) {
    std::vector<Vec2> pts;
    int n = std::max(2, int(48 * amount));
    for (int i = 0; i <= n; ++i) pts.push_back(kCentre + Polar(turn + amount * 2 * kPi * i / n, r));
    L.Lit(Polyline(pts, w), f.colour, a, 2);
  };
  arc(56, draw, 1.2f);
  arc(46, draw, 0.8f);
  // Two triangles inside, drawn side by side as the rings close.
  float tri = Smooth(0.2f, 0.6f, u);
  for (int k = 0; k < 2; ++k) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 3; ++i)
      pts.push_back(kCentre + Polar(-turn + k * kPi / 3 + i * 2 * kPi / 3 - kPi / 2, 46));
    std::vector<Vec2> shown{pts[0]};
    float along = tri * 3;
    for (int i = 0; i < 3 && along > 0; ++i, along -= 1)
      shown.push_back(Lerp(pts[i], pts[i + 1], std::min(1.0f, along)));
    if (shown.size() > 1) L.Lit(Polyline(shown, 1), f.colour, a, 2);
  }
  for (int i = 0; i < 16; ++i) {
    if (i > draw * 16) break;
    float ang = turn + i * kPi / 8;
    Vec2 c = kCentre + Polar(ang, 51);
    L.Line(c + Polar(ang + kPi / 2, 2), c - Polar(ang + kPi / 2, 2), 1.2f, Lighten(f.colour, 0.3f), a);
    L.Line(c + Polar(ang, 2), c - Polar(ang, 2), 1.2f, Lighten(f.colour, 0.3f), a * (i % 2));
  }
  L.Glow(kCentre, 30, f.colour, a * 0.35f * draw + Smooth(0.6f, 0.75f, u) * a * 0.6f);
}

// Glyphs of a spell: little rune strokes spread outward in a ring and fade.
void PaintGlyphs(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, a = Envelope(u, 0.15f, 0.35f);
  for (int i = 0; i < 8; ++i) {
    float ang = i * kPi / 4 + u * 0.6f;
    Vec2 c = kCentre + Polar(ang, 16 + 34 * Smooth(0, 1, u));
    std::vector<Vec2> pts;
    for (int k = 0; k < 4; ++k) pts.push_back(c + Vec2{rng.Range(-6, 6), rng.Range(-7, 7)});
    L.Lit(Polyline(pts, 1.1f), f.colour, a, 2);
    L.Lit(Box(c, 8, 9, 1), Scale(f.colour, 0.2f), a, 4);
  }
  L.Glow(kCentre, 14, f.colour, a * (1 - u));
}

// ---- beams and streams ---------------------------------------------------------------

// A beam straight across the frame: it fires as a thin line, swells with rippling rings
// travelling along it, and narrows away. `weight` sets its breadth.
void PaintBeam(Light& L, const Frame& f) {
  float u = f.t, env = Envelope(u, 0.15f, 0.35f);
  float w = (6 + 30 * env) * f.weight;
  float wob = 1 + 0.12f * std::sin(f.index * 2.3f);
  L.Lit(Box(kCentre, 70, w * 0.5f * wob, w * 0.5f), f.colour, 0.9f * env + 0.05f, w * 0.4f + 1);
  L.Lit(Box(kCentre, 70, w * 0.15f, w * 0.15f), {1, 1, 1}, env, 1);
  for (int k = 0; k < 2; ++k) {  // two threads of energy winding round it, travelling along
    std::vector<Vec2> pts;
    for (int i = 0; i <= 32; ++i) {
      float x = i * 4.0f;
      pts.push_back({x, 64 + std::sin(x * 0.1f + u * 24 + k * kPi) * w * 0.7f});
    }
    L.Lit(Polyline(pts, 0.8f * f.weight + 0.3f), Lighten(f.colour, 0.2f), env * 0.7f, 1.5f);
  }
  for (int k = 0; k < 3; ++k) {
    float x = 140 - std::fmod(u * 320 + k * 48, 150);
    L.Lit(Ellipse({x, 64}, 3 * f.weight + 1, w * 0.9f), Lighten(f.colour, 0.3f), env * 0.6f, 2);
  }
}

// Light rises from the ground in rays over a glowing patch of earth.
void PaintEarthLight(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, a = Envelope(u, 0.2f, 0.3f);
  L.Lit(Ellipse({64, 108}, 46, 10), f.colour, a * 0.8f, 6);
  for (int i = 0; i < 9; ++i) {
    float x = 20 + i * 11 + rng.Range(-3, 3), h = rng.Range(40, 90) * Smooth(0, 0.5f, u);
    L.Lit(Box({x, 108 - h / 2}, 2.5f, h / 2 + 0.5f, 2), f.colour, a * rng.Range(0.4f, 0.9f), 3);
  }
  for (int i = 0; i < 8; ++i) {
    float ph = std::fmod(u * 1.5f + rng.Uniform(), 1.0f);
    L.Glow({rng.Range(20, 108), 108 - ph * 90}, 3, Lighten(f.colour, 0.4f), a * std::sin(ph * kPi));
  }
}

// A stream of water rushes across the frame: a broad band with wavy edges whose streaks of
// light race along it, foam on its crests and spray thrown off.
void PaintStream(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, env = Envelope(u, 0.15f, 0.25f);
  const uint64_t seed = f.seed;
  L.Field([&](Vec2 p) {
    float wave = std::sin(p.x * 0.08f + u * 16) * 5 + std::sin(p.x * 0.05f - u * 9) * 3;
    float half = 16 + 4 * std::sin(p.x * 0.04f + u * 6);
    float d = std::fabs(p.y - 64 - wave) / half;  // 0 on the band's middle, 1 on its edge
    if (d > 1.6f) return Rgb{};
    float streak = Fbm(p.x / 128 + u * 2.5f, p.y / 64, 2, 8, seed, 3);  // stretched along the flow
    float body = (1 - Smooth(0.7f, 1.05f, d)) * (0.35f + 0.9f * streak * streak);
    float crest = std::exp(-std::pow((d - 0.9f) / 0.12f, 2.0f)) * 0.8f;  // foam along the edges
    float v = (body + crest) * env;
    Rgb c = Mix(f.colour, {1, 1, 1}, Clamp01(crest + streak * 0.3f));
    return Rgb{c.r * v, c.g * v, c.b * v};
  });
  for (int i = 0; i < 12; ++i) {
    float ph = std::fmod(u * 3 + rng.Uniform(), 1.0f);
    float side = rng.Uniform() < 0.5f ? -1.0f : 1.0f;
    Vec2 p{132 - ph * 140, 64 + side * (22 + std::sin(ph * kPi) * 10)};
    L.Glow(p, 2.5f, Lighten(f.colour, 0.6f), env);
  }
}

// Snowflakes drift down, swaying and turning.
void PaintSnow(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float env = Envelope(f.t, 0.15f, 0.2f);
  for (int i = 0; i < 16; ++i) {
    float ph = std::fmod(f.t * 0.9f + rng.Uniform(), 1.0f), x = rng.Range(8, 120), s = rng.Range(3, 7);
    Vec2 c{x + std::sin(ph * 8 + i) * 6, -8 + ph * 140};
    float turn = ph * 3 + i;
    for (int k = 0; k < 3; ++k) {
      Vec2 d = Polar(turn + k * kPi / 3, s);
      L.Line(c - d, c + d, 1, f.colour, env, 1);
    }
    L.Glow(c, s * 0.5f, f.colour, env * 0.6f);
  }
}

// Particles shoot out from a pulsing core in every direction.
void PaintEmission(Light& L, const Frame& f) {
  Rng rng(f.seed);
  float u = f.t, a = Envelope(u, 0.1f, 0.3f);
  L.Glow(kCentre, 12 + 4 * std::sin(f.index * 1.9f), Lighten(f.colour, 0.5f), a * 1.3f);
  for (int i = 0; i < 20; ++i) {
    float ph = std::fmod(u * 1.8f + rng.Uniform(), 1.0f), ang = rng.Range(0, 2 * kPi);
    Vec2 p = kCentre + Polar(ang, 8 + ph * 56), q = kCentre + Polar(ang, 8 + ph * 44);
    L.Line(q, p, 2 * (1 - ph) + 0.5f, f.colour, a * (1 - ph) * 1.2f, 2);
  }
}

// ---- the big one ---------------------------------------------------------------------

// A huge blast: a core that collapses to a point, then erupts into a marbled swirl of many
// colours with shock rings racing out.
void PaintBigBang(Light& L, const Frame& f) {
  float u = f.t;
  if (u < 0.2f) {
    float s = u / 0.2f;
    L.Glow(kCentre, 30 * (1 - s) + 4, {1, 1, 1}, 0.6f + s);
    L.Lit(Ring(kCentre, 50 * (1 - s) + 4, 1.5f), f.colour, s, 3);
    return;
  }
  float v = (u - 0.2f) / 0.8f, radius = 8 + 56 * std::sqrt(v), fade = 1 - Smooth(0.5f, 1.1f, v);
  uint64_t seed = f.seed;
  RadialField(L, radius, 1.2f, [&](float r, float ang) {
    float n = Fbm(ang + r * 0.3f + v * 0.2f, r * 0.6f, 6, 3, seed, 3);
    float hue = 360 * std::fmod(n * 2 + v * 0.5f, 1.0f);
    float e = (1 - Smooth(0.7f, 1.1f, r)) * fade * (0.6f + 0.8f * n);
    Rgb c = Mix(Hsv(hue, 0.75f, 1), f.colour, 0.3f);
    return Rgb{c.r * e, c.g * e, c.b * e};
  });
  L.Glow(kCentre, radius * 0.5f, {1, 1, 1}, fade * 1.2f);
  for (int k = 0; k < 2; ++k) {
    float rr = radius * (1.1f + 0.5f * k) * (0.5f + v);
    L.Lit(Ring(kCentre, std::min(rr, 66.0f), 1.5f), Hsv(200 + 120 * k, 0.5f, 1), fade, 3);
  }
}

// Two cards' lights mixing: two orbs of the two colours circle in towards each other with
// sparkling trails inside a turning ring, meet and flare into one bright star. Everything
// stays within 40 units of the centre, so a frame drawn over a band keeps to it.
void PaintFusion(Light& L, const Frame& f) {
  Rng rng(f.seed + f.index * 13);
  const float u = f.t, close = Smooth(0, 0.8f, u), merge = Smooth(0.65f, 1, u);
  L.Lit(Ring(kCentre, 36, 0.8f), Mix(f.colour, f.colour2, 0.5f), 0.5f + 0.3f * close, 1.5f);
  for (int i = 0; i < 12; ++i) {
    const float ang = u * 2.5f + i * kPi / 6;
    L.Line(kCentre + Polar(ang, 33), kCentre + Polar(ang, 36), 1, Lighten(f.colour2, 0.4f), 0.6f);
  }
  for (int side = 0; side < 2; ++side) {
    const Rgb c = side == 0 ? f.colour : f.colour2;
    for (int k = 5; k >= 0; --k) {
      const float back = Clamp01(u - k * 0.04f), turn = back * 2.6f * kPi + side * kPi;
      const float r = 27 * (1 - Smooth(0, 0.8f, back));
      const float a = (1 - merge * 0.8f) * (k == 0 ? 1 : 0.45f * (1 - k / 6.0f));
      L.Glow(kCentre + Polar(turn, r), k == 0 ? 6 : 3.5f, c, a);
      if (k == 0) L.Lit(Circle(kCentre + Polar(turn, r), 2.5f), Lighten(c, 0.6f), a, 1.5f);
    }
  }
  for (int i = 0; i < 6; ++i)
    L.Sparkle(kCentre + Polar(rng.Range(0, 6.28f), rng.Range(8, 30)), 2.5f + 2 * close,
              Lighten(f.colour2, 0.3f), 0.5f * (0.4f + close));
  if (merge > 0) {
    L.Glow(kCentre, 6 + 12 * merge, {1, 1, 1}, 1.4f * merge);
    L.Lit(Star(kCentre, 8 + 24 * merge, 3 + 3 * merge, 4, u), Lighten(f.colour, 0.5f), merge, 3);
    L.Lit(Ring(kCentre, 10 + 22 * merge, 1.2f), Lighten(f.colour2, 0.5f), merge * (1 - 0.5f * merge), 2);
  }
}

// ---- the generator -------------------------------------------------------------------

using LightPainter = void (*)(Light&, const Frame&);
using SolidPainter = void (*)(Canvas&, const Frame&, float k);

const std::map<std::string, LightPainter>& LightPainters() {
  static const std::map<std::string, LightPainter> table = {
      {"punch", PaintPunch},
      {"strike", PaintStrike},
      {"slash_arc", PaintSlashArc},
      {"slash_cut", PaintSlashCut},
      {"slash_claw", PaintSlashClaw},
      {"hammer", PaintHammer},
      {"pound", PaintPound},
      {"explosion", PaintExplosion},
      {"concent", PaintConcent},
      {"rainbow_ring", PaintRainbowRing},
      {"recover", PaintRecover},
      {"healing", PaintHealing},
      {"heart", PaintHeart},
      {"starfall", PaintStarFall},
      {"star", PaintStar},
      {"mirror", PaintMirror},
      {"smoke_glow", PaintSmokeGlow},
      {"shock", PaintShock},
      {"roll", PaintRoll},
      {"stone", PaintStone},
      {"meteor", PaintMeteor},
      {"pot", PaintPot},
      {"light_pillar", PaintLightPillar},
      {"light_rays", PaintLightRays},
      {"icicle", PaintIcicle},
      {"avalanche", PaintAvalanche},
      {"tornado", PaintTornado},
      {"fire", PaintFire},
      {"fire_hit", PaintFireHit},
      {"sword", PaintSword},
      {"gun", PaintGun},
      {"sleep", PaintSleep},
      {"soul", PaintSoul},
      {"energy_ball", PaintEnergyBall},
      {"ball_burst", PaintBallBurst},
      {"plasma", PaintPlasma},
      {"petals", PaintPetals},
      {"rose", PaintRose},
      {"eye", PaintEye},
      {"magic_circle", PaintMagicCircle},
      {"glyphs", PaintGlyphs},
      {"beam", PaintBeam},
      {"earth_light", PaintEarthLight},
      {"stream", PaintStream},
      {"snow", PaintSnow},
      {"emission", PaintEmission},
      {"big_bang", PaintBigBang},
      {"fusion", PaintFusion},
  };
  return table;
}

const std::map<std::string, SolidPainter>& SolidPainters() {
  static const std::map<std::string, SolidPainter> table = {
      {"smoke_puff", PaintSmokePuff}, {"mist", PaintMist}, {"blood", PaintBlood}};
  return table;
}

// generator = effect_animation
//   painter = NAME, frames = N (1..30), size = 256, 128 or 64, blend = add | alpha | key,
//   weight = number
//   rows: prefix #colour [#colour2]   (frames are prefix00.bmp, prefix01.bmp, ...)
// `key` paints with an additive painter and leaves the unlit pixels on the key colour, for
// frames drawn with transparency over other pictures.
void GenerateEffectAnimation(const Recipe& r, BakeContext& ctx) {
  const std::string painter = r.Get("painter");
  const int frames = r.GetInt("frames"), size = r.GetInt("size");
  const std::string blend = r.Get("blend");
  const float weight = float(r.GetNumberOr("weight", 1));
  if (frames < 1 || frames > 30) throw BakeError("frames is 1 to 30");
  if (size != 64 && size != 128 && size != 256) throw BakeError("size is 64, 128 or 256");
  if (blend != "add" && blend != "alpha" && blend != "key") throw BakeError("blend is add, alpha or key");
  LightPainter light = nullptr;
  SolidPainter solid = nullptr;
  if (blend == "add" || blend == "key") {
    auto it = LightPainters().find(painter);
    if (it == LightPainters().end()) throw BakeError("no additive painter named " + painter);
    light = it->second;
  } else {
    auto it = SolidPainters().find(painter);
    if (it == SolidPainters().end()) throw BakeError("no alpha painter named " + painter);
    solid = it->second;
  }
  if (r.rows.empty()) throw BakeError("the recipe has no rows");
  for (const auto& row : r.rows) {
    if (row.fields.size() < 2 || row.fields.size() > 3)
      throw BakeError("line " + std::to_string(row.line) + ": a row is `prefix #colour [#colour2]`");
    Frame f;
    f.count = frames;
    f.weight = weight;
    f.colour = ParseColour(row.fields[1], "colour");
    f.colour2 = row.fields.size() > 2 ? ParseColour(row.fields[2], "colour2") : Lighten(f.colour, 0.7f);
    f.seed = HashString(row.fields[0]);
    for (int i = 0; i < frames; ++i) {
      f.index = i;
      f.t = (i + 0.5f) / frames;
      Image img;
      if (light) {
        Light L(size);
        light(L, f);
        img = L.ToImage();
        if (blend == "key")
          for (Rgba& p : img.px)
            if (std::max({p.r, p.g, p.b}) < 0.035f) p.a = 0;
      } else {
        Canvas cv(size, size);
        solid(cv, f, size / 128.0f);
        img = cv.img;
      }
      char num[8];
      std::snprintf(num, sizeof num, "%02d", i);
      ctx.Emit(row.fields[0] + num + ".bmp", EncodeBmp24(img));
    }
  }
}

}  // namespace

void RegisterEffectGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"effect_animation", GenerateEffectAnimation});
}
