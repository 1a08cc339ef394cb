// A small vector painter for the generated art: shapes given by signed distance, filled with
// cel shading (a lit rim and a shadow crescent), outlined, antialiased, composited in order.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "bake_image.h"

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
  return {a.x * s, a.y * s};
}
inline float Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
inline float Length(Vec2 a) {
  return std::sqrt(a.x * a.x + a.y * a.y);
}
inline Vec2 Rotate(Vec2 a, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * t;
}

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb Hsv(float hueDegrees, float saturation, float value);
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb c, float s);         // darker below 1, lighter above (clamped)
Rgb Lighten(Rgb c, float amount);  // toward white
Rgb FromHex(uint32_t rgb);         // 0xRRGGBB
inline Rgba WithAlpha(Rgb c, float a) {
  return {c.r, c.g, c.b, a};
}

// One shape. Points are in canvas pixels; the shape may be rotated about `pivot`.
struct Shape {
  enum Kind { CIRCLE, ELLIPSE, BOX, CAPSULE, POLYGON, RING, SEGMENTS } kind = CIRCLE;
  Vec2 c;                 // centre (CIRCLE, ELLIPSE, BOX, RING)
  Vec2 r;                 // radius (CIRCLE uses r.x), half size (BOX), radii (ELLIPSE)
  float round = 0;        // BOX corner radius; CAPSULE and SEGMENTS radius; RING thickness
  std::vector<Vec2> pts;  // POLYGON corners; CAPSULE ends; SEGMENTS a polyline
  float angle = 0;        // rotation in radians about pivot
  Vec2 pivot;
  // Subtracted shape (a bite out of this one), optional.
  const Shape* cut = nullptr;

  float Distance(Vec2 p) const;  // negative inside
  void Bounds(float* x0, float* y0, float* x1, float* y1) const;
};

Shape Circle(Vec2 c, float r);
Shape Ellipse(Vec2 c, float rx, float ry, float angle = 0);
Shape Box(Vec2 c, float hw, float hh, float round = 0, float angle = 0);
Shape Capsule(Vec2 a, Vec2 b, float r);
Shape Polygon(std::vector<Vec2> pts);
Shape Ring(Vec2 c, float r, float thickness);
Shape Polyline(std::vector<Vec2> pts, float r);  // a stroke of round ends and joints
// Regular star with n points.
Shape Star(Vec2 c, float outer, float inner, int points, float angle = 0);
// Quadratic Bezier sampled into points (for building polygons).
void AppendQuad(std::vector<Vec2>& pts, Vec2 a, Vec2 ctrl, Vec2 b, int steps = 8);
Shape Rotated(Shape s, float angle, Vec2 pivot);

struct Style {
  Rgb fill;
  float outline = 2.0f;    // outline width in pixels, 0 none
  Rgb line;                // outline colour
  bool autoLine = true;    // outline = a dark shade of the fill
  float shade = 0.35f;     // strength of the shadow crescent, 0 none
  float shadeOffset = -1;  // how far the crescent reaches (pixels); -1: from the shape's size
  float rim = 0.25f;       // strength of the lit rim, 0 none
  float alpha = 1.0f;
  float gloss = 0;  // a soft highlight spot toward the light, 0 none
};

Style Flat(Rgb fill, float outline = 0);
Style Toon(Rgb fill, float outline = 2.0f);

// The canvas: an RGBA image plus a light direction shared by every shape drawn on it.
struct Canvas {
  Image img;
  Vec2 light{-0.6f, -0.8f};  // toward the light (up and left)
  explicit Canvas(int w, int h, Rgba fill = {}) : img(w, h, fill) {}

  void Draw(const Shape& s, const Style& st);
  void Blend(int x, int y, Rgba c);             // source-over
  void Add(int x, int y, Rgb c, float amount);  // additive glow
  // Composites another image (straight alpha) with its top-left at (x, y).
  void Paste(const Image& src, int x, int y, float alpha = 1.0f);
};

// Vertical gradient over the whole canvas (or a rectangle).
void FillGradient(Image& img, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom);
// A soft round glow added onto the image.
void Glow(Image& img, Vec2 c, float radius, Rgb colour, float strength);
// Scales an image by a box filter (down) or bilinear (up) to w x h.
Image Resample(const Image& src, int w, int h);
// Multiplies the alpha of every pixel by a coverage shape (for rounded card corners).
void MaskWith(Image& img, const Shape& s);
// Deterministic pseudo-random numbers for texture and scatter (never the C library's).
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint32_t Next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return uint32_t((s * 0x2545F4914F6CDD1Dull) >> 32);
  }
  float Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); }  // 0..1
  float Range(float a, float b) { return a + (b - a) * Uniform(); }
};

// Composites src onto dst rotated by angle about pivot (a point of both images) and moved by
// shift, sampling bilinearly.
void PasteTransformed(Canvas& dst, const Image& src, Vec2 pivot, float angle, Vec2 shift, float scale = 1.0f);
