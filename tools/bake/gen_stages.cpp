// Stage backgrounds of the battle: one painted place per row ("output place"). Places are
// built from a few parts (sky, clouds, stars, skylines, rooms and streets in perspective)
// and painted in the flat, outlined style of the cards, bright enough to read behind the
// half-dark veil the battle lays over them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "bake_generators.h"
#include "bake_noise.h"
#include "bake_paint.h"
#include "bake_scene.h"

namespace {

// ---- places --------------------------------------------------------------------------

void PaintEarth(Canvas& cv, Rng& rng) {
  // Painting is back to front with no depth test: whatever is drawn later covers what is already
  // there. That holds for all the painters here, so the order of their statements is part of the
  // picture.
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x03051A), Hex(0x101A48));
  Stars(img, rng, 420, 0, float(img.h));
  Glow(img, {110, 90}, 160, Hex(0x5A3C9A), 0.35f);
  Glow(img, {520, 140}, 120, Hex(0x2C6C9A), 0.3f);
  // The planet: a great sphere below the horizon, lit from the upper left, with seas,
  // continents, cloud bands and a blue rim of air.
  const Vec2 c{250, 860};
  // The centre lies below the 480-line canvas, so only the cap shows. Its top is at 860 - 640 =
  // 220, which is why the pixel loop can start at row 200.
  const float R = 640;
  Vec2 L{-0.55f, -0.75f};
  for (int y = 200; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      // Puts the disc on a unit scale. z is then the height of the sphere's surface towards the
      // viewer, and skipping rr of 1 or more keeps its square root real.
      Vec2 q = (p - c) * (1.0f / R);
      float rr = Dot(q, q);
      if (rr >= 1.0f) continue;
      float z = std::sqrt(1 - rr);
      float lit = Clamp01(-(q.x * L.x + q.y * L.y) * 0.8f + z * 0.7f);
      // Longitude and latitude on the ball, brought to the 0..1 range. Sampling the noise by these
      // instead of by pixel squeezes the continents together near the rim, which makes the disc
      // look round.
      float lon = std::atan2(q.x, z) / float(M_PI) + 0.5f,
            lat = std::asin(std::clamp(q.y, -1.0f, 1.0f)) / float(M_PI) + 0.5f;
      float land = Fbm(lon, lat, 6, 4, 11, 5), cloud = Fbm(lon * 1.7f, lat * 1.3f, 10, 6, 23, 4);
      Rgb sea = Mix(Hex(0x1A4EA8), Hex(0x4A9CF0), Clamp01(lit * 1.2f));
      Rgb col = sea;
      if (land > 0.55f) {
        // Ground is green just above the coast and turns sandy further in: at a land value of 0.70
        // the mix is (0.70 - 0.62) * 6 = 0.48, and from about 0.79 it is all sand.
        Rgb ground = Mix(Hex(0x4CA848), Hex(0xD0B070), Clamp01((land - 0.62f) * 6));
        col = Mix(Scale(ground, 0.5f), ground, Clamp01(lit * 1.3f));
      }
      // Cloud cover starts at a noise value of 0.55 and is full at 0.8; even then 15% of the
      // surface shows through.
      float cl = Clamp01((cloud - 0.55f) * 4);
      col = Mix(col, Mix(Hex(0x8A9AB8), Hex(0xFFFFFF), lit), cl * 0.85f);
      col = Scale(col, 0.5f + 0.8f * lit);
      // The blue of the air sets in over the outer tenth of the radius and reaches 60% at the
      // edge.
      float edge = Clamp01((std::sqrt(rr) - 0.9f) * 10);
      col = Mix(col, Hex(0x7FC8FF), edge * 0.6f);
      // Distance to the edge in pixels plus a half, used as coverage. It drops from 1 to 0.5 over
      // the last half pixel, which smooths the outline.
      float cov = Clamp01((1 - std::sqrt(rr)) * R + 0.5f);
      cv.Blend(x, y, WithAlpha(col, cov));
    }
  // The air: a thin bright ring and a haze just outside the planet's edge.
  for (int y = 150; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float d = Length(Vec2{x + 0.5f, y + 0.5f} - c) - R;
      if (d < 0 || d > 40) continue;
      // Falls to about a third every 9 pixels. At the 40-pixel cutoff little more than 1% is left,
      // so the haze ends without a visible step.
      float k = std::exp(-d / 9);
      cv.Add(x, y, Hex(0x6FB8FF), 0.55f * k);
    }
  // A small moon high on the right and the sun's glare at the planet's lit edge.
  Style moon = Cel(Hex(0xD8D4C8), 0);
  moon.shade = 0.45f;
  cv.Draw(Circle({540, 82}, 26), moon);
  // "::Flat" names the plain colour style. View has a method of the same name, used below as
  // v.Flat, which makes a horizontal surface instead.
  for (Vec2 cr : {Vec2{532, 74}, Vec2{548, 92}, Vec2{536, 95}}) cv.Draw(Circle(cr, 4), ::Flat(Hex(0xB8B2A6)));
  Glow(img, {40, 268}, 150, Hex(0xFFF2C8), 0.7f);
  Glow(img, {40, 268}, 40, Hex(0xFFFFFF), 1.0f);
}

void PaintRooftop(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 300, Hex(0x3B8FE0), Hex(0xBDE4FF));
  Clouds(cv, rng, 7, 40, 220, Hex(0xFFFFFF), Hex(0xC9DCF0));
  Skyline(cv, rng, 300, 20, 90, Hex(0x9BB4CC), Hex(0xE0F0FF), 0.2f, false, 24, 60);
  // Concrete floor with expansion joints, drawn in perspective.
  View v{320, 250, 420};
  Fill(cv, Box({320, 390}, 320, 90), VGrad(300, 480, Hex(0xA8A49C), Hex(0xCFC9BE)));
  for (int i = -8; i <= 8; ++i)
    cv.Draw(Polyline({v.P({i * 2.0f, -1.6f, 3.2f}), v.P({i * 2.0f, -1.6f, 0.6f})}, 0.6f),
            ::Flat(Hex(0x8E8A82)));
  for (float z : {3.6f, 2.6f, 1.9f, 1.4f, 1.0f})
    cv.Draw(Polyline({v.P({-20, -1.6f, z}), v.P({20, -1.6f, z})}, 0.6f), ::Flat(Hex(0x8E8A82)));
  // The stairwell hut on the left and the water tank on the right.
  Style wall = Cel(Hex(0xE6E0D2));
  // Boxes are given by centre and half size, so the hut spans y 180 to 320. Its door, centred at
  // 282 with half height 38, ends on the same 320.
  cv.Draw(Box({70, 250}, 80, 70), wall);
  cv.Draw(Box({70, 176}, 88, 8), Cel(Hex(0x9A968C)));
  cv.Draw(Box({92, 282}, 24, 38, 2), Cel(Hex(0x6C8AA8)));
  cv.Draw(Circle({108, 284}, 2.5f), ::Flat(Hex(0xF0E0A0)));
  Style steel = Cel(Hex(0x7A8A98));
  for (float x : {520.0f, 596.0f}) cv.Draw(Box({x, 262}, 4, 40), steel);
  // The platform spans y 220 to 232 and the tank ends at 222. Drawing the tank second makes it
  // stand on the platform instead of being cut by it.
  cv.Draw(Box({558, 226}, 56, 6), steel);
  Style tank = Cel(Hex(0xEDEAE2));
  tank.gloss = 0.3f;
  cv.Draw(Box({558, 178}, 52, 44, 16), tank);
  cv.Draw(Box({558, 150}, 52, 3), ::Flat(Hex(0x9CB8CC)));
  // The fence: posts, a top rail and a diamond mesh in front of the city.
  const float top = 230, bottom = 336;
  Style mesh = ::Flat(Hex(0x5E7A6A));
  mesh.alpha = 0.7f;
  // Every wire leans 53 pixels over the fence's height, so the loop starts and ends 100 pixels
  // outside the picture to fill the corners. Two wires per step of 14 cross into diamonds 14 wide
  // and 28 tall.
  for (float x = -100; x < img.w + 100; x += 14) {
    cv.Draw(Capsule({x, top}, {x + 53, bottom}, 0.6f), mesh);
    cv.Draw(Capsule({x, top}, {x - 53, bottom}, 0.6f), mesh);
  }
  Style post = Cel(Hex(0x4E7A5E));
  // The posts reach 12 pixels above the top rail and 4 below the bottom one, and the rails are
  // drawn over them.
  for (float x = 20; x < img.w; x += 120)
    cv.Draw(Box({x, (top + bottom) / 2 - 4}, 4, (bottom - top) / 2 + 8), post);
  cv.Draw(Box({320, top}, 330, 4), post);
  cv.Draw(Box({320, bottom}, 330, 3), post);
  Fill(
      cv, Box({320, 344}, 320, 6), [](Vec2) { return Hex(0x8E8A82); }, 0.6f);
}

