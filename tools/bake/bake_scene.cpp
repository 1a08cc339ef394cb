// Helpers for painting whole places; see bake_scene.h.
#include "bake_scene.h"

#include <algorithm>
#include <cmath>

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// ---- painting helpers ----------------------------------------------------------------

// Fills a shape with a colour that depends on the pixel (gradients, textures), antialiased.
void Fill(Canvas& cv, const Shape& s, const std::function<Rgb(Vec2)>& colour, float alpha) {
  float x0, y0, x1, y1;
  s.Bounds(&x0, &y0, &x1, &y1);
  // Widened by a pixel so the soft edge is not cut off, then clipped to the canvas; a shape wholly
  // outside leaves the loops empty.
  int ix0 = std::max(0, int(x0) - 1), iy0 = std::max(0, int(y0) - 1);
  int ix1 = std::min(cv.img.w - 1, int(x1) + 1), iy1 = std::min(cv.img.h - 1, int(y1) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      // Coverage falls linearly over one pixel across the edge, measured at the pixel centre: a
      // distance of -0.25 gives 0.75, 0 gives 0.5, and 0.5 or more paints nothing.
      float cov = Clamp01(0.5f - s.Distance(p));
      if (cov > 0) cv.Blend(x, y, WithAlpha(colour(p), cov * alpha));
    }
}

// A vertical gradient between two rows of the canvas (clamped beyond them).
std::function<Rgb(Vec2)> VGrad(float y0, float y1, Rgb top, Rgb bottom) {
  // Captures by value, because the returned function outlives these arguments. With y0 = 100 and
  // y1 = 300, a point at y = 150 mixes at 0.25.
  return [=](Vec2 p) { return Mix(top, bottom, Clamp01((p.y - y0) / (y1 - y0))); };
}

Style Cel(Rgb fill, float outline) {
  Style s = Toon(fill, outline);
  s.shade = 0.22f, s.rim = 0.18f;
  return s;
}

void Clouds(Canvas& cv, Rng& rng, int count, float y0, float y1, Rgb light, Rgb shade, float scale) {
  for (int i = 0; i < count; ++i) {
    float cx = rng.Range(-40, cv.img.w + 40.0f), cy = rng.Range(y0, y1);
    // Clouds lower in the band are wider: the last factor is 0.6 at y0 and 1.2 at y1. The max
    // keeps a band of no height from dividing by zero.
    float w = rng.Range(60, 130) * scale * (0.6f + 0.6f * (cy - y0) / std::max(1.0f, y1 - y0));
    int puffs = 4 + int(rng.Next() % 4);
    // Two passes, so the shaded discs of a cloud all lie under its light ones; in a single pass
    // each puff's shade would cover its neighbour's light.
    for (int pass = 0; pass < 2; ++pass)
      for (int k = 0; k < puffs; ++k) {
        float t = puffs > 1 ? float(k) / (puffs - 1) : 0.5f;
        // Puffs swell toward the middle of the cloud, from 0.28 of w at both ends to 0.5 at t =
        // 0.5.
        float r = w * (0.28f + 0.22f * std::sin(t * float(M_PI)));
        Vec2 c{cx - w * 0.6f + t * w * 1.2f, cy - r * 0.35f};
        if (pass == 0) {
          cv.Draw(Circle(c + Vec2{0, r * 0.18f}, r), ::Flat(shade));
        } else {
          Style st = ::Flat(light);
          cv.Draw(Circle(c - Vec2{r * 0.06f, r * 0.05f}, r * 0.9f), st);
        }
      }
  }
}

void Stars(Image& img, Rng& rng, int count, float y0, float y1, float strength) {
  for (int i = 0; i < count; ++i) {
    Vec2 p{rng.Range(0, float(img.w)), rng.Range(y0, y1)};
    float s = rng.Range(0.8f, 2.2f);
    Rgb tint = Hsv(rng.Range(180, 260), rng.Range(0, 0.3f), 1.0f);
    Glow(img, p, s + 0.6f, tint, rng.Range(0.5f, 1.0f) * strength);
    if (rng.Uniform() < 0.08f) Glow(img, p, s * 5, tint, 0.2f * strength);
  }
}

