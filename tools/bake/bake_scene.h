// Helpers for painting whole places (battle stages, conversation backgrounds, maps): shapes
// filled with gradients, a pinhole view for rooms and streets in perspective, skies with
// clouds and stars, skylines, foliage, and a darkening toward the corners.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "bake_paint.h"

float Clamp01(float v);
inline Rgb Hex(uint32_t v) {
  return FromHex(v);
}

// Fills a shape with a colour that depends on the pixel (gradients, textures), antialiased.
void Fill(Canvas& cv, const Shape& s, const std::function<Rgb(Vec2)>& colour, float alpha = 1.0f);
// A vertical gradient between two rows of the canvas (clamped beyond them).
std::function<Rgb(Vec2)> VGrad(float y0, float y1, Rgb top, Rgb bottom);
// The outlined, lightly shaded style of the scenery.
Style Cel(Rgb fill, float outline = 1.5f);

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// A pinhole view: the eye at the origin looking along +z, y up; screen y grows downward.
struct View {
  float cx, cy, f;
  Vec2 P(Vec3 p) const {
    float z = std::max(p.z, 0.05f);
    return {cx + p.x * f / z, cy - p.y * f / z};
  }
  Shape Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) const { return Polygon({P(a), P(b), P(c), P(d)}); }
  // A rectangle on a wall facing the eye (constant z).
  Shape Front(float x0, float y0, float x1, float y1, float z) const {
    return Quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
  }
  // A rectangle on a side wall (constant x), from depth z0 to z1 and height y0 to y1.
  Shape Side(float x, float z0, float z1, float y0, float y1) const {
    return Quad({x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0});
  }
  // A rectangle on a floor or ceiling (constant y).
  Shape Flat(float y, float x0, float x1, float z0, float z1) const {
    return Quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
  }
};

void Clouds(Canvas& cv, Rng& rng, int count, float y0, float y1, Rgb light, Rgb shade, float scale = 1.0f);
void Stars(Image& img, Rng& rng, int count, float y0, float y1, float strength = 1.0f);
// A row of buildings standing on baseY: flat fronts with windows; lit windows glow at night.
void Skyline(Canvas& cv, Rng& rng, float baseY, float minH, float maxH, Rgb body, Rgb window, float litChance,
             bool night, float minW = 30, float maxW = 80);
void Leaves(Canvas& cv, Rng& rng, Vec2 c, float radius, Rgb colour, int blobs, float outline = 1.5f);
// A soft darkening toward the corners: the place looks lit at its middle.
void Vignette(Image& img, float strength);

// An additive beam of light between two widths, for shafts through leaves, holes and glass.
void LightShaft(Image& img, Vec2 a, Vec2 b, float wa, float wb, Rgb colour, float strength);
// A glossy floating sphere with a soft halo.
void Sphere(Canvas& cv, Vec2 c, float r, Rgb colour);
// A floating island of rock with a flat grassy top of half-width w; returns the middle of its top.
Vec2 Island(Canvas& cv, Vec2 c, float w, Rgb grass, Rgb rock);
// Jagged cracks of violet light where worlds meet: count cracks starting between rows y0 and
// y1, each of `segments` steps of up to `step` pixels to the right, drawn in `line`.
void Cracks(Canvas& cv, Rng& rng, int count, float y0, float y1, int segments, float step, Rgb line);
// Bands of aurora across a dark sky: additive curtains waving along x.
void Aurora(Image& img, float y0, float height, Rgb a, Rgb b, float strength, float phase);

// The places of the battle stages, by the name their recipe uses; each paints a 640x480 canvas.
using PlacePainter = void (*)(Canvas&, Rng&);
const std::map<std::string, PlacePainter>& StagePlaces();