void PaintGym(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  // The numbers are the screen position of the vanishing point and the focal length. A point lands
  // at x = 320 + X * 360 / z and y = 230 - Y * 360 / z, so world y points up while screen y points
  // down.
  View v{320, 230, 360};
  // The hall as a box around the eye: half width, floor and ceiling heights, nearest and farthest
  // depth. At the near depth the floor projects to y 950, far outside the picture, so the open
  // front is not seen.
  const float X = 6, Yf = -1.6f, Yc = 4.2f, Z0 = 0.8f, Z1 = 9;
  // Walls and ceiling.
  Fill(cv, v.Side(-X, Z0, Z1, Yf, Yc), VGrad(0, 480, Hex(0xE9E1CC), Hex(0xC8B89A)));
  Fill(cv, v.Side(X, Z0, Z1, Yf, Yc), VGrad(0, 480, Hex(0xE9E1CC), Hex(0xC8B89A)));
  Fill(cv, v.Flat(Yc, -X, X, Z0, Z1), VGrad(0, 200, Hex(0x8A8070), Hex(0xB8AE98)));
  Fill(cv, v.Front(-X, Yf, X, Yc, Z1), VGrad(0, 300, Hex(0xE2D8C0), Hex(0xD2C4A6)));
  // High windows along both side walls, and wooden wainscot below.
  for (float z = 1.4f; z < Z1 - 0.5f; z += 1.2f)
    for (float s : {-1.0f, 1.0f}) {
      // Each window fills 0.8 of a 1.2 step and leaves 0.4 of wall. The bar drawn next sits at
      // 2.95, midway between sill and top.
      Shape w = v.Side(s * X, z, z + 0.8f, 2.3f, 3.6f);
      Fill(cv, w, VGrad(0, 200, Hex(0xBFE6FF), Hex(0x7DBBE8)));
      cv.Draw(Polyline({v.P({s * X, 2.95f, z}), v.P({s * X, 2.95f, z + 0.8f})}, 0.8f), ::Flat(Hex(0x7A6A50)));
    }
  for (float s : {-1.0f, 1.0f})
    Fill(cv, v.Side(s * X, Z0, Z1, Yf, -0.4f), VGrad(200, 480, Hex(0xB07A44), Hex(0x8A5A30)));
  // The stage at the back: its front, red curtains and a dark opening.
  Fill(cv, v.Front(-4, Yf, 4, -0.6f, Z1 - 0.01f), [](Vec2) { return Hex(0x9A6A3A); });
  Fill(cv, v.Front(-3.6f, -0.6f, 3.6f, 3.0f, Z1 - 0.01f), [](Vec2) { return Hex(0x3A2420); });
  for (float s : {-1.0f, 1.0f}) {
    // The curtains cover 1.6 to 3.8 on either side, leaving a dark gap 3.2 wide in the middle.
    // Front is given its left edge first, hence the separate choices for the two signs.
    Shape cur = v.Front(s > 0 ? 1.6f : -3.8f, -0.6f, s > 0 ? 3.8f : -1.6f, 3.1f, Z1 - 0.02f);
    // The sine runs over screen x, making a fold about every 7 pixels.
    Fill(cv, cur, [&](Vec2 p) { return Scale(Hex(0xC8283A), 0.8f + 0.25f * std::sin(p.x * 0.9f)); });
  }
  Fill(cv, v.Front(-4, 2.7f, 4, 3.3f, Z1 - 0.03f),
       [](Vec2 p) { return Scale(Hex(0xB0203A), 0.85f + 0.2f * std::sin(p.x * 0.5f)); });
  // The floor: varnished planks running into the distance, with the court's lines.
  Fill(cv, v.Flat(Yf, -X, X, Z0, Z1), [&](Vec2 p) {
    // Undoes the projection to find which floor point a pixel shows. For the pixel (410, 374), z =
    // 360 * 1.6 / 144 = 4 and x = 90 * 4 / 360 = 1. The lower limit of 1 prevents a division by
    // zero at the horizon.
    float z = v.f * -Yf / std::max(1.0f, p.y - v.cy), x = (p.x - v.cx) * z / v.f;
    // Planks are 1/3.2, about 0.31, wide. The sine of the plank's number gives each a fixed shade
    // between 0.82 and 1.02 without touching rng.
    float plank = std::floor(x * 3.2f);
    float tone = 0.92f + 0.1f * std::sin(plank * 12.9898f);
    Rgb c = Scale(Mix(Hex(0xE0A868), Hex(0xC88A4A), Clamp01(1.2f - z / 8)), tone);
    // The tolerance grows with z just as perspective shrinks the floor, so the seams keep the same
    // width on screen near and far.
    if (std::fabs(x * 3.2f - std::round(x * 3.2f)) < 0.04f * z) c = Scale(c, 0.85f);
    return c;
  });
  Glow(img, {320, 360}, 260, Hex(0xFFF0D0), 0.18f);
  Style line = ::Flat(Hex(0xF4F0E6));
  // Projects the points and joins them on screen. Straight court lines need only their ends,
  // because perspective keeps them straight; the circle is passed as many short pieces.
  auto floorLine = [&](std::vector<Vec3> pts) {
    std::vector<Vec2> s;
    for (auto& p : pts) s.push_back(v.P(p));
    cv.Draw(Polyline(s, 1.2f), line);
  };
  floorLine({{-4.5f, Yf, 1.6f}, {-4.5f, Yf, 8.2f}, {4.5f, Yf, 8.2f}, {4.5f, Yf, 1.6f}});
  floorLine({{-4.5f, Yf, 4.2f}, {4.5f, Yf, 4.2f}});
  std::vector<Vec3> circle;
  // Steps of 9 degrees. Counting to 40 inclusive repeats the first point, which closes the ring.
  for (int i = 0; i <= 40; ++i)
    circle.push_back(
        {std::cos(i * float(M_PI) / 20) * 1.4f, Yf, 4.2f + std::sin(i * float(M_PI) / 20) * 1.4f});
  floorLine(circle);
  // A basketball goal on the left wall.
  Vec2 board = v.P({-X + 0.05f, 2.0f, 4.6f});
  Shape bb = v.Side(-X + 0.05f, 4.1f, 5.1f, 1.6f, 2.4f);
  cv.Draw(bb, Cel(Hex(0xF8F8F0)));
  // The hoop is placed by pixel offsets from the projected board, so it follows the board if that
  // moves but does not rescale with depth.
  cv.Draw(Ellipse(board + Vec2{18, 22}, 14, 4), ::Flat(Hex(0xE0622A), 0));
  cv.Draw(Ring(board + Vec2{18, 22}, 12, 3), ::Flat(Hex(0xE0622A)));
  (void)rng;
  // Ceiling trusses.
  for (float z = 1.5f; z < Z1; z += 1.5f)
    cv.Draw(Polyline({v.P({-X, Yc, z}), v.P({0, Yc - 0.5f, z}), v.P({X, Yc, z})}, 1.6f),
            ::Flat(Hex(0x5A5448)));
}

void PaintSchoolRoad(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 232, 380};
  FillGradient(img, 0, 0, img.w, 240, Hex(0x4C9BE6), Hex(0xCDEBFF));
  Clouds(cv, rng, 6, 30, 150, Hex(0xFFFFFF), Hex(0xCFE0F2));
  // Distant hills and houses at the end of the road.
  cv.Draw(Ellipse({120, 246}, 220, 40), ::Flat(Hex(0x8FBF8A)));
  cv.Draw(Ellipse({520, 250}, 240, 34), ::Flat(Hex(0x7FB27E)));
  const float Y = -1.5f;
  // Houses behind the block walls on both sides.
  for (int i = 0; i < 7; ++i)
    for (float s : {-1.0f, 1.0f}) {
      // Each house is 1.7 deep in a step of 2.2, leaving gaps of 0.5. Heights alternate between
      // 2.2 and 2.7.
      float z0 = 2.6f + i * 2.2f, z1 = z0 + 1.7f, x = s * 4.2f, h = 2.2f + (i % 2) * 0.5f;
      // The hue comes from the house number and side, not from rng, so the street has the same
      // colours in every output. The first pair has hues 30 on the left and 30 + 80 = 110 on the
      // right.
      Rgb wallC = Hsv(float(30 + 40 * ((i * 3 + int(s + 1)) % 5)), 0.18f, 0.95f);
      Fill(cv, v.Side(x, z0, z1, Y, Y + h), [&](Vec2) { return wallC; });
      Rgb roof = Hsv(float(200 + 70 * ((i + int(s + 1)) % 3)), 0.45f, 0.6f);
      // A gable toward the road under a roof edge that overhangs it.
      cv.Draw(Polygon({v.P({x, Y + h, z0}), v.P({x, Y + h + 1.0f, (z0 + z1) / 2}), v.P({x, Y + h, z1})}),
              Cel(wallC, 1.0f));
      // The roof is a thick line that runs 0.25 past both ends of the gable. Its width is divided
      // by depth by hand, since Polyline takes pixels: about 6 for the nearest house.
      cv.Draw(Polyline({v.P({x, Y + h - 0.1f, z0 - 0.25f}), v.P({x, Y + h + 1.05f, (z0 + z1) / 2}),
                        v.P({x, Y + h - 0.1f, z1 + 0.25f})},
                       16.0f / z0),
              Cel(roof, 1.0f));
      cv.Draw(v.Side(x - s * 0.01f, z0 + 0.4f, z0 + 1.0f, Y + 1.0f, Y + 1.7f), Cel(Hex(0xBFE4FF), 1.0f));
    }
  // The road, its white edge lines and the footway between road and wall.
  Fill(cv, v.Flat(Y, -2.6f, 2.6f, 0.6f, 30), VGrad(232, 480, Hex(0x7C8088), Hex(0x5E626A)));
  Fill(cv, v.Flat(Y, -3.4f, -2.6f, 0.6f, 30), [](Vec2) { return Hex(0xB8AE9E); });
  Fill(cv, v.Flat(Y, 2.6f, 3.4f, 0.6f, 30), [](Vec2) { return Hex(0xB8AE9E); });
  for (float s : {-1.0f, 1.0f}) {
    // The half widths are added around the signed centre, so the smaller x comes first on both
    // sides of the road.
    cv.Draw(v.Flat(Y + 0.001f, s * 2.45f - 0.05f, s * 2.45f + 0.05f, 0.6f, 30), ::Flat(Hex(0xF2F2EA)));
    // Grey block walls along the footway.
    Fill(cv, v.Side(s * 3.4f, 0.6f, 30, Y, Y + 0.9f), [&](Vec2 p) {
      float k = 0.92f + 0.08f * std::sin(p.y * 0.8f);
      return Scale(Hex(0xB5B2AA), k);
    });
    // The capping straddles the wall's top edge at 0.9, from 0.85 to 0.95, and hides the joint.
    cv.Draw(v.Side(s * 3.4f, 0.6f, 30, Y + 0.85f, Y + 0.95f), ::Flat(Hex(0x8A867E)));
  }
  // Cherry trees in bloom leaning over the walls.
  for (float z : {2.2f, 4.6f, 8.0f})
    for (float s : {-1.0f, 1.0f}) {
      // The trunks start at the height of the wall top and stand 0.4 behind it, so no part hidden
      // by the wall has to be drawn.
      Vec2 base = v.P({s * 3.8f, Y + 0.9f, z}), top = v.P({s * 3.8f, Y + 2.6f, z});
      // Perspective scale for sizes given in pixels. The focal length is 380, so this comes to 1 /
      // z, and a crown of 230 shrinks to about 105 at depth 2.2.
      float k = v.f / z / 380;
      cv.Draw(Capsule(base, top, 12 * k + 1), Cel(Hex(0x6A4A3A)));
      Leaves(cv, rng, top, 230 * k, Hex(0xF6B8CC), 14, 1.0f);
    }
  // Utility poles and their wires.
  std::vector<Vec2> tops;
  for (float z : {1.8f, 4.0f, 7.5f, 14.0f}) {
    Vec2 b = v.P({3.0f, Y, z}), t = v.P({3.0f, Y + 5.0f, z});
    float k = v.f / z / 380;
    cv.Draw(Capsule(b, t, 6 * k + 0.6f), Cel(Hex(0x8C8A86), 1.0f));
    cv.Draw(Capsule(t + Vec2{-22 * k, 8 * k}, t + Vec2{22 * k, 8 * k}, 2 * k + 0.5f), ::Flat(Hex(0x4A4846)));
    // Wires hang from the middle of the crossarm, which is drawn the same 8 * k below the pole
    // top.
    tops.push_back(t + Vec2{0, 8 * k});
  }
  // Comparing i + 1 with the size, instead of i with size - 1, stays right for an empty list,
  // where the unsigned subtraction would wrap round.
  for (size_t i = 0; i + 1 < tops.size(); ++i) {
    std::vector<Vec2> wire;
    for (int j = 0; j <= 12; ++j) {
      float t = j / 12.0f;
      // The sine is zero at both ends, so a wire meets its poles exactly. The sag at mid-span is
      // 14 pixels for the nearest wire, then 7, then under 5.
      wire.push_back(Lerp(tops[i], tops[i + 1], t) +
                     Vec2{0, 14 * std::sin(t * float(M_PI)) * (1.0f / (i + 1))});
    }
    cv.Draw(Polyline(wire, 0.7f), ::Flat(Hex(0x3A3836)));
  }
  // Fallen petals on the road.
  for (int i = 0; i < 120; ++i) {
    // Braces evaluate their parts from left to right, so x is drawn before y and a given seed puts
    // the petals in the same places.
    Vec2 p{rng.Range(0, 640), rng.Range(300, 480)};
    cv.Draw(Ellipse(p, 2.5f, 1.5f, rng.Range(0, 3)), ::Flat(Hex(0xFAD0DC)));
  }
}