// A row of buildings standing on baseY: flat fronts with windows; lit windows glow at night.
void Skyline(Canvas& cv, Rng& rng, float baseY, float minH, float maxH, Rgb body, Rgb window, float litChance,
             bool night, float minW, float maxW) {
  float x = rng.Range(-30, 0);
  // Starts left of the canvas so the first building may be cut by the edge. The step at the end is
  // w plus -4 to 6, so neighbours overlap or leave a small gap; minW has to stay above 4 for x to
  // keep advancing.
  while (x < cv.img.w) {
    float w = rng.Range(minW, maxW), h = rng.Range(minH, maxH);
    Rgb b = Scale(body, rng.Range(0.85f, 1.12f));
    Style st = Cel(b, night ? 0 : 1.2f);
    st.shade = 0, st.rim = 0;
    cv.Draw(Box({x + w / 2, baseY - h / 2}, w / 2, h / 2), st);
    if (rng.Uniform() < 0.25f) cv.Draw(Box({x + w / 2, baseY - h - 4}, w * 0.2f, 4), st);  // a roof box
    // Window spacing never drops below 6 pixels: a 30 pixel front gets 6, a 60 pixel one gets 10.
    float cell = std::max(6.0f, w / 6);
    for (float wy = baseY - h + 6; wy < baseY - 8; wy += cell * 0.9f)
      for (float wx = x + 4; wx < x + w - 6; wx += cell) {
        // Drawn for lit and dark windows alike, so changing litChance does not shift the random
        // sequence that places the later buildings.
        bool lit = rng.Uniform() < litChance;
        Rgb c = lit ? window : Mix(b, Hex(0x101828), 0.35f);
        if (lit && night) Glow(cv.img, {wx + cell * 0.3f, wy + cell * 0.25f}, cell * 0.9f, window, 0.25f);
        cv.Draw(Box({wx + cell * 0.3f, wy + cell * 0.25f}, cell * 0.28f, cell * 0.22f), ::Flat(c));
      }
    x += w + rng.Range(-4, 6);
  }
}

void Leaves(Canvas& cv, Rng& rng, Vec2 c, float radius, Rgb colour, int blobs, float outline) {
  for (int i = 0; i < blobs; ++i) {
    float a = rng.Range(0, 2 * float(M_PI)), d = rng.Range(0, radius * 0.7f);
    // Blob centres stay within 0.7 of radius and the blobs reach 0.55 further, so foliage can
    // extend to 1.25 times radius sideways and about 1.11 times vertically.
    Vec2 p = c + Vec2{std::cos(a) * d, std::sin(a) * d * 0.8f};
    Style st = Cel(Scale(colour, rng.Range(0.9f, 1.12f)), outline);
    cv.Draw(Circle(p, radius * rng.Range(0.35f, 0.55f)), st);
  }
}

// A soft darkening toward the corners: the stage looks lit at its middle.
void Vignette(Image& img, float strength) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float dx = (x - img.w * 0.5f) / (img.w * 0.5f), dy = (y - img.h * 0.5f) / (img.h * 0.5f);
      // The squared distance is 0 at the centre, 1 at the middle of an edge and 2 in a corner.
      // Nothing darkens below 0.35, and a corner reaches the clamp, so it is scaled by 1 -
      // strength. Alpha is left alone.
      float k = 1 - strength * Clamp01((dx * dx + dy * dy - 0.35f) * 0.7f);
      Rgba& p = img.at(x, y);
      p.r *= k, p.g *= k, p.b *= k;
    }
}