void PaintEveningSky(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 200, Hex(0x3A2A6E), Hex(0xC8588A));
  // Starts with the colour the upper gradient ends on, so the two meet at row 200 without a line.
  FillGradient(img, 0, 200, img.w, 400, Hex(0xC8588A), Hex(0xFFB04A));
  Stars(img, rng, 40, 0, 90, 0.5f);
  Glow(img, {420, 360}, 320, Hex(0xFFD27A), 0.55f);
  Style sun = ::Flat(Hex(0xFFF0B0));
  cv.Draw(Circle({420, 360}, 46), sun);
  Glow(img, {420, 360}, 90, Hex(0xFFFFFF), 0.45f);
  // Long clouds lit from below by the low sun.
  for (int i = 0; i < 9; ++i) {
    float y = rng.Range(110, 330), x = rng.Range(-60, 700), w = rng.Range(90, 220);
    float h = rng.Range(6, 14);
    // The corner radius equals the half height, giving round ends. Clouds lower in the sky take
    // more of the warm colour: y / 330 runs from a third at the top to 1.
    cv.Draw(Box({x, y}, w, h, h), ::Flat(Mix(Hex(0x8A3A78), Hex(0xC86A8A), y / 330)));
    // A flatter strip whose lower edge coincides with the cloud's, at y + h, so just the underside
    // glows.
    cv.Draw(Box({x + 6, y + h * 0.55f}, w * 0.9f, h * 0.45f, h * 0.45f), ::Flat(Hex(0xFFC88A)));
  }
  // The town in silhouette on the horizon, a few windows already lit, and a power line.
  Skyline(cv, rng, 420, 20, 80, Hex(0x3A2240), Hex(0xFFD88A), 0.12f, true, 30, 70);
  // Covers everything from row 418 down, closing the ground under the skyline's base at 420.
  Fill(cv, Box({320, 450}, 320, 32), [](Vec2) { return Hex(0x2A1830); });
  Style bird = ::Flat(Hex(0x2A1830));
  for (int i = 0; i < 5; ++i) {
    Vec2 b{rng.Range(120, 360), rng.Range(150, 260)};
    // The outer points are 3 pixels higher than the middle one, as screen y grows downwards, which
    // makes a shallow V.
    cv.Draw(Polyline({b + Vec2{-7, -3}, b, b + Vec2{7, -3}}, 1.0f), bird);
  }
}

void PaintBushes(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0xBFE8A8), Hex(0x5E9A48));
  Glow(img, {440, 60}, 260, Hex(0xFFF6C8), 0.5f);
  // Tree trunks and crowns far back, then layer on layer of bushes toward the front.
  for (int i = 0; i < 7; ++i) {
    float x = rng.Range(0, 640);
    cv.Draw(Box({x, 200}, 8, 140), Cel(Hex(0x7A6048), 1.0f));
  }
  for (int i = 0; i < 10; ++i)
    Leaves(cv, rng, {rng.Range(-20, 660), rng.Range(20, 140)}, 90, Hex(0x6DB05A), 6, 1.0f);
  // One clump every 80 pixels with a shift of up to 20 keeps the row closed yet uneven. The next
  // row is lower, larger and darker, which sets it nearer.
  for (int i = 0; i < 9; ++i)
    Leaves(cv, rng, {i * 80.0f + rng.Range(-20, 20), rng.Range(250, 300)}, 80, Hex(0x4E9A44), 8, 1.2f);
  for (int i = 0; i < 7; ++i)
    Leaves(cv, rng, {i * 110.0f + rng.Range(-20, 20), rng.Range(340, 380)}, 100, Hex(0x3A8636), 9, 1.5f);
  Fill(cv, Box({320, 460}, 320, 30), [](Vec2) { return Hex(0x4E8A3A); });
  // Blades start at random points in the grass strip, some just below the picture, and lean up to
  // 4 pixels either way.
  for (int i = 0; i < 220; ++i) {
    Vec2 b{rng.Range(0, 640), rng.Range(430, 485)};
    cv.Draw(Polyline({b, b + Vec2{rng.Range(-4, 4), -rng.Range(8, 18)}}, 1.0f), ::Flat(Hex(0x6AB04E)));
  }
  for (int i = 0; i < 16; ++i) {
    Vec2 f{rng.Range(0, 640), rng.Range(300, 470)};
    Rgb petal = i % 3 == 0 ? Hex(0xFFFFFF) : i % 3 == 1 ? Hex(0xFFE060) : Hex(0xF890B8);
    // Five petals a fifth of a turn apart, 1.2566 radians, on a circle of 3.5 pixels. The yellow
    // centre is drawn afterwards to cover where they meet.
    for (int k = 0; k < 5; ++k) cv.Draw(Circle(f + Rotate({3.5f, 0}, k * 1.2566f), 2.6f), ::Flat(petal));
    cv.Draw(Circle(f, 1.8f), ::Flat(Hex(0xF0A030)));
  }
  // Sun flecks through the leaves.
  for (int i = 0; i < 18; ++i)
    Glow(img, {rng.Range(0, 640), rng.Range(100, 420)}, rng.Range(10, 26), Hex(0xFFF2B0), 0.3f);
}

void PaintNightSky(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x040A22), Hex(0x24386E));
  // The milky way: a diagonal band of haze thick with faint stars.
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      // Distance from a slanted line through (60, 420) rising to the right. The two factors form a
      // vector of almost unit length, so d counts widths of 70 pixels.
      float d = std::fabs((x - 60) * 0.55f - (y - 420) * -0.83f) / 70;
      float n = Fbm(x / 640.0f, y / 480.0f, 8, 6, 5, 4);
      // The bell curve fades the band sideways and the noise breaks it up: noise below about 0.19
      // leaves a dark gap, above about 0.81 the haze is full.
      float k = std::exp(-d * d) * Clamp01(n * 1.6f - 0.3f);
      cv.Add(x, y, Hex(0x8A9AD8), 0.35f * k);
    }
  Stars(img, rng, 700, 0, 400);
  Style moon = ::Flat(Hex(0xFFF4C8));
  Glow(img, {520, 90}, 110, Hex(0xBFD0FF), 0.35f);
  Shape bite = Circle({536, 80}, 30);
  Shape crescent = Circle({520, 90}, 34);
  // The bite is kept as a pointer, so it has to stay alive until the crescent is drawn. It sits up
  // and to the right, leaving the lit sickle at the lower left.
  crescent.cut = &bite;
  cv.Draw(crescent, moon);
  // A dark hill with a lone tree and tall grass.
  Fill(cv, Ellipse({260, 560}, 520, 170), [](Vec2) { return Hex(0x0C1430); });
  cv.Draw(Capsule({170, 410}, {176, 330}, 5), ::Flat(Hex(0x0A1028)));
  // Eight overlapping discs around the trunk's upper end make the crown; sharing one colour, they
  // merge into a single outline.
  for (int i = 0; i < 8; ++i)
    cv.Draw(Circle({176 + rng.Range(-40, 40), 320 + rng.Range(-24, 20)}, rng.Range(16, 28)),
            ::Flat(Hex(0x0A1028)));
  for (int i = 0; i < 160; ++i) {
    float x = rng.Range(0, 640);
    // Follows the outline of the hill ellipse but 5 pixels lower, so the blades are rooted inside
    // it. At x = 260 this gives 395, where the hill's top is at 390.
    float y =
        480 - std::max(0.0f, 170 * std::sqrt(std::max(0.0f, 1 - ((x - 260) / 520) * ((x - 260) / 520)))) + 85;
    cv.Draw(Polyline({{x, y + 4}, {x + rng.Range(-3, 3), y - rng.Range(6, 14)}}, 1.0f),
            ::Flat(Hex(0x0C1430)));
  }
}

void PaintNightCity(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 330, Hex(0x080C2C), Hex(0x4A3266));
  Stars(img, rng, 120, 0, 200, 0.7f);
  Glow(img, {320, 330}, 380, Hex(0xFF9A6A), 0.25f);
  // The farther row is taller and lighter; the darker one drawn after the tower has its base 20
  // pixels lower and hides the tower's foot.
  Skyline(cv, rng, 330, 40, 150, Hex(0x2A2E58), Hex(0xFFE08A), 0.35f, true, 24, 56);
  // A radio tower with its red lamps.
  cv.Draw(Polygon({{470, 330}, {478, 120}, {486, 330}}), ::Flat(Hex(0x1E2246)));
  for (float y : {124.0f, 190.0f, 260.0f}) {
    Glow(img, {478, y}, 14, Hex(0xFF3A3A), 0.8f);
    cv.Draw(Circle({478, y}, 2.5f), ::Flat(Hex(0xFFB0A0)));
  }
  Skyline(cv, rng, 350, 20, 90, Hex(0x1A1C40), Hex(0xFFD070), 0.45f, true, 30, 70);
  // The bay: dark water catching the lights in wavering streaks.
  Fill(cv, Box({320, 415}, 320, 65), VGrad(350, 480, Hex(0x161A3A), Hex(0x0A0C22)));
  for (int i = 0; i < 160; ++i) {
    float x = rng.Range(0, 640), y = rng.Range(356, 470);
    Rgb c = rng.Uniform() < 0.2f ? Hex(0xFF8AA0) : Hex(0xFFD880);
    Style st = ::Flat(c);
    // Streaks weaken towards the viewer: the random strength is multiplied by 1 at row 356 and by
    // about 0.29 at row 470.
    st.alpha = rng.Range(0.25f, 0.7f) * (1 - (y - 356) / 160);
    cv.Draw(Box({x, y}, rng.Range(3, 10), 0.9f), st);
  }
  // A bridge with its string of lamps.
  cv.Draw(Box({320, 364}, 330, 3), ::Flat(Hex(0x2A2A50)));
  // Forty lamps, 16 pixels apart, set just above the deck; the glows are wide enough to run into a
  // string.
  for (float x = 0; x < 640; x += 16) {
    Glow(img, {x, 360}, 6, Hex(0xFFF0C0), 0.6f);
  }
}

void PaintBackAlley(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{330, 220, 300};
  const float Y = -1.5f, X = 1.6f;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x6A7A9A), Hex(0x3A4058));
  // The two walls close in on both sides; a strip of evening sky between the roofs.
  Fill(cv, v.Side(-X, 0.5f, 14, Y, 8), [&](Vec2 p) {
    // Bricks of 16 by 9 pixels, with odd rows moved by half a brick. Row and column are folded
    // into a number from 0 to 6 that picks one of seven shades. They are measured on screen and so
    // do not shrink with distance.
    float b = std::fmod(std::floor(p.y / 9) * 13 + std::floor((p.x + (int(p.y / 9) % 2) * 8) / 16), 7.0f);
    return Scale(Hex(0x8A5A4A), 0.82f + 0.04f * b);
  });
  Fill(cv, v.Side(X, 0.5f, 14, Y, 8), VGrad(0, 480, Hex(0x8C9098), Hex(0x5E626C)));
  Fill(cv, v.Front(-X, Y, X, 8, 14), VGrad(0, 300, Hex(0x7A8090), Hex(0x4A4E5A)));
  Fill(cv, v.Flat(Y, -X, X, 0.5f, 14), VGrad(220, 480, Hex(0x4A4A52), Hex(0x34343C)));
  // Pipes down the right wall, an air conditioner, a door with its lamp on the left.
  for (float z : {2.0f, 5.0f})
    cv.Draw(Polyline({v.P({X - 0.05f, 8, z}), v.P({X - 0.05f, Y, z})}, 4.0f / z + 1),
            Cel(Hex(0x9AA0A8), 1.0f));
  cv.Draw(v.Quad({X, 0.2f, 2.6f}, {X - 0.5f, 0.2f, 2.6f}, {X - 0.5f, 0.2f, 3.6f}, {X, 0.2f, 3.6f}),
          Cel(Hex(0xD8D8D0)));
  cv.Draw(v.Quad({X - 0.5f, 0.2f, 2.6f}, {X - 0.5f, -0.5f, 2.6f}, {X - 0.5f, -0.5f, 3.6f},
                 {X - 0.5f, 0.2f, 3.6f}),
          Cel(Hex(0xC0C0B8)));
  cv.Draw(v.Side(-X + 0.01f, 3.0f, 4.0f, Y, Y + 2.1f), Cel(Hex(0x5A4A3E)));
  // The lamp hangs over the middle of the door, which runs from depth 3 to 4, and 0.4 above its
  // top.
  Vec2 lamp = v.P({-X + 0.2f, Y + 2.5f, 3.5f});
  Glow(img, lamp, 150, Hex(0xFFC870), 0.45f);
  cv.Draw(Circle(lamp, 6), ::Flat(Hex(0xFFF0C0)));
  // Bins, a crate and bags along the foot of the walls; a puddle holding the light.
  cv.Draw(v.Front(X - 0.9f, Y, X - 0.1f, Y + 0.9f, 2.2f), Cel(Hex(0x4A7A5A)));
  // The lid is 0.05 wider than the bin on each side and begins exactly where the bin ends.
  cv.Draw(v.Front(X - 0.95f, Y + 0.9f, X - 0.05f, Y + 1.0f, 2.2f), Cel(Hex(0x3A6048)));
  cv.Draw(v.Front(-X + 0.1f, Y, -X + 0.8f, Y + 0.6f, 2.0f), Cel(Hex(0xA8844E)));
  for (int i = 0; i < 3; ++i)
    cv.Draw(Circle(v.P({-X + 0.4f + i * 0.3f, Y + 0.2f, 5.5f}), 10), Cel(Hex(0x3A3A48)));
  // Painted at 60% so the ground shows through. The colour turns from cool to warm between x 220
  // and 380.
  Fill(
      cv, Ellipse({300, 430}, 90, 14),
      [](Vec2 p) { return Mix(Hex(0x8A96B0), Hex(0xC8B088), Clamp01((p.x - 220) / 160)); }, 0.6f);
  // Wires and a hanging sign across the gap above.
  cv.Draw(Polyline({v.P({-X, 5, 4}), v.P({0, 4.6f, 4}), v.P({X, 5, 4})}, 0.8f), ::Flat(Hex(0x22242C)));
  cv.Draw(Polyline({v.P({-X, 6, 7}), v.P({0, 5.8f, 7}), v.P({X, 6, 7})}, 0.6f), ::Flat(Hex(0x22242C)));
  Shape sign = v.Side(X - 0.02f, 6.0f, 7.0f, 1.4f, 3.6f);
  cv.Draw(sign, Cel(Hex(0xE04A5A)));
  Glow(img, v.P({X, 2.5f, 6.5f}), 40, Hex(0xFF6A7A), 0.35f);
  (void)rng;
  // Comes last so the darkened corners take in everything painted before.
  Vignette(img, 0.35f);
}

void PaintDock(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 250, 330};
  const float Y = -1.6f, X = 7, T = 5.5f;
  // The hangar: ribbed steel walls, a roof of girders and a great open bay onto space.
  Fill(cv, v.Front(-X, Y, X, T, 12), VGrad(0, 300, Hex(0x5A6478), Hex(0x3E4658)));
  // The bay leaves 0.5 of wall below and 1 above. Its depth is a touch less than the wall's, but
  // it is the later Fill that puts it in front.
  Fill(cv, v.Front(-4.5f, Y + 0.5f, 4.5f, T - 1, 11.99f), VGrad(60, 260, Hex(0x0A1030), Hex(0x1A2A5A)));
  // The height limits are the bay's own edges after projection, about rows 126 and 280. Stars
  // beyond the back wall's sides are covered by the side walls painted next.
  Stars(img, rng, 90, v.P({0, T - 1, 12}).y, v.P({0, Y + 0.5f, 12}).y, 0.8f);
  Glow(img, v.P({2.5f, 2.5f, 12}), 60, Hex(0x6FA8FF), 0.4f);
  cv.Draw(Circle(v.P({2.5f, 2.5f, 12}), 16), Cel(Hex(0x5A8AD8), 0));
  for (float s : {-1.0f, 1.0f}) {
    Fill(cv, v.Side(s * X, 0.5f, 12, Y, T),
         [&](Vec2 p) { return Scale(Hex(0x6A7488), 0.85f + 0.15f * std::sin(p.y * 0.35f)); });
    // Uprights every 1.5 units, with the line width divided by depth so that they thin out as they
    // recede.
    for (float z = 1.5f; z < 12; z += 1.5f)
      cv.Draw(Polyline({v.P({s * X, Y, z}), v.P({s * X, T, z})}, 6.0f / z), ::Flat(Hex(0x3A4050)));
  }
  Fill(cv, v.Flat(T, -X, X, 0.5f, 12), VGrad(0, 120, Hex(0x2A3040), Hex(0x4A5264)));
  for (float z = 1.2f; z < 12; z += 1.4f) {
    cv.Draw(Polyline({v.P({-X, T, z}), v.P({X, T, z})}, 5.0f / z), ::Flat(Hex(0x22262E)));
    Glow(img, v.P({0, T - 0.2f, z}), 40 / z + 6, Hex(0xE8F0FF), 0.5f);
  }
  // Deck plates with hazard edges.
  Fill(cv, v.Flat(Y, -X, X, 0.5f, 12), [&](Vec2 p) {
    // Takes the pixel back to the deck point it shows, the reverse of the projection, so that the
    // plate pattern lies flat in perspective.
    float z = v.f * -Y / std::max(1.0f, p.y - v.cy), x = (p.x - v.cx) * z / v.f;
    // Plates are one unit square. The seam tolerance grows with depth, which stops far seams from
    // vanishing.
    bool seam = std::fabs(x - std::round(x)) < 0.02f * z || std::fabs(z - std::round(z)) < 0.02f * z;
    return seam ? Hex(0x3A404C) : Mix(Hex(0x7A8290), Hex(0x5A6270), Clamp01(z / 12));
  });
  for (float s : {-1.0f, 1.0f})
    Fill(cv, v.Flat(Y + 0.001f, s * 4.2f - 0.25f, s * 4.2f + 0.25f, 0.5f, 11), [&](Vec2 p) {
      // Diagonal stripes repeating every 8.3 pixels along either axis. Adding 100 keeps the sum
      // positive left of the picture, because fmod keeps the sign of its argument and a negative
      // result would always count as yellow.
      return std::fmod(p.x * 0.12f + p.y * 0.12f + 100, 1.0f) < 0.5f ? Hex(0xF2C230) : Hex(0x2A2A2E);
    });
  // The ship in its cradle: a rounded white hull with a blue stripe, windows and engines.
  Vec2 hc = v.P({0, 0.8f, 7});
  Style hull = Cel(Hex(0xE8ECF2), 2.0f);
  hull.gloss = 0.4f;
  // All parts of the ship are pixel offsets from the one projected point hc. Moving that point
  // carries the whole ship along, but changing its depth does not resize it.
  cv.Draw(Ellipse(hc + Vec2{0, 8}, 200, 46), hull);
  cv.Draw(Box(hc + Vec2{0, 12}, 190, 5), ::Flat(Hex(0x2E6FD8)));
  for (int i = -5; i <= 5; ++i) cv.Draw(Circle(hc + Vec2{i * 28.0f, -10}, 5), Cel(Hex(0x8FD8FF), 1.0f));
  cv.Draw(Ellipse(hc + Vec2{20, -34}, 60, 20), Cel(Hex(0xD8DEE8), 2.0f));
  cv.Draw(Ellipse(hc + Vec2{34, -40}, 22, 9), Cel(Hex(0x5AB8F0), 1.2f));
  for (float s : {-1.0f, 1.0f}) {
    // The leg tops, 44 below hc, meet the hull's underside, which at 120 to the side lies about 45
    // below. The feet are drawn over the lower ends.
    cv.Draw(Box(hc + Vec2{s * 120, 60}, 8, 16), Cel(Hex(0x8A92A0)));
    cv.Draw(Box(hc + Vec2{s * 120, 76}, 40, 5), Cel(Hex(0x6A7280)));
  }
  // Work lights on the gantries.
  for (float s : {-1.0f, 1.0f}) {
    Vec2 g = v.P({s * 5.5f, 3.5f, 4});
    // The arm goes from the wall to the lamp and is drawn before the glow, so the light spills
    // over it.
    cv.Draw(Polyline({v.P({s * X, 3.5f, 4}), g}, 3), ::Flat(Hex(0x3A4050)));
    Glow(img, g, 60, Hex(0xFFF2C8), 0.5f);
    cv.Draw(Circle(g, 5), ::Flat(Hex(0xFFFFF0)));
  }
}