// An additive beam of light between two widths, for shafts through leaves, holes and glass.
void LightShaft(Image& img, Vec2 a, Vec2 b, float wa, float wb, Rgb colour, float strength) {
  Vec2 d = b - a;
  float len = Length(d);
  Vec2 n{-d.y / len, d.x / len};
  int x0 = int(std::max(0.0f, std::min(a.x, b.x) - std::max(wa, wb))),
      x1 = int(std::min(float(img.w - 1), std::max(a.x, b.x) + std::max(wa, wb)));
  int y0 = int(std::max(0.0f, std::min(a.y, b.y))), y1 = int(std::min(float(img.h - 1), std::max(a.y, b.y)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      Vec2 p = Vec2{x + 0.5f, y + 0.5f} - a;
      // t runs from 0 at a to 1 at b, and off is the distance from the axis. The half-width
      // follows t: wa = 10 and wb = 30 give 20 halfway.
      float t = Dot(p, d) / (len * len);
      if (t < 0 || t > 1) continue;
      float w = wa + (wb - wa) * t, off = std::fabs(Dot(p, n));
      if (off > w) continue;
      // Fades with the square toward the sides and linearly along the beam: halfway along and
      // halfway out gives 0.25 * 0.7 = 0.175 of strength.
      float k = (1 - off / w) * (1 - off / w) * (1 - t * 0.6f) * strength;
      Rgba& px = img.at(x, y);
      px.r = std::min(1.0f, px.r + colour.r * k), px.g = std::min(1.0f, px.g + colour.g * k),
      px.b = std::min(1.0f, px.b + colour.b * k);
    }
}

// A glossy floating sphere with a soft halo.
void Sphere(Canvas& cv, Vec2 c, float r, Rgb colour) {
  Glow(cv.img, c, r * 1.8f, colour, 0.3f);
  Style st = Toon(colour, 0);
  st.gloss = 0.7f, st.shade = 0.45f, st.rim = 0.3f;
  cv.Draw(Circle(c, r), st);
}

// A floating island of rock with a flat grassy top; returns the middle of its top.
Vec2 Island(Canvas& cv, Vec2 c, float w, Rgb grass, Rgb rock) {
  std::vector<Vec2> under;
  under.push_back({c.x - w, c.y});
  // The two curves meet at the lowest point, 1.1 w below c, and carry the outline from the left
  // rim to the right one.
  AppendQuad(under, {c.x - w, c.y}, {c.x - w * 0.5f, c.y + w * 0.9f}, {c.x + w * 0.05f, c.y + w * 1.1f}, 10);
  AppendQuad(under, {c.x + w * 0.05f, c.y + w * 1.1f}, {c.x + w * 0.6f, c.y + w * 0.8f}, {c.x + w, c.y}, 10);
  cv.Draw(Polygon(under), Cel(rock, 1.5f));
  for (int i = 0; i < 3; ++i)
    cv.Draw(Polyline({{c.x - w * (0.5f - 0.4f * i), c.y + w * 0.15f},
                      {c.x - w * (0.4f - 0.35f * i), c.y + w * (0.5f + 0.1f * i)}},
                     1.2f),
            Flat(Scale(rock, 0.7f)));
  // Drawn after the rock so the grass covers its straight upper edge.
  cv.Draw(Ellipse(c, w * 1.02f, w * 0.16f), Cel(grass, 1.5f));
  return {c.x, c.y - w * 0.08f};
}

// Bands of aurora across a dark sky: additive curtains waving along x.
void Aurora(Image& img, float y0, float height, Rgb a, Rgb b, float strength, float phase) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float centre = y0 + 30 * std::sin(x * 0.012f + phase) + 14 * std::sin(x * 0.031f + phase * 2);
      float d = (y - centre) / height;
      // Skips pixels where the falloff has all but vanished: at d = -1.5 it is exp(-4.5), about
      // 0.011.
      if (d < -1.5f || d > 3) continue;
      float k = std::exp(-d * d * 2) * (0.6f + 0.4f * std::sin(x * 0.08f + phase * 3)) * strength;
      Rgb c = Mix(a, b, Clamp01(0.5f + 0.5f * std::sin(x * 0.006f + phase)));
      Rgba& p = img.at(x, y);
      p.r = std::min(1.0f, p.r + c.r * k), p.g = std::min(1.0f, p.g + c.g * k),
      p.b = std::min(1.0f, p.b + c.b * k);
    }
}

void Cracks(Canvas& cv, Rng& rng, int count, float y0, float y1, int segments, float step, Rgb line) {
  for (int i = 0; i < count; ++i) {
    std::vector<Vec2> crack;
    Vec2 p{rng.Range(0, float(cv.img.w)), rng.Range(y0, y1)};
    // The assignment inside push_back moves p along, so each point starts from the one before and
    // the crack always runs right. segments must be at least 1, since the glow below reads
    // crack[segments / 2].
    for (int k = 0; k < segments; ++k)
      crack.push_back(p = p + Vec2{rng.Range(step * 0.4f, step), rng.Range(-8, 8)});
    Glow(cv.img, crack[segments / 2], step * 1.2f, FromHex(0xB86AF0), 0.35f);
    cv.Draw(Polyline(crack, 1.5f), Flat(line));
  }
}