void PaintOperatorRoom(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 210, 340};
  const float Y = -1.6f, X = 6, T = 3.2f;
  Fill(cv, v.Front(-X, Y, X, T, 8), VGrad(0, 300, Hex(0x1A2440), Hex(0x121A30)));
  for (float s : {-1.0f, 1.0f})
    Fill(cv, v.Side(s * X, 0.5f, 8, Y, T), VGrad(0, 480, Hex(0x1E2A48), Hex(0x141C34)));
  Fill(cv, v.Flat(T, -X, X, 0.5f, 8), [](Vec2) { return Hex(0x0E1428); });
  Fill(cv, v.Flat(Y, -X, X, 0.5f, 8), VGrad(210, 480, Hex(0x1A2238), Hex(0x2A3450)));
  // Ceiling light strips.
  for (float x : {-3.0f, 0.0f, 3.0f}) {
    cv.Draw(v.Flat(T - 0.01f, x - 0.2f, x + 0.2f, 1.0f, 7.5f), ::Flat(Hex(0xB8E8FF)));
  }
  // The main screen: a radar map with rings, a sweep and blips.
  Shape screen = v.Front(-3.6f, -0.2f, 3.6f, 2.6f, 7.99f);
  Fill(cv, screen, VGrad(80, 260, Hex(0x0A3A5A), Hex(0x06304A)));
  Vec2 rc = v.P({-1.2f, 1.2f, 7.98f});
  for (float r : {18.0f, 36.0f, 54.0f}) cv.Draw(Ring(rc, r, 1.5f), ::Flat(Hex(0x4AE0C8)));
  // The sweep is a thin triangle from the radar's centre, reaching just beyond the outer ring of
  // 54.
  cv.Draw(Polygon({rc, rc + Vec2{56, -14}, rc + Vec2{50, -30}}), ::Flat(Hex(0x3AC8A8)));
  for (int i = 0; i < 6; ++i)
    Glow(img, rc + Vec2{rng.Range(-50, 50), rng.Range(-40, 40)}, 5, Hex(0xFF7A5A), 0.9f);
  // Graph panel beside the radar.
  Vec2 g0 = v.P({0.8f, 0.2f, 7.98f});
  std::vector<Vec2> graph;
  // Two sines of unrelated speeds multiplied together give a curve that does not visibly repeat
  // over its 104 pixels.
  for (int i = 0; i <= 20; ++i)
    graph.push_back(g0 + Vec2{i * 5.2f, -20 - 18 * std::sin(i * 0.6f) * std::cos(i * 0.23f)});
  cv.Draw(Polyline(graph, 1.2f), ::Flat(Hex(0xF2D24A)));
  for (int i = 0; i < 5; ++i)
    cv.Draw(Box(g0 + Vec2{10 + i * 20.0f, -70}, 7, 4 + i * 3.0f), ::Flat(Hex(0x5AC8FF)));
  Glow(img, v.P({0, 1.2f, 8}), 260, Hex(0x2A8AC8), 0.25f);
  // Rows of consoles with their glowing monitors.
  for (float z : {5.2f, 3.4f}) {
    // The loop takes the far row first, so the near consoles overlap it.
    cv.Draw(v.Front(-4.5f, Y, 4.5f, Y + 1.0f, z), Cel(Hex(0x2A3658), 1.5f));
    cv.Draw(v.Quad({-4.5f, Y + 1.0f, z}, {4.5f, Y + 1.0f, z}, {4.5f, Y + 1.0f, z + 0.6f},
                   {-4.5f, Y + 1.0f, z + 0.6f}),
            Cel(Hex(0x3A4870), 1.2f));
    // Six monitors, from -4 to 4. The limit of 4.2 leaves room for the rounding that builds up in
    // a float counter, which would make an exact 4.0 unreliable.
    for (float x = -4.0f; x < 4.2f; x += 1.6f) {
      Shape mon = v.Front(x, Y + 1.05f, x + 1.1f, Y + 1.8f, z + 0.4f);
      Rgb mc = Hsv(rng.Range(160, 200), 0.7f, 0.55f);
      Fill(cv, mon, VGrad(0, 480, Lighten(mc, 0.15f), Scale(mc, 0.7f)));
      Glow(img, v.P({x + 0.55f, Y + 1.4f, z + 0.4f}), 80 / z, mc, 0.25f);
      // Three lines of text per screen. The longest ends at 0.15 + 0.8 = 0.95, inside the
      // monitor's width of 1.1.
      for (int k = 0; k < 3; ++k)
        cv.Draw(Polyline({v.P({x + 0.15f, Y + 1.6f - k * 0.15f, z + 0.39f}),
                          v.P({x + 0.15f + rng.Range(0.3f, 0.8f), Y + 1.6f - k * 0.15f, z + 0.39f})},
                         0.8f),
                ::Flat(Hex(0xE8FFFF)));
    }
    for (float x = -4.2f; x < 4.4f; x += 0.7f)
      Glow(img, v.P({x, Y + 0.8f, z - 0.01f}), 3, rng.Uniform() < 0.5f ? Hex(0x5AFF8A) : Hex(0xFFB03A), 0.9f);
  }
  // Two operators' chairs turned to the consoles, the screen's light on the floor.
  Glow(img, {320, 430}, 300, Hex(0x2A6A9A), 0.18f);
  // The chairs are the nearest objects and are placed in plain screen coordinates, outside the
  // room's perspective.
  for (float x : {190.0f, 450.0f}) {
    Style chair = Cel(Hex(0x2E3A5E), 1.5f);
    chair.gloss = 0.2f;
    cv.Draw(Box({x, 372}, 34, 40, 10), chair);
    cv.Draw(Ellipse({x, 418}, 46, 12), chair);
    cv.Draw(Box({x, 448}, 5, 22), Cel(Hex(0x1A2038), 1.0f));
    cv.Draw(Polyline({{x - 40, 472}, {x, 464}, {x + 40, 472}}, 3.0f), ::Flat(Hex(0x1A2038)));
  }
}

void PaintGuild(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 220, 330};
  const float Y = -1.6f, X = 5.5f, T = 4.0f;
  // Builds a wood pattern for any base colour. The inner function must copy base, since it is
  // called after the parameter of the outer one is gone.
  auto planks = [](Rgb base) {
    return [=](Vec2 p) {
      // Boards are 22 pixels wide, each with its own fixed shade. The first 1.2 pixels are
      // darkened by a quarter as the joint.
      float k = std::floor(p.x / 22);
      return Scale(base, 0.86f + 0.12f * std::sin(k * 7.1f) + (std::fmod(p.x, 22.0f) < 1.2f ? -0.25f : 0.0f));
    };
  };
  Fill(cv, v.Front(-X, Y, X, T, 8), planks(Hex(0xA8703E)));
  for (float s : {-1.0f, 1.0f})
    Fill(cv, v.Side(s * X, 0.5f, 8, Y, T), VGrad(0, 480, Hex(0x9A6236), Hex(0x7A4A28)));
  Fill(cv, v.Flat(T, -X, X, 0.5f, 8), [](Vec2) { return Hex(0x5A3A22); });
  for (float z = 1.0f; z < 8; z += 1.4f)
    cv.Draw(v.Flat(T - 0.02f, -X, X, z, z + 0.25f), Cel(Hex(0x4A2E1A), 1.0f));
  // Flagstone floor.
  Fill(cv, v.Flat(Y, -X, X, 0.5f, 8), [&](Vec2 p) {
    float z = v.f * -Y / std::max(1.0f, p.y - v.cy), x = (p.x - v.cx) * z / v.f;
    // Stones are 0.67 deep and 0.83 wide. Adding half the row number shifts each row by half a
    // stone; the seam test below has to use the same shift or the lines would miss the shades.
    float row = std::floor(z * 1.5f), col = std::floor(x * 1.2f + row * 0.5f);
    bool seam = std::fabs(z * 1.5f - std::round(z * 1.5f)) < 0.03f * z ||
                std::fabs(x * 1.2f + row * 0.5f - std::round(x * 1.2f + row * 0.5f)) < 0.03f * z;
    Rgb c = Scale(Hex(0x9A9488), 0.88f + 0.1f * std::sin(row * 3.1f + col * 5.7f));
    return seam ? Hex(0x5A564E) : c;
  });
  // The quest board with its pinned notices.
  Shape board = v.Front(-2.2f, 0.2f, 1.6f, 2.6f, 7.98f);
  Fill(cv, board, [](Vec2) { return Hex(0xC89A5A); });
  // Two opposite corners of the board in pixels, upper left and lower right. The studs and the
  // spread of notices are taken from them, so both follow the board.
  Vec2 b0 = v.P({-2.2f, 2.6f, 7.98f}), b1 = v.P({1.6f, 0.2f, 7.98f});
  for (Vec2 q : {Vec2{b0.x, b0.y}, Vec2{b1.x, b0.y}, Vec2{b0.x, b1.y}, Vec2{b1.x, b1.y}})
    cv.Draw(Circle(q, 3), Cel(Hex(0x5A3418), 1.0f));
  for (int i = 0; i < 9; ++i) {
    // Centres stay 12 pixels inside the board so that the sheets, 18 by 24 and slightly tilted, do
    // not hang far over its edge.
    Vec2 p{rng.Range(b0.x + 12, b1.x - 12), rng.Range(b0.y + 12, b1.y - 12)};
    cv.Draw(Box(p, 9, 12, 1, rng.Range(-0.2f, 0.2f)), Cel(Hex(0xF4ECD2), 1.0f));
    for (int k = 0; k < 3; ++k) cv.Draw(Box(p + Vec2{0, -4.0f + k * 4}, 6, 0.6f), ::Flat(Hex(0x8A7A60)));
    cv.Draw(Circle(p + Vec2{0, -10}, 1.8f), ::Flat(Hex(0xD83A3A)));
  }
  // Banners of the guild's crest on the back wall.
  for (float x : {-4.2f, 2.8f}) {
    // Five points: a strip 1.2 wide whose lower edge comes to a point in the middle, 0.4 below the
    // corners. The star sits on the same centre line, at x + 0.6.
    Shape ban2 = Polygon({v.P({x, 3.6f, 7.98f}), v.P({x + 1.2f, 3.6f, 7.98f}), v.P({x + 1.2f, 1.0f, 7.98f}),
                          v.P({x + 0.6f, 0.6f, 7.98f}), v.P({x, 1.0f, 7.98f})});
    cv.Draw(ban2, Cel(Hex(0x2A5AA8)));
    cv.Draw(Star(v.P({x + 0.6f, 2.3f, 7.98f}), 12, 5, 5), Cel(Hex(0xF2C84A), 1.0f));
  }
  // The counter on the right with barrels, and lanterns glowing warm.
  cv.Draw(v.Quad({2.4f, Y, 2.5f}, {2.4f, Y, 6.5f}, {2.4f, -0.4f, 6.5f}, {2.4f, -0.4f, 2.5f}),
          Cel(Hex(0x8A5A30)));
  cv.Draw(v.Flat(-0.4f, 2.4f, 3.4f, 2.5f, 6.5f), Cel(Hex(0xB07A44)));
  // Both radii are divided by depth, so the two barrels are the same size in the room although one
  // looks smaller.
  for (float z : {3.0f, 4.2f})
    cv.Draw(Ellipse(v.P({-4.2f, Y + 0.5f, z}), 110 / z, 160 / z), Cel(Hex(0x9A6A3A)));
  for (float x : {-3.0f, 0.0f, 3.0f}) {
    Vec2 l = v.P({x, 2.6f, 4.0f});
    // The cord is drawn before glow and lantern, so its lower end disappears behind them.
    cv.Draw(Polyline({v.P({x, T, 4.0f}), l}, 0.8f), ::Flat(Hex(0x2A1A10)));
    Glow(img, l, 90, Hex(0xFFB050), 0.45f);
    cv.Draw(Box(l + Vec2{0, 8}, 7, 9, 2), Cel(Hex(0xFFD88A), 1.0f));
  }
}

void PaintBar(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x3A2418), Hex(0x1E120C));
  // Shelves of bottles behind the counter, lit from below.
  for (int s = 0; s < 3; ++s) {
    // Three shelves, 70 pixels apart. This scene is seen straight on and uses pixel coordinates
    // with no View.
    float y = 120 + s * 70.0f;
    cv.Draw(Box({320, y + 2}, 300, 4), Cel(Hex(0x8A5A30), 1.0f));
    Glow(img, {320, y - 20}, 200, Hex(0xFFB060), 0.12f);
    // The gap to the next bottle is random, so the number of bottles varies, and with it how many
    // values are taken from rng. Anything random added before this loop changes every shelf.
    for (float x = 40; x < 600; x += rng.Range(16, 24)) {
      float h = rng.Range(30, 52), w = rng.Range(5, 8);
      Rgb c = Hsv(rng.Range(0, 360), rng.Range(0.4f, 0.8f), rng.Range(0.5f, 0.9f));
      Style bs = Cel(c, 1.0f);
      bs.gloss = 0.6f;
      cv.Draw(Box({x, y - h / 2 + 2}, w, h / 2 - 6, 3), bs);
      // The neck starts at the bottle's full height h and reaches 4 pixels into the body, so no
      // gap opens between them.
      cv.Draw(Box({x, y - h + 6}, 2.2f, 6), Cel(c, 1.0f));
    }
  }
  cv.Draw(Box({320, 40}, 320, 20), ::Flat(Hex(0x2A1810)));
  // Pendant lamps.
  for (float x : {140.0f, 320.0f, 500.0f}) {
    cv.Draw(Polyline({{x, 0}, {x, 50}}, 1.0f), ::Flat(Hex(0x1A0E08)));
    Glow(img, {x, 62}, 140, Hex(0xFFC070), 0.4f);
    // Painted over the glow, with the bulb after it at the lower rim, so that the shade stays
    // solid against its own light.
    cv.Draw(Polygon({{x - 18, 66}, {x + 18, 66}, {x + 8, 50}, {x - 8, 50}}), Cel(Hex(0xC8902A), 1.0f));
    cv.Draw(Circle({x, 68}, 5), ::Flat(Hex(0xFFF4D0)));
  }
  // The counter: a polished top with a bright edge, panelled front, stools.
  Fill(cv, Box({320, 330}, 340, 14), VGrad(316, 344, Hex(0xD89A5A), Hex(0x8A5228)));
  cv.Draw(Box({320, 318}, 340, 2), ::Flat(Hex(0xFFD8A0)));
  // The front begins at row 344, exactly where the counter top ends.
  Fill(cv, Box({320, 410}, 340, 66), VGrad(344, 480, Hex(0x6A3A1C), Hex(0x3A1E0E)));
  for (float x = 40; x < 640; x += 100) cv.Draw(Box({x, 410}, 40, 50, 4), Cel(Hex(0x7A4626), 1.0f));
  for (float x : {120.0f, 320.0f, 520.0f}) {
    cv.Draw(Box({x, 448}, 3, 36), ::Flat(Hex(0x2A2A2A)));
    Style seat = Cel(Hex(0xB0283A));
    seat.gloss = 0.4f;
    cv.Draw(Ellipse({x, 420}, 34, 10), seat);
  }
  // Glasses on the counter.
  for (float x : {200.0f, 440.0f}) {
    Style g = ::Flat(Hex(0xE8F4FF), 1.0f);
    g.alpha = 0.6f;
    // The foot of the glass is at 304 + 11 = 315, one pixel above the counter top. The drink is
    // drawn over it, narrower and in the lower half.
    cv.Draw(Box({x, 304}, 7, 11, 2), g);
    cv.Draw(Box({x, 308}, 6, 5, 1), ::Flat(Hex(0xE8A030)));
  }
  Vignette(img, 0.3f);
}

void PaintHallway(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{330, 220, 320};
  const float Y = -1.6f, X = 1.8f, T = 1.6f, Z1 = 16;
  Fill(cv, v.Flat(T, -X, X, 0.5f, Z1), [](Vec2) { return Hex(0xEDEDE6); });
  Fill(cv, v.Front(-X, Y, X, T, Z1), [](Vec2) { return Hex(0xD8D4C8); });
  // Left: a wall of windows onto a sunny day; right: classroom doors.
  Fill(cv, v.Side(-X, 0.5f, Z1, Y, T), [](Vec2) { return Hex(0xE6E2D6); });
  // Windows are 1.5 long in a step of 1.8, leaving 0.3 of wall. The patches of sunlight on the
  // floor use the same start and step; keep the two loops alike.
  for (float z = 0.6f; z < Z1; z += 1.8f) {
    Shape w = v.Side(-X, z + 0.1f, z + 1.6f, -0.4f, 1.3f);
    Fill(cv, w, VGrad(0, 400, Hex(0x8CCBFF), Hex(0xD8F0FF)));
    Vec2 tr = v.P({-X, 0.3f, z + 0.8f});
    // The greenery's size is divided by depth, with 4 pixels added so that it does not vanish in
    // the farthest windows.
    Leaves(cv, rng, tr, 50 / (z + 0.8f) + 4, Hex(0x6AB85A), 4, 0.0f);
    cv.Draw(Polyline({v.P({-X, -0.4f, z + 0.85f}), v.P({-X, 1.3f, z + 0.85f})}, 6.0f / (z + 1)),
            ::Flat(Hex(0xB8B8B0)));
    cv.Draw(Polyline({v.P({-X, -0.4f, z + 0.1f}), v.P({-X, -0.4f, z + 1.6f})}, 8.0f / (z + 1)),
            ::Flat(Hex(0xB8B8B0)));
  }
  Fill(cv, v.Side(X, 0.5f, Z1, Y, T), [](Vec2) { return Hex(0xEAE2CE); });
  for (float z = 1.0f; z < Z1; z += 3.2f) {
    cv.Draw(v.Side(X, z, z + 1.1f, Y, Y + 2.2f), Cel(Hex(0xB8946A), 1.2f));
    cv.Draw(v.Side(X - 0.001f, z + 0.15f, z + 0.95f, Y + 1.4f, Y + 2.0f), Cel(Hex(0xCFE8F4), 1.0f));
    // The room sign stands out 0.4 from the wall at a single depth, so it faces the viewer, while
    // the door beside it is seen at a slant.
    cv.Draw(v.Quad({X - 0.01f, Y + 2.45f, z + 0.1f}, {X - 0.4f, Y + 2.45f, z + 0.1f},
                   {X - 0.4f, Y + 2.75f, z + 0.1f}, {X - 0.01f, Y + 2.75f, z + 0.1f}),
            Cel(Hex(0xF8F8F0), 1.0f));
  }
  // Skirting, ceiling lights and a shining floor with sunlight falling across it.
  for (float s : {-1.0f, 1.0f}) cv.Draw(v.Side(s * X, 0.5f, Z1, Y, Y + 0.15f), ::Flat(Hex(0x6A7A6A)));
  for (float z = 1.5f; z < Z1; z += 2.5f)
    cv.Draw(v.Flat(T - 0.01f, -0.25f, 0.25f, z, z + 0.9f), ::Flat(Hex(0xFFFFFF), 0.8f));
  // The floor is laid after the walls and doors and before the light, so the warm glow and the sun
  // patches fall on top of it.
  Fill(cv, v.Flat(Y, -X, X, 0.5f, Z1), VGrad(220, 480, Hex(0xA8B8A8), Hex(0x8A9C8C)));
  Glow(img, {40, 230}, 260, Hex(0xFFF6D8), 0.3f);
  for (float z = 0.6f; z < Z1; z += 1.8f)
    Fill(
        cv,
        v.Quad({-X, Y + 0.001f, z + 0.1f}, {-X, Y + 0.001f, z + 1.6f}, {0.6f, Y + 0.001f, z + 2.4f},
               {0.6f, Y + 0.001f, z + 0.9f}),
        [](Vec2) { return Hex(0xFFF8D8); }, 0.35f);
}

void PaintEntrance(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 220, 320};
  const float Y = -1.6f, X = 4.2f, T = 2.0f, Z1 = 9;
  Fill(cv, v.Flat(T, -X, X, 0.5f, Z1), [](Vec2) { return Hex(0xE8E6DE); });
  for (float s : {-1.0f, 1.0f}) Fill(cv, v.Side(s * X, 0.5f, Z1, Y, T), [](Vec2) { return Hex(0xE2DCCB); });
  // The glass doors at the back, bright with the day outside.
  Fill(cv, v.Front(-X, Y, X, T, Z1), [](Vec2) { return Hex(0xC8C2B2); });
  Shape glass = v.Front(-2.8f, Y, 2.8f, 1.4f, Z1 - 0.01f);
  Fill(cv, glass, VGrad(120, 260, Hex(0xBFE8FF), Hex(0xF4FFF0)));
  Glow(img, v.P({0, 0, Z1}), 170, Hex(0xFFFFF0), 0.5f);
  // Five bars 1.4 apart divide the glass, 5.6 wide, into four panes.
  for (float x : {-2.8f, -1.4f, 0.0f, 1.4f, 2.8f})
    cv.Draw(Polyline({v.P({x, Y, Z1}), v.P({x, 1.4f, Z1})}, 2.0f), ::Flat(Hex(0x8A8E96)));
  // Rows of shoe lockers facing the middle, each a grid of small doors.
  for (float s : {-1.0f, 1.0f})
    for (int row = 0; row < 2; ++row) {
      // The row by the wall comes first and the inner one second, so that the inner lockers cover
      // those behind them.
      float x = s * (row == 0 ? 3.0f : 1.6f);
      float z0 = row == 0 ? 1.0f : 3.0f, z1 = row == 0 ? 7.0f : 7.5f;
      Fill(cv, v.Side(x, z0, z1, Y, Y + 1.9f), [](Vec2) { return Hex(0xD6D2C4); });
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < int((z1 - z0) / 0.5f); ++i) {
          // Each door is 0.4 by 0.3 inside its cell. The top one ends at 0.1 + 4 * 0.36 + 0.3 =
          // 1.84, just under the cabinet's 1.9.
          float za = z0 + i * 0.5f + 0.05f, zb = za + 0.4f, ya = Y + 0.1f + j * 0.36f, yb = ya + 0.3f;
          cv.Draw(v.Side(x - s * 0.001f, za, zb, ya, yb), Cel(Hex(0xB8C4C8), 0.8f));
          // About three doors in ten get a coloured label. The extra draw for the hue happens only
          // for those, so changing the share also changes which later doors are picked.
          if (rng.Uniform() < 0.3f)
            cv.Draw(v.Side(x - s * 0.002f, za + 0.1f, zb - 0.1f, ya + 0.02f, ya + 0.08f),
                    ::Flat(Hsv(rng.Range(0, 360), 0.5f, 0.8f)));
        }
      cv.Draw(v.Quad({x, Y + 1.9f, z0}, {x, Y + 1.9f, z1}, {x - s * 0.5f, Y + 1.9f, z1},
                     {x - s * 0.5f, Y + 1.9f, z0}),
              Cel(Hex(0xC4BFB0), 1.0f));
    }
  // Tiled floor and the slatted duckboard at the front.
  Fill(cv, v.Flat(Y, -X, X, 0.5f, Z1), [&](Vec2 p) {
    float z = v.f * -Y / std::max(1.0f, p.y - v.cy), x = (p.x - v.cx) * z / v.f;
    // Tiles are half a unit square: doubling the position puts a seam at each whole number.
    bool seam =
        std::fabs(x * 2 - std::round(x * 2)) < 0.03f * z || std::fabs(z * 2 - std::round(z * 2)) < 0.03f * z;
    return seam ? Hex(0x8A8478) : Hex(0xB8B0A0);
  });
  for (int i = 0; i < 7; ++i)
    cv.Draw(v.Flat(Y + 0.05f, -1.6f, 1.6f, 0.8f + i * 0.12f, 0.86f + i * 0.12f), Cel(Hex(0xC8A06A), 0.8f));
}

// A broad street seen along its length with shopfronts on both sides.
void PaintMainStreet(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 200, 330};
  const float Y = -1.6f;
  FillGradient(img, 0, 0, img.w, 220, Hex(0x5AA8F0), Hex(0xD8F0FF));
  Clouds(cv, rng, 4, 20, 100, Hex(0xFFFFFF), Hex(0xD0E0F0), 0.8f);
  Skyline(cv, rng, 205, 30, 80, Hex(0xA8B8D0), Hex(0xE8F4FF), 0.2f, false, 20, 40);
  Fill(cv, v.Flat(Y, -6, 6, 0.5f, 40), [&](Vec2 p) {
    float z = v.f * -Y / std::max(1.0f, p.y - v.cy), x = (p.x - v.cx) * z / v.f;
    bool seam = std::fabs(x - std::round(x)) < 0.03f * z || std::fabs(z - std::round(z)) < 0.03f * z;
    // Squares alternate by the sum of their whole coordinates. Left of the middle an odd sum gives
    // -1 and not 1, but the test is against 0, so the pattern carries on across the centre line.
    Rgb c = (int(std::floor(x) + std::floor(z)) % 2 == 0) ? Hex(0xD8C8AE) : Hex(0xC8B498);
    return seam ? Hex(0x9A8C78) : c;
  });
  for (int i = 0; i < 9; ++i)
    for (float s : {-1.0f, 1.0f}) {
      // Buildings are 2.8 long with a gap of 0.2. Heights run from 3.5 to 6.5 in whole steps,
      // worked out from number and side so that opposite houses differ.
      float z0 = 1.0f + i * 3.0f, z1 = z0 + 2.8f, x = s * 6.0f,
            h = 3.5f + float((i * 5 + int(s + 1) * 3) % 4);
      Rgb wallC = Hsv(float((i * 47 + int(s + 1) * 90) % 360), 0.22f, 0.92f);
      Fill(cv, v.Side(x, z0, z1, Y, Y + h), [&](Vec2) { return wallC; });
      // Windows start above the shopfront, and the limit leaves room for a full 0.6 of height, so
      // none passes the roof line.
      for (float wy = Y + 2.6f; wy < Y + h - 0.6f; wy += 1.0f)
        for (float wz = z0 + 0.3f; wz < z1 - 0.5f; wz += 0.9f)
          cv.Draw(v.Side(x - s * 0.01f, wz, wz + 0.5f, wy, wy + 0.6f), Cel(Hex(0xA8D4F0), 0.8f));
      Shape shop = v.Side(x - s * 0.01f, z0 + 0.2f, z1 - 0.2f, Y, Y + 1.6f);
      Fill(cv, shop, VGrad(0, 480, Hex(0xFFF4D8), Hex(0xE8C890)));
      Rgb aw = Hsv(float((i * 83 + int(s + 1) * 40) % 360), 0.65f, 0.85f);
      // The awning reaches 0.8 over the street and drops 0.4 on the way. Subtracting s times the
      // distance means towards the middle on either side.
      Shape awning = v.Quad({x, Y + 2.0f, z0 + 0.1f}, {x, Y + 2.0f, z1 - 0.1f},
                            {x - s * 0.8f, Y + 1.6f, z1 - 0.1f}, {x - s * 0.8f, Y + 1.6f, z0 + 0.1f});
      Fill(cv, awning, [&](Vec2 p) {
        return std::fmod(p.x * 0.15f + p.y * 0.05f + 50, 1.0f) < 0.5f ? aw : Hex(0xFFFFFF);
      });
      // The shop sign is drawn after the windows and covers the lower part of the first row where
      // they overlap.
      cv.Draw(v.Side(x - s * 0.02f, z0 + 0.4f, z1 - 0.4f, Y + 2.3f, Y + 2.8f),
              Cel(Hsv(float((i * 61) % 360), 0.5f, 0.95f), 1.0f));
    }
  // Street lamps hung with small banners, and a few passers-by in the distance.
  for (float z : {2.5f, 6.0f, 12.0f, 24.0f})
    for (float s : {-1.0f, 1.0f}) {
      Vec2 b = v.P({s * 4.8f, Y, z}), t = v.P({s * 4.8f, Y + 3.6f, z});
      // The scale for pixel sizes. With a focal length of 330 it equals 1 / z, and the small
      // constants added below keep the farthest lamps visible.
      float k = v.f / z / 330;
      cv.Draw(Capsule(b, t, 3 * k + 0.5f), Cel(Hex(0x3A4A5A), 1.0f));
      cv.Draw(Circle(t, 7 * k + 1), Cel(Hex(0xFFF2C0), 1.0f));
      cv.Draw(Box(t + Vec2{-s * 10 * k, 30 * k}, 8 * k + 0.5f, 20 * k + 0.5f),
              Cel(s > 0 ? Hex(0xE84A5A) : Hex(0x3A8AE8), 1.0f));
    }
  for (int i = 0; i < 6; ++i) {
    float z = rng.Range(6, 20), x = rng.Range(-3.5f, 3.5f);
    Vec2 f = v.P({x, Y, z});
    float k = v.f / z / 330;
    Rgb c = Hsv(rng.Range(0, 360), 0.5f, 0.7f);
    cv.Draw(Box(f + Vec2{0, -34 * k}, 10 * k, 28 * k, 8 * k), Cel(c, 1.0f));
    // The head's lower edge, at 70 - 8 = 62 above the feet, meets the top of the body at 34 + 28 =
    // 62.
    cv.Draw(Circle(f + Vec2{0, -70 * k}, 8 * k), Cel(Hex(0xF2C8A0), 1.0f));
  }
}

// A street corner: a small shop with its awning, a vending machine, the round traffic
// mirror and a crossing, with a side street turning away.
void PaintStreetCorner(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 260, Hex(0x4A9AE8), Hex(0xD0ECFF));
  Clouds(cv, rng, 5, 20, 120, Hex(0xFFFFFF), Hex(0xD0E0F2));
  Skyline(cv, rng, 252, 30, 110, Hex(0xB0BCCC), Hex(0xE8F4FF), 0.2f, false, 30, 60);
  // The road across the picture and the side street running back to the right.
  Fill(cv, Box({320, 371}, 330, 120), VGrad(250, 480, Hex(0x8A8E96), Hex(0x60646C)));
  Fill(cv, Box({320, 257}, 330, 6), [](Vec2) { return Hex(0xC4BAA8); });
  for (int i = 0; i < 5; ++i) {
    // The stripes grow towards the viewer in place, thickness and width: the first starts at 356
    // and is 9 thick, the last at 356 + 96 + 24 = 476 and is 15 thick. This stands in for
    // perspective, since the scene has no View.
    float y0 = 356 + i * 24.0f + i * i * 1.5f, h = 9 + i * 1.5f, w = 70 + i * 8.0f;
    cv.Draw(Box({470, y0 + h / 2}, w, h / 2), ::Flat(Hex(0xF2F2EC)));
  }
  cv.Draw(Box({320, 352}, 330, 1.5f), ::Flat(Hex(0xF2F2EC)));
  Fill(cv, Box({160, 330}, 180, 16), [](Vec2) { return Hex(0xC4BAA8); });
  // The shop on the corner.
  Style wall = Cel(Hex(0xF0E2C8));
  cv.Draw(Box({150, 210}, 150, 110), wall);
  // The lit window ends its upper edge at row 210, where the awning's lower edge comes down to
  // meet it.
  Fill(cv, Box({150, 260}, 130, 50), VGrad(210, 310, Hex(0xFFF8E0), Hex(0xE8D0A0)));
  for (float x : {60.0f, 150.0f, 240.0f}) cv.Draw(Box({x, 262}, 2, 48), ::Flat(Hex(0x8A7A60)));
  for (int i = 0; i < 8; ++i)
    cv.Draw(Box({40 + i * 28.0f, 290}, 9, 14, 2), Cel(Hsv(i * 45.0f, 0.6f, 0.9f), 1.0f));
  Shape awning = Polygon({{0, 180}, {300, 180}, {310, 210}, {-10, 210}});
  Fill(cv, awning,
       [](Vec2 p) { return std::fmod(p.x / 30 + 10, 1.0f) < 0.5f ? Hex(0x3AA86A) : Hex(0xFFFFFF); });
  cv.Draw(Box({150, 150}, 120, 18, 4), Cel(Hex(0xE8503A)));
  for (int i = 0; i < 5; ++i) cv.Draw(Circle({70 + i * 40.0f, 150}, 9), Cel(Hex(0xFFF2D0), 1.0f));
  // A red vending machine with its lit panel and buttons.
  Style vend = Cel(Hex(0xD8283A), 2);
  vend.gloss = 0.3f;
  cv.Draw(Box({345, 258}, 34, 70, 4), vend);
  Fill(cv, Box({345, 226}, 26, 28, 2), VGrad(198, 254, Hex(0xF0F8FF), Hex(0xB8D8F0)));
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 4; ++i)
      cv.Draw(Box({328 + i * 11.0f, 210 + r * 26.0f}, 4, 9, 2),
              Cel(Hsv(i * 80.0f + r * 40, 0.6f, 0.9f), 0.8f));
  cv.Draw(Box({345, 300}, 20, 6, 1), ::Flat(Hex(0x2A1A1A)));
  Glow(img, {345, 226}, 50, Hex(0xE8F4FF), 0.25f);
  // The traffic mirror on its pole and a street sign.
  cv.Draw(Capsule({470, 340}, {470, 150}, 4), Cel(Hex(0xE8803A), 1.2f));
  Style mirror = Cel(Hex(0xE8803A), 2);
  cv.Draw(Circle({470, 130}, 28), mirror);
  // The reflecting face has a radius of 21 inside a disc of 28, leaving a rim 7 pixels wide. The
  // disc also covers the upper end of the pole.
  Fill(cv, Circle({470, 130}, 21),
       [](Vec2 p) { return Mix(Hex(0xD8ECFF), Hex(0x8AA8C8), Clamp01((p.y - 110) / 40)); });
  cv.Draw(Capsule({560, 340}, {560, 170}, 3), Cel(Hex(0x9AA0A8), 1.0f));
  cv.Draw(Circle({560, 170}, 20), Cel(Hex(0x2A5AC8), 1.5f));
  cv.Draw(Polygon({{548, 176}, {560, 158}, {572, 176}}), ::Flat(Hex(0xFFFFFF)));
  // Painted after the sign's pole so that it hides the foot, which ends at row 340 inside this
  // strip.
  Fill(cv, Box({560, 338}, 80, 8), [](Vec2) { return Hex(0xC4BAA8); });
}

// The town from a hillside: roofs and streets below, the centre's towers, hills far off.
void PaintTown(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 260, Hex(0x58A6F0), Hex(0xD4EEFF));
  Clouds(cv, rng, 6, 20, 140, Hex(0xFFFFFF), Hex(0xD0E2F4));
  cv.Draw(Ellipse({160, 250}, 260, 60), ::Flat(Hex(0x9AC0B8)));
  cv.Draw(Ellipse({520, 246}, 240, 70), ::Flat(Hex(0x8CB4AC)));
  Skyline(cv, rng, 250, 40, 130, Hex(0xB8C8DC), Hex(0xE8F6FF), 0.25f, false, 22, 46);
  // Rows of houses: many small roofs, nearer rows larger, over the green of gardens and streets.
  Fill(cv, Box({320, 366}, 320, 116), VGrad(250, 480, Hex(0x9AB89A), Hex(0x6A9A5A)));
  for (int row = 0; row < 6; ++row) {
    // Rows spread out and grow as they come nearer: from y 262 at scale 0.6 to y 497 at scale 2.2.
    // Far rows are drawn first, so nearer roofs cover the houses behind.
    float y = 262 + row * row * 7.0f + row * 12.0f, s = 0.6f + row * 0.32f;
    // Each row starts at a random point left of the picture and adds a random gap, so houses do
    // not line up in columns.
    for (float x = rng.Range(-30, 0); x < 660; x += 36 * s + rng.Range(0, 10 * s)) {
      Rgb wallC = Hsv(rng.Range(20, 60), rng.Range(0.08f, 0.25f), rng.Range(0.85f, 1.0f));
      // Half the roofs are blue and half red to orange, each with its own brightness.
      Rgb roof =
          Hsv(rng.Range(0, 1) < 0.5f ? rng.Range(200, 230) : rng.Range(0, 20), 0.5f, rng.Range(0.5f, 0.75f));
      cv.Draw(Box({x, y + 8 * s}, 15 * s, 10 * s), Cel(wallC, 0.8f));
      cv.Draw(Polygon({{x - 19 * s, y}, {x, y - 12 * s}, {x + 19 * s, y}}), Cel(roof, 0.8f));
      cv.Draw(Box({x - 6 * s, y + 8 * s}, 3 * s, 3 * s), ::Flat(Hex(0x5A7A9A)));
      if (rng.Uniform() < 0.25f) Leaves(cv, rng, {x + 20 * s, y + 6 * s}, 16 * s, Hex(0x5AA84A), 3, 0.8f);
    }
  }
  // The railing of the lookout in front.
  Style rail = Cel(Hex(0x8A6A4A), 1.5f);
  cv.Draw(Box({320, 430}, 330, 5), rail);
  cv.Draw(Box({320, 462}, 330, 4), rail);
  // The posts run from row 422 to 482, past the lower edge, and are drawn over both rails.
  for (float x = 20; x < 640; x += 80) cv.Draw(Box({x, 452}, 5, 30), rail);
}

// A corridor of a ship or station: panelled walls, a lit seam along the floor, a sealed
// door glowing at the end.
void PaintPassage(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 230, 320};
  const float Y = -1.6f, X = 2.2f, T = 1.8f, Z1 = 14;
  // An octagonal section: walls, slanted upper and lower panels, floor and ceiling.
  auto panel = [&](Vec3 a, Vec3 b, Rgb c) {
    Fill(cv, v.Quad({a.x, a.y, 0.5f}, {b.x, b.y, 0.5f}, {b.x, b.y, Z1}, {a.x, a.y, Z1}),
         [&](Vec2 p) { return Scale(c, 0.85f + 0.15f * std::sin(p.x * 0.05f + p.y * 0.05f)); });
  };
  // The eight calls go once round the section, each starting at the corner where the one before
  // ended. A gap between two of them would let the bare canvas show through.
  panel({-X + 0.8f, T, 0}, {X - 0.8f, T, 0}, Hex(0x6A7488));
  panel({X - 0.8f, T, 0}, {X, T - 0.8f, 0}, Hex(0x7A8498));
  panel({X, T - 0.8f, 0}, {X, Y + 0.6f, 0}, Hex(0x8A94A8));
  panel({X, Y + 0.6f, 0}, {X - 0.6f, Y, 0}, Hex(0x6A7488));
  panel({X - 0.6f, Y, 0}, {-X + 0.6f, Y, 0}, Hex(0x4A5264));
  panel({-X + 0.6f, Y, 0}, {-X, Y + 0.6f, 0}, Hex(0x6A7488));
  panel({-X, Y + 0.6f, 0}, {-X, T - 0.8f, 0}, Hex(0x8A94A8));
  panel({-X, T - 0.8f, 0}, {-X + 0.8f, T, 0}, Hex(0x7A8498));
  // Ribs every few steps, with lights along the upper edges.
  for (float z = 1.0f; z < Z1; z += 1.6f) {
    // The same eight corners as the panels, with the first repeated to close the loop. If the
    // section changes, change both.
    std::vector<Vec2> rib = {v.P({-X + 0.8f, T, z}), v.P({X - 0.8f, T, z}),  v.P({X, T - 0.8f, z}),
                             v.P({X, Y + 0.6f, z}),  v.P({X - 0.6f, Y, z}),  v.P({-X + 0.6f, Y, z}),
                             v.P({-X, Y + 0.6f, z}), v.P({-X, T - 0.8f, z}), v.P({-X + 0.8f, T, z})};
    cv.Draw(Polyline(rib, 7.0f / z + 0.6f), ::Flat(Hex(0x3A4254)));
    for (float s : {-1.0f, 1.0f}) {
      // The lamp lies at the middle of the slanted upper panel, 0.4 in from wall and ceiling, and
      // halfway between this rib and the next.
      Vec2 l = v.P({s * (X - 0.4f), T - 0.4f, z + 0.8f});
      Glow(img, l, 50 / z + 4, Hex(0x8AE0FF), 0.55f);
    }
  }
  for (float s : {-1.0f, 1.0f})
    cv.Draw(Polyline({v.P({s * (X - 0.6f), Y + 0.01f, 0.6f}), v.P({s * (X - 0.6f), Y + 0.01f, Z1})}, 1.4f),
            ::Flat(Hex(0x6AD8FF)));
  // Floor grating.
  for (float z = 0.6f; z < Z1; z += 0.4f)
    cv.Draw(Polyline({v.P({-X + 0.7f, Y + 0.01f, z}), v.P({X - 0.7f, Y + 0.01f, z})}, 2.0f / z),
            ::Flat(Hex(0x363C4A)));
  // The door: two leaves with a glowing seam and a panel light.
  Shape door = v.Front(-X + 0.6f, Y, X - 0.6f, T - 0.3f, Z1 - 0.01f);
  Fill(cv, door, VGrad(150, 320, Hex(0x9AA4B8), Hex(0x6A7488)));
  // Top and bottom of the door's middle line. The seam and the centre of its glow are both taken
  // from these two points.
  Vec2 d0 = v.P({0, T - 0.3f, Z1}), d1 = v.P({0, Y, Z1});
  cv.Draw(Polyline({d0, d1}, 1.5f), ::Flat(Hex(0xE8FFFF)));
  Glow(img, Lerp(d0, d1, 0.5f), 60, Hex(0x6AD8FF), 0.5f);
  Glow(img, v.P({X - 0.9f, 0.2f, Z1}), 8, Hex(0x5AFF8A), 1.0f);
  (void)rng;
}

// Rows: output place. The places are painted at 640x480 and scaled to the recipe's size.
void GenerateStageBackgrounds(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  // Checked before the rows are read, so a bad size stops the bake before anything is painted.
  if (W < 64 || H < 48 || W > 1280 || H > 960) throw BakeError("size is 64x48 to 1280x960");
  if (r.rows.empty()) throw BakeError("the recipe lists no stage");
  std::vector<std::pair<std::string, PlacePainter>> jobs;
  // All rows are checked before any painting, so a mistake in the last one is reported at once and
  // no picture has been emitted.
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.size() != 2) throw BakeError(where + ": expected output place");
    auto it = StagePlaces().find(row.fields[1]);
    if (it == StagePlaces().end()) {
      std::string list;
      // Lists the known names in the error. They come out in alphabetical order because the table
      // is a std::map.
      for (const auto& [name, fn] : StagePlaces()) list += (list.empty() ? "" : ", ") + name;
      throw BakeError(where + ": no place \"" + row.fields[1] + "\" (places: " + list + ")");
    }
    jobs.emplace_back(row.fields[0], it->second);
  }
  // One slot per job, sized in advance. Each parallel job writes only its own, so no lock is
  // needed and the vector does not move under them.
  std::vector<Bytes> out(jobs.size());
  ParallelFor(jobs.size(), [&](size_t i) {
    Canvas cv(640, 480, {0, 0, 0, 1});
    // The seed is the output name, not the place. The result does not depend on thread or row
    // order, and one place written to two outputs gets two different sets of clouds.
    Rng rng(HashString(jobs[i].first));
    jobs[i].second(cv, rng);
    // Sets every pixel opaque before scaling, whatever alpha the painters left behind.
    for (auto& p : cv.img.px) p.a = 1;
    out[i] = EncodeBmp24(W == 640 && H == 480 ? cv.img : Resample(cv.img, W, H));
  });
  // Emitting waits until all jobs are done and runs on one thread, so outputs come in the order of
  // the rows and ctx is not shared between threads.
  for (size_t i = 0; i < jobs.size(); ++i) ctx.Emit(jobs[i].first, std::move(out[i]));
}

}  // namespace

// The table that turns a recipe's place name into its painter. It is built on the first call,
// which the language makes thread-safe, and lives until the program ends, so references and
// iterators into it stay good. A new painter needs an entry here to be reachable.
const std::map<std::string, PlacePainter>& StagePlaces() {
  static const std::map<std::string, PlacePainter> places = {
      {"earth", PaintEarth},
      {"rooftop", PaintRooftop},
      {"gym", PaintGym},
      {"school_road", PaintSchoolRoad},
      {"evening_sky", PaintEveningSky},
      {"bushes", PaintBushes},
      {"night_sky", PaintNightSky},
      {"night_city", PaintNightCity},
      {"back_alley", PaintBackAlley},
      {"dock", PaintDock},
      {"operator_room", PaintOperatorRoom},
      {"guild", PaintGuild},
      {"bar", PaintBar},
      {"hallway", PaintHallway},
      {"entrance", PaintEntrance},
      {"town", PaintTown},
      {"street_corner", PaintStreetCorner},
      {"main_street", PaintMainStreet},
      {"passage", PaintPassage},
  };
  return places;
}

void RegisterStageGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"stage_backgrounds", GenerateStageBackgrounds});
}
