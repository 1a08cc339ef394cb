// Conversation backgrounds: one place per row ("output place world"). The places the battle
// has a stage for are painted by the stage's painter; the rest are painted here in the same
// outlined style. Each picture is then softened into broad strokes (so the text boxes in front
// of it stay easy to read), toned toward its world's palette and given a faint canvas grain.
#include <algorithm>
#include <cmath>
#include <map>

#include "bake_generators.h"
#include "bake_noise.h"
#include "bake_paint.h"
#include "bake_scene.h"

namespace {

// Single-precision pi for the angles here: quarter turns of the mill sails, the polar sky of the
// clouded town and the ring of floor marks in the mixer.
const float kPi = float(M_PI);

// Wooden planks running across a floor seen in view v at height y.
std::function<Rgb(Vec2)> FloorPlanks(const View& v, float y, Rgb near, Rgb far, float across = 3.0f) {
  // Runs the projection backwards: a pixel below the horizon row v.cy gives its depth z, and z
  // gives the sideways place x. With v = {320, 220, 330} and y = -1.6, row 480 is z = 528 / 260,
  // about 2.03. y must be negative, below the eye. The lambda holds its own copy of v, so the
  // result can outlive the caller's view.
  return [=](Vec2 p) {
    // The divisor is held at 1 or more, so pixels on or above the horizon get a large finite depth
    // instead of dividing by zero or turning negative.
    float z = v.f * -y / std::max(1.0f, p.y - v.cy), x = (p.x - v.cx) * z / v.f;
    float plank = std::floor(x * across);
    // Depth fades near into far and stays at far from z = 8 on. The sine of the plank number gives
    // each plank one steady brightness between 0.82 and 1.02, with no random draw needed.
    Rgb c = Scale(Mix(near, far, Clamp01(z / 8)), 0.92f + 0.1f * std::sin(plank * 12.9898f));
    // The joint's width in the world grows with z, which cancels the perspective and keeps it the
    // same on screen: with f = 330 and across = 3 it reaches 0.04 * 330 / 3 = 4.4 pixels either
    // side. From z = 12.5 the limit passes 0.5 and the whole floor would count as joint, so keep
    // planked floors shorter than that.
    if (std::fabs(x * across - std::round(x * across)) < 0.04f * z) c = Scale(c, 0.82f);
    return c;
  };
}

// Square floor tiles or deck plates seen in view v at height y.
std::function<Rgb(Vec2)> FloorTiles(const View& v, float y, Rgb tile, Rgb seam, float per = 1.0f) {
  // Uses the same backward projection as FloorPlanks, but tests z as well as x, so seams run both
  // across and away from the eye.
  return [=](Vec2 p) {
    float z = v.f * -y / std::max(1.0f, p.y - v.cy), x = (p.x - v.cx) * z / v.f;
    // Seams that run away keep their width on screen, while those that lie across get thinner with
    // distance. The limit reaches half a tile at z of about 16.7, beyond which nothing but seam is
    // left; the deepest floor using this ends at z = 14.
    bool s = std::fabs(x * per - std::round(x * per)) < 0.03f * z ||
             std::fabs(z * per - std::round(z * per)) < 0.03f * z;
    // The tile's column and row numbers feed one sine, so a whole tile shares one brightness
    // between 0.90 and 1.00.
    return s ? seam
             : Scale(tile, 0.95f + 0.05f * std::sin(std::floor(x * per) * 3.1f + std::floor(z * per) * 7.3f));
  };
}

// A box room seen from its open front: back wall, side walls, ceiling and floor.
void Room(Canvas& cv, const View& v, float X, float Y, float T, float Z1, Rgb back, Rgb side, Rgb ceiling) {
  // X is half the width, Y the floor height (negative, below the eye), T the ceiling height and Z1
  // the depth of the back wall. Surfaces start at z = 0.5 because the projection divides by depth
  // and cannot reach the eye itself. The floor is not painted here: a caller has to fill v.Flat(Y,
  // ...) afterwards with its own pattern.
  Fill(cv, v.Flat(T, -X, X, 0.5f, Z1), VGrad(0, v.cy, Scale(ceiling, 0.85f), ceiling));
  for (float s : {-1.0f, 1.0f})
    Fill(cv, v.Side(s * X, 0.5f, Z1, Y, T), VGrad(0, 480, side, Scale(side, 0.85f)));
  // The back wall goes on last and covers any overlap where the ceiling and side walls meet it. It
  // is one flat colour, which is why the rooms with boarded walls fill their surfaces themselves
  // instead of calling Room.
  Fill(cv, v.Front(-X, Y, X, T, Z1), [=](Vec2) { return back; });
}

// A window onto a daytime sky on a wall facing the eye.
void SkyWindow(Canvas& cv, const View& v, float x0, float y0, float x1, float y1, float z, Rgb frame) {
  // y1 is the upper edge and y0 the lower one. Both are projected to screen rows first, so the
  // gradient spans exactly the window whatever its depth.
  Fill(cv, v.Front(x0, y0, x1, y1, z),
       VGrad(v.P({0, y1, z}).y, v.P({0, y0, z}).y, Hex(0x5AA8F0), Hex(0xD8F0FF)));
  Vec2 a = v.P({x0, y1, z}), b = v.P({x1, y0, z});
  // Three small clouds sit at 0.25, 0.55 and 0.85 of the way from the top left to the bottom right
  // corner. Their width follows the projected window, but their height and shift are in pixels, so
  // they suit a window of roughly the size used here.
  for (int i = 0; i < 3; ++i)
    cv.Draw(Ellipse(Lerp(a, b, 0.25f + 0.3f * i) + Vec2{0, -8.0f + 6 * i}, (b.x - a.x) * 0.12f, 5),
            Flat(Hex(0xFFFFFF)));
  // Nearer frames are thicker: at z = 5.59 this gives about 1.7 pixels. The frame and its two bars
  // come after the sky and clouds so that they cover the sky's edge.
  float w = 4.0f / z + 1;
  cv.Draw(
      Polyline({v.P({x0, y0, z}), v.P({x1, y0, z}), v.P({x1, y1, z}), v.P({x0, y1, z}), v.P({x0, y0, z})}, w),
      Flat(frame));
  cv.Draw(Polyline({v.P({(x0 + x1) / 2, y0, z}), v.P({(x0 + x1) / 2, y1, z})}, w * 0.7f), Flat(frame));
  cv.Draw(Polyline({v.P({x0, (y0 + y1) / 2, z}), v.P({x1, (y0 + y1) / 2, z})}, w * 0.7f), Flat(frame));
}

// ---- places of the story --------------------------------------------------------------

void PaintSphereSpace(Canvas& cv, Rng& rng) {
  // Paints back to front: gradient, two glows, stars, rings, then spheres. The random draws come
  // from one shared sequence, so adding or removing a draw early in a painter shifts everything
  // random after it in that picture.
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x0E0828), Hex(0x2E1A5A));
  Glow(img, {180, 160}, 260, Hex(0x6A3AB8), 0.35f);
  Glow(img, {500, 360}, 220, Hex(0x2A7AA8), 0.3f);
  Stars(img, rng, 380, 0, float(img.h));
  // Faint rings of light circling the middle, as if the spheres orbit something unseen.
  for (float r : {150.0f, 230.0f, 320.0f}) {
    Style ring = Flat(Hex(0xB8A8FF));
    ring.alpha = 0.18f;
    cv.Draw(Ellipse({320, 250}, r * 1.3f, r * 0.35f, -0.12f), ring);
    // The ring is what remains between two ellipses: the second is 3 pixels narrower and 2 pixels
    // lower and is laid on in a dark violet. It is as translucent as the first, so it dims the
    // inside without hiding the stars and the smaller rings already there.
    Style hole = Flat(Hex(0x1A1040));
    hole.alpha = 0.18f;
    cv.Draw(Ellipse({320, 250}, r * 1.3f - 3, r * 0.35f - 2, -0.12f), hole);
  }
  const Rgb hues[] = {Hex(0x9A6AF0), Hex(0x4AC8E8), Hex(0xF0C85A), Hex(0xF07AB8), Hex(0x6AE0A0)};
  for (int i = 0; i < 18; ++i) {
    // depth climbs from 0 to 17/18, so the later spheres are larger and cover the earlier ones.
    // The first has a radius of 6 to 12 and is mixed half with the sky colour; the last has 6 +
    // 0.89 * 60, about 59.5 to 65.5 at most by the random part, and is almost pure hue.
    float depth = float(i) / 18;  // small and far first
    Vec2 c{rng.Range(20, 620), rng.Range(30, 450)};
    Sphere(cv, c, 6 + depth * depth * 60 + rng.Range(0, 6),
           Mix(hues[rng.Next() % 5], Hex(0x2E1A5A), 0.5f * (1 - depth)));
  }
}

void PaintBedroom(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  // The view is horizon centre x, horizon row and focal length. Objects below are given in room
  // units and projected through it, and what is drawn later covers what is drawn earlier, so the
  // calls run roughly from the back wall toward the eye.
  View v{320, 220, 330};
  const float X = 3.4f, Y = -1.6f, T = 2.2f, Z1 = 5.6f;
  Room(cv, v, X, Y, T, Z1, Hex(0xF2E4C8), Hex(0xE8D6B4), Hex(0xF4EEE0));
  Fill(cv, v.Flat(Y, -X, X, 0.5f, Z1), FloorPlanks(v, Y, Hex(0xC88A52), Hex(0xB07840)));
  SkyWindow(cv, v, -1.2f, -0.1f, 1.0f, 1.6f, Z1 - 0.01f, Hex(0xF8F4EA));
  for (float s : {-1.0f, 1.0f}) {
    // The window runs from -1.2 to 1.0 and is centred on -0.1, so the curtains are not mirrored
    // about 0. With a half width of 0.35 they end at -1.35 and start at 1.15, leaving the same
    // 0.15 of wall on both sides; move them together with the window.
    float x = s < 0 ? -1.7f : 1.5f;
    Fill(cv, v.Front(x - 0.35f, -0.5f, x + 0.35f, 1.8f, Z1 - 0.02f),
         [](Vec2 p) { return Scale(Hex(0x7AB0D8), 0.9f + 0.1f * std::sin(p.x * 0.5f)); });
  }
  // The shaft starts near the middle of the window and lands on the floor. It is added before the
  // furniture, so the bed and desk are painted over it.
  LightShaft(img, v.P({-0.1f, 0.8f, Z1}), {260, 470}, 50, 130, Hex(0xFFF2C8), 0.25f);
  // The bed along the left wall: frame, mattress, quilt, pillow.
  Style frame = Cel(Hex(0x8A5A34));
  // The bed is a box from the left wall to x = -1.7, with its top at -1.0 and its foot at z = 2.2.
  // The long side and the foot end come first, then the quilt over them, then the pillow a little
  // higher.
  cv.Draw(v.Quad({-1.7f, -1.0f, 2.2f}, {-1.7f, -1.0f, Z1}, {-1.7f, Y, Z1}, {-1.7f, Y, 2.2f}), frame);
  cv.Draw(v.Front(-X, Y, -1.7f, -1.0f, 2.2f), frame);
  cv.Draw(v.Flat(-1.0f, -X, -1.7f, 2.2f, Z1), Cel(Hex(0x5A8AD0)));
  cv.Draw(v.Flat(-0.96f, -X, -1.75f, 4.6f, 5.4f), Cel(Hex(0xF8F8F0)));
  // The quilting lines lie at z = 2.5 to 4.0, short of the pillow, which begins at 4.6.
  for (int i = 0; i < 4; ++i)
    cv.Draw(Polyline({v.P({-X, -0.99f, 2.5f + i * 0.5f}), v.P({-1.7f, -0.99f, 2.5f + i * 0.5f})}, 1.2f),
            Flat(Hex(0x4A78B8)));
  // The desk against the back wall on the right, its chair, the lamp and a shelf of books.
  cv.Draw(v.Front(1.3f, Y, 2.1f, -0.62f, 4.6f), Cel(Hex(0xA87A44)));
  cv.Draw(v.Front(1.3f, -0.62f, 3.3f, -0.5f, 4.6f), Cel(Hex(0xB88A50)));
  cv.Draw(v.Flat(-0.5f, 1.3f, 3.3f, 4.6f, Z1 - 0.02f), Cel(Hex(0xC8965A)));
  for (int i = 0; i < 3; ++i)
    cv.Draw(Box(v.P({1.7f, -0.8f - i * 0.26f, 4.59f}), 8, 1.5f), Flat(Hex(0x6A4A2A)));
  cv.Draw(v.Front(2.3f, -1.05f, 3.0f, -0.75f, 3.9f), Cel(Hex(0xE85A5A)));
  cv.Draw(v.Front(2.3f, -0.75f, 3.0f, 0.1f, 4.2f), Cel(Hex(0xE85A5A)));
  for (float x : {2.35f, 2.95f})
    cv.Draw(Polyline({v.P({x, -1.05f, 3.9f}), v.P({x, Y, 3.9f})}, 2.0f), Flat(Hex(0x5A5A64)));
  Vec2 lamp = v.P({3.0f, 0.3f, 5.2f});
  cv.Draw(Polyline({v.P({3.0f, -0.5f, 5.2f}), lamp}, 2.0f), Flat(Hex(0x3A3A44)));
  cv.Draw(Polygon({lamp + Vec2{-13, 9}, lamp + Vec2{13, 9}, lamp + Vec2{6, -6}, lamp + Vec2{-6, -6}}),
          Cel(Hex(0xF0A040), 1.2f));
  Glow(img, lamp + Vec2{0, 16}, 60, Hex(0xFFE0A0), 0.45f);
  cv.Draw(v.Front(1.6f, 1.05f, 3.3f, 1.12f, Z1 - 0.02f), Cel(Hex(0x9A6A3A), 1.0f));
  // Books are 0.11 wide at a step of 0.14, which leaves a thin gap, and the loop stops short of
  // the shelf's end at 3.3. Each takes its own random height and hue.
  for (float x = 1.7f; x < 3.1f; x += 0.14f)
    cv.Draw(v.Front(x, 1.12f, x + 0.11f, 1.12f + rng.Range(0.3f, 0.42f), Z1 - 0.03f),
            Cel(Hsv(rng.Range(0, 360), 0.55f, 0.8f), 1.0f));
  // A poster by the window and a picture over the bed.
  cv.Draw(v.Front(1.5f, -0.1f, 2.5f, 0.9f, Z1 - 0.02f), Cel(Hex(0xF05A5A)));
  cv.Draw(Star(v.P({2.0f, 0.4f, Z1}), 18, 8, 5), Cel(Hex(0xFFE060), 1.0f));
  cv.Draw(v.Side(-X + 0.01f, 3.8f, 4.8f, 0.3f, 1.3f), Cel(Hex(0x6AC8A8)));
  // The rug's rings come from the distance to its centre: a full light and dark pair takes 1 /
  // 0.06, about 16.7 pixels. The ellipse clips the rings, so its centre and the one in the lambda
  // have to stay equal.
  Fill(cv, Ellipse({360, 420}, 150, 36), [](Vec2 p) {
    return std::fmod(Length(p - Vec2{360, 420}) * 0.06f, 1.0f) < 0.5f ? Hex(0xE88AA0) : Hex(0xF4C0C8);
  });
}

void PaintSchoolGate(Canvas& cv, Rng& rng) {
  // This scene is laid out directly in pixels of the 640x480 canvas, with no View. Box takes a
  // centre and half sizes, so the school block at {320, 205} with 300 and 70 covers x 20 to 620
  // and y 135 to 275.
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 300, Hex(0x4C9BE6), Hex(0xCDEBFF));
  Clouds(cv, rng, 5, 20, 110, Hex(0xFFFFFF), Hex(0xCFE0F2));
  // The school: a long white block with rows of windows and a clock in the middle.
  Style wall = Cel(Hex(0xF2EEE4));
  cv.Draw(Box({320, 205}, 300, 70), wall);
  cv.Draw(Box({320, 118}, 46, 26), wall);
  cv.Draw(Circle({320, 116}, 17), Cel(Hex(0xFFFFFF)));
  cv.Draw(Polyline({{320, 116}, {320, 104}}, 1.6f), Flat(Hex(0x2A2A2A)));
  cv.Draw(Polyline({{320, 116}, {329, 119}}, 1.6f), Flat(Hex(0x2A2A2A)));
  // Windows stand every 34 pixels. The top row leaves out the ones within 30 pixels of the middle,
  // at x = 312 and 346, which keeps the wall under the clock block plain.
  for (int row = 0; row < 3; ++row)
    for (float x = 40; x < 610; x += 34)
      if (std::fabs(x - 320) > 30 || row > 0)
        cv.Draw(Box({x, 160.0f + row * 36}, 12, 10), Cel(Hex(0x8CC4EC), 1.0f));
  cv.Draw(Box({320, 262}, 36, 14), Cel(Hex(0x7A8EA8)));
  // The yard, the path to the doors and the trees in bloom.
  Fill(cv, Box({320, 380}, 320, 110), VGrad(275, 460, Hex(0xD8C8A4), Hex(0xC4B08A)));
  // The path widens from 60 pixels at the doors to 300 at the lower edge, which gives the depth
  // that a View supplies in the indoor scenes.
  Fill(cv, Polygon({{290, 275}, {350, 275}, {470, 480}, {170, 480}}), [](Vec2) { return Hex(0xB8AE9E); });
  for (float x : {60.0f, 150.0f, 500.0f, 590.0f}) {
    cv.Draw(Capsule({x, 300}, {x, 240}, 6), Cel(Hex(0x6A4A3A)));
    Leaves(cv, rng, {x, 225}, 60, Hex(0xF6B8CC), 12, 1.0f);
  }
  // The gate: stone pillars with the name plate, and the sliding railing drawn back.
  Style stone = Cel(Hex(0xB8B4AC), 2);
  for (float x : {150.0f, 490.0f}) {
    cv.Draw(Box({x, 340}, 26, 110), stone);
    cv.Draw(Box({x, 228}, 32, 8), Cel(Hex(0x9A968E)));
  }
  cv.Draw(Box({490, 320}, 14, 40, 2), Cel(Hex(0xC8A860), 1.2f));
  for (int i = 0; i < 4; ++i) cv.Draw(Box({490, 296.0f + i * 14}, 8, 2), Flat(Hex(0x5A4020)));
  Style rail = Cel(Hex(0x5A6A7A), 1.2f);
  // The rails reach from -6 to 126, just meeting the left pillar, whose edge is at 124. The
  // opening between the pillars stays free, so the gate reads as open.
  cv.Draw(Box({60, 372}, 66, 4), rail);
  cv.Draw(Box({60, 432}, 66, 4), rail);
  for (float x = 0; x < 126; x += 12) cv.Draw(Box({x, 402}, 2.5f, 32), rail);
  Fill(cv, Box({320, 464}, 320, 16), [](Vec2) { return Hex(0x8A8E96); });
}

void PaintClassroom(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  // The walls are deep here, with the back wall at z = 8, so the board and clock come out small;
  // their line widths and radii are given in pixels to match that depth.
  View v{320, 210, 320};
  const float X = 5.0f, Y = -1.6f, T = 2.6f, Z1 = 8;
  Room(cv, v, X, Y, T, Z1, Hex(0xEDE4CC), Hex(0xE6DCC2), Hex(0xF2EEE2));
  Fill(cv, v.Flat(Y, -X, X, 0.5f, Z1), FloorPlanks(v, Y, Hex(0xC89A62), Hex(0xB0844E), 2.0f));
  // Windows down the left wall with the day outside.
  for (float z = 1.0f; z < Z1 - 0.5f; z += 1.6f) {
    Fill(cv, v.Side(-X, z, z + 1.3f, -0.4f, 2.1f), VGrad(0, 400, Hex(0x7CC0FF), Hex(0xDAF2FF)));
    // The bar sits at 0.85, halfway between the sill at -0.4 and the top at 2.1. Its width is 6 /
    // z, so it thins from 6 pixels at z = 1 to about 1.4 at z = 4.2.
    cv.Draw(Polyline({v.P({-X, 0.85f, z}), v.P({-X, 0.85f, z + 1.3f})}, 6.0f / z), Flat(Hex(0xB8B8B0)));
  }
  Glow(img, {60, 200}, 240, Hex(0xFFF6D8), 0.3f);
  // The blackboard with the day's chalk, the clock over it and the teacher's desk.
  cv.Draw(v.Front(-3.2f, -0.2f, 3.2f, 1.7f, Z1 - 0.01f), Cel(Hex(0x2E5A48), 2));
  Vec2 b0 = v.P({-3.0f, 1.5f, Z1});
  // Each chalk line is a wobbly run of 13 points. The random step is drawn again for every point
  // and multiplied by k, so the spread grows along the line: at k = 12 the point lands 70 to 106
  // pixels from b0. Neighbouring points may even swap order, which makes the line double back like
  // handwriting.
  for (int i = 0; i < 4; ++i) {
    std::vector<Vec2> line;
    for (int k = 0; k <= 12; ++k)
      line.push_back(b0 + Vec2{10.0f + k * rng.Range(5, 8), 10.0f + i * 13 + rng.Range(-1, 1)});
    cv.Draw(Polyline(line, 1.0f), Flat(Hex(0xE8F0E8)));
  }
  cv.Draw(Ring(v.P({2.0f, 0.9f, Z1}), 16, 2), Flat(Hex(0xE8F0E8)));
  cv.Draw(Circle(v.P({0, 2.15f, Z1}), 10), Cel(Hex(0xFFFFFF), 1.2f));
  cv.Draw(v.Front(-1.2f, Y, 1.2f, -0.75f, 6.6f), Cel(Hex(0x9A6A3A)));
  cv.Draw(v.Flat(-0.75f, -1.25f, 1.25f, 6.6f, 7.2f), Cel(Hex(0xB88250)));
  // Rows of desks and chairs facing the board.
  for (float z = 5.6f; z >= 1.8f; z -= 1.15f)
    for (float x = -3.6f; x <= 3.7f; x += 1.45f) {
      float k = 1.0f / z;
      cv.Draw(v.Quad({x - 0.45f, -0.75f, z}, {x + 0.45f, -0.75f, z}, {x + 0.45f, -0.75f, z + 0.5f},
                     {x - 0.45f, -0.75f, z + 0.5f}),
              Cel(Hex(0xD8B07A), 1.0f));
      cv.Draw(v.Front(x - 0.45f, -0.85f, x + 0.45f, -0.75f, z), Cel(Hex(0xA8804E), 1.0f));
      // The legs thin with distance through k = 1 / z, from about 1.9 pixels in the nearest row to
      // about 1.0 in the farthest; the added 0.5 keeps them from fading out.
      for (float s : {-1.0f, 1.0f})
        cv.Draw(Polyline({v.P({x + s * 0.4f, -0.85f, z}), v.P({x + s * 0.4f, Y, z})}, 3 * k + 0.5f),
                Flat(Hex(0x6A6A72)));
      // The chair stands 0.35 nearer to the eye than its desk and rises above the desk top, so it
      // has to come last for its desk.
      cv.Draw(v.Front(x - 0.3f, -1.1f, x + 0.3f, -0.55f, z - 0.35f), Cel(Hex(0xC89A62), 1.0f));
    }
}

void PaintSchoolStore(Canvas& cv, Rng& rng) {
  // A shallow shop, with the back wall at z = 3.8 and the counter at 1.5. The shelves are finished
  // first, because the counter, glass case and till overlap the lower part of the picture.
  View v{320, 190, 320};
  const float X = 3.2f, Y = -1.6f, T = 1.9f, Z1 = 3.8f;
  Room(cv, v, X, Y, T, Z1, Hex(0xF0E8D4), Hex(0xE4DAC4), Hex(0xF4F0E4));
  Fill(cv, v.Flat(Y, -X, X, 0.5f, Z1), FloorTiles(v, Y, Hex(0xD8D0C0), Hex(0xA8A090), 2.0f));
  // Shelves on the back wall: bread rolls, drinks, notebooks, with price cards on the edges.
  for (int s = 0; s < 3; ++s) {
    float y = -0.55f + s * 0.62f;
    cv.Draw(v.Front(-2.9f, y - 0.06f, 2.9f, y, Z1 - 0.05f), Cel(Hex(0xA8784A), 1.0f));
    for (float x = -2.7f; x < 2.75f; x += 0.3f) {
      // p is the point on the shelf where the item stands. Each shape is lifted by about its own
      // half height, for example 18 for a drink with a half height of 18, so its foot rests on the
      // board. Change a size and its offset together.
      Vec2 p = v.P({x, y, Z1 - 0.1f});
      if (s == 0)
        cv.Draw(Ellipse(p + Vec2{0, -10}, 11, 9), Cel(Hex(0xE0A858), 1.2f));
      else if (s == 1)
        cv.Draw(Box(p + Vec2{0, -18}, 7, 18, 4), Cel(Hsv(rng.Range(0, 360), 0.55f, 0.9f), 1.2f));
      else
        cv.Draw(Box(p + Vec2{0, -14}, 10, 14, 1), Cel(Hsv(rng.Range(180, 330), 0.4f, 0.9f), 1.2f));
    }
    for (float x = -2.5f; x < 2.6f; x += 1.0f)
      cv.Draw(Box(v.P({x, y - 0.1f, Z1 - 0.06f}), 11, 6), Cel(Hex(0xFFF8C8), 0.8f));
  }
  // The banner over the shelves, notices on the side walls.
  cv.Draw(v.Front(-2.6f, 1.35f, 2.6f, 1.75f, Z1 - 0.05f), Cel(Hex(0xE8503A)));
  for (int i = 0; i < 5; ++i)
    cv.Draw(Circle(v.P({-2.0f + i * 1.0f, 1.55f, Z1 - 0.06f}), 10), Cel(Hex(0xFFF2D0), 1.0f));
  // The sheets sit 0.01 inside the wall. The hue mixes wall side and index, so the four get
  // different ones: 0 and 150 on the left, 80 and 230 on the right.
  for (float s : {-1.0f, 1.0f})
    for (int i = 0; i < 2; ++i)
      cv.Draw(v.Side(s * (X - 0.01f), 1.4f + i * 1.0f, 2.1f + i * 1.0f, 0.1f, 1.0f),
              Cel(Hsv(40.0f + i * 150 + s * 40, 0.35f, 0.97f), 1.0f));
  // The counter in front with its glass case of sweets and the till.
  cv.Draw(v.Front(-3.0f, Y, 3.0f, -0.85f, 1.5f), Cel(Hex(0xD8D2C4), 2));
  Style glass = Flat(Hex(0xCFEFFF), 1.0f);
  // The pane is translucent and lets the counter front show through. The sweets are drawn after
  // it, so their colours are not dulled by the glass.
  glass.alpha = 0.65f;
  cv.Draw(v.Front(-2.7f, -1.45f, 2.7f, -0.95f, 1.49f), glass);
  for (int row = 0; row < 2; ++row)
    for (float x = -2.5f + row * 0.14f; x < 2.6f; x += 0.28f)
      cv.Draw(Circle(v.P({x, -1.32f + row * 0.2f, 1.48f}), 12),
              Cel(Hsv(rng.Range(0, 360), 0.6f, 0.95f), 1.0f));
  cv.Draw(v.Flat(-0.85f, -3.0f, 3.0f, 1.5f, 1.9f), Cel(Hex(0xB88A58)));
  cv.Draw(Box(v.P({2.2f, -0.6f, 1.7f}), 30, 18, 3), Cel(Hex(0x5A6A7A)));
  cv.Draw(Box(v.P({2.2f, -0.52f, 1.7f}), 20, 6, 1), Flat(Hex(0x8AE0B0)));
  Glow(cv.img, {320, 120}, 320, Hex(0xFFF6E0), 0.2f);
}

void PaintSchoolCloudy(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 330, Hex(0x3E4452), Hex(0x9AA2AE));
  // The cloud bands move down the sky and get paler: 10 to 120 in the darkest greys, then 70 to
  // 200, then 130 to 280 in the lightest. The ranges overlap, so no clear strip of sky is left
  // between them.
  for (int layer = 0; layer < 3; ++layer)
    Clouds(cv, rng, 9, 10.0f + layer * 60, 120.0f + layer * 80,
           Mix(Hex(0x8A909C), Hex(0xC4C8CE), layer / 2.0f), Mix(Hex(0x3A3E48), Hex(0x6A707C), layer / 2.0f),
           1.6f);
  // The school's upper floors and its roof fence, dim under the clouds.
  Style wall = Cel(Hex(0xB8B6B0));
  cv.Draw(Box({320, 400}, 330, 90), wall);
  for (int row = 0; row < 2; ++row)
    for (float x = 24; x < 640; x += 40)
      cv.Draw(Box({x, 360.0f + row * 50}, 14, 13), Cel(Hex(0x6A7888), 1.0f));
  cv.Draw(Box({320, 312}, 330, 4), Cel(Hex(0x7A7A76)));
  Style mesh = Flat(Hex(0x4A524C));
  mesh.alpha = 0.6f;
  // Each wire shifts 40 pixels sideways on its way down. The loop therefore starts and ends well
  // outside the picture: the wire that meets the lower right corner, for instance, begins at x =
  // 680. A loop from 0 to 640 would leave bare triangles at both edges.
  for (float x = -60; x < 700; x += 12) {
    cv.Draw(Capsule({x, 250}, {x + 40, 310}, 0.6f), mesh);
    cv.Draw(Capsule({x, 250}, {x - 40, 310}, 0.6f), mesh);
  }
  cv.Draw(Box({320, 250}, 330, 3), Cel(Hex(0x4A5A4E)));
  // Crows wheeling.
  for (int i = 0; i < 6; ++i) {
    Vec2 b{rng.Range(80, 560), rng.Range(60, 200)};
    cv.Draw(Polyline({b + Vec2{-9, -4}, b, b + Vec2{9, -4}}, 1.4f), Flat(Hex(0x22242A)));
  }
  Glow(img, {470, 90}, 180, Hex(0xD8DCE8), 0.18f);
}

void PaintWoods(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x9AC89A), Hex(0x2E5A34));
  Glow(img, {380, 60}, 260, Hex(0xFFF6C8), 0.5f);
  // Trunks from far (pale, thin) to near (dark, thick), under a ceiling of leaves.
  for (int layer = 0; layer < 3; ++layer) {
    // k is 0 for the farthest layer and 1 for the nearest. Trunks grow from a half width of 6 to
    // 12 up to 20 to 26 and darken, while their number falls from 6 to 4. The far layer has no
    // outline, which helps it sink into the haze.
    float k = layer / 2.0f;
    for (int i = 0; i < 6 - layer; ++i) {
      float x = rng.Range(0, 640), w = 6 + 14 * k + rng.Range(0, 6);
      cv.Draw(Box({x, 240}, w, 260), Cel(Mix(Hex(0x9AA890), Hex(0x4A3424), k), layer == 0 ? 0 : 1.5f));
    }
    for (int i = 0; i < 8; ++i)
      Leaves(cv, rng, {rng.Range(-20, 660), rng.Range(-10, 90)}, 90, Mix(Hex(0x8ABA78), Hex(0x2E7A34), k), 7,
             layer == 0 ? 0 : 1.0f);
  }
  // The sunbeams slant 80 pixels to the left and come after the trunks, so they pass in front of
  // them, but before the path and ferns, which cover their lower ends.
  for (int i = 0; i < 4; ++i) {
    float x = rng.Range(100, 560);
    LightShaft(img, {x, 0}, {x - 80, 480}, 14, 50, Hex(0xFFF2B8), 0.28f);
  }
  // The path winding into the trees and ferns on both sides.
  Fill(cv, Polygon({{300, 300}, {340, 300}, {420, 380}, {520, 480}, {180, 480}, {280, 380}}),
       VGrad(300, 480, Hex(0xA8926A), Hex(0x8A7450)));
  // The first six ferns go to the left side and the other six to the right, which leaves the
  // middle of the path open.
  for (int i = 0; i < 12; ++i)
    Leaves(cv, rng, {i < 6 ? rng.Range(-20, 200) : rng.Range(460, 660), rng.Range(330, 470)}, 70,
           Hex(0x3A8A3A), 7, 1.2f);
  for (int i = 0; i < 16; ++i)
    Glow(img, {rng.Range(0, 640), rng.Range(120, 460)}, rng.Range(8, 20), Hex(0xFFF2B0), 0.28f);
}

// Wooden planks on a wall seen face on: upright boards with dark joints.
std::function<Rgb(Vec2)> Boards(Rgb base, float width) {
  // Works in screen pixels, which suits a wall facing the eye, where all boards have the same
  // depth. Boards vary in brightness from 0.74 to 0.98, and the first 1.2 pixels of each drop by a
  // further 0.25. p.x must not be negative: fmod keeps the sign, so everything left of 0 would
  // count as a joint.
  return [=](Vec2 p) {
    float k = std::floor(p.x / width);
    return Scale(base, 0.86f + 0.12f * std::sin(k * 7.1f) + (std::fmod(p.x, width) < 1.2f ? -0.25f : 0.0f));
  };
}

void PaintTownShop(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 210, 320};
  const float X = 4.5f, Y = -1.6f, T = 2.8f, Z1 = 6;
  // The five surfaces are filled by hand because the back wall is boarded, 22 pixels to a board.
  Fill(cv, v.Front(-X, Y, X, T, Z1), Boards(Hex(0xA8703E), 22));
  for (float s : {-1.0f, 1.0f})
    Fill(cv, v.Side(s * X, 0.5f, Z1, Y, T), VGrad(0, 480, Hex(0x9A6236), Hex(0x7A4A28)));
  Fill(cv, v.Flat(T, -X, X, 0.5f, Z1), [](Vec2) { return Hex(0x5A3A22); });
  Fill(cv, v.Flat(Y, -X, X, 0.5f, Z1), FloorPlanks(v, Y, Hex(0x9A6A40), Hex(0x7A5030), 2.5f));
  // Shelves of jars and potions, lit warm.
  for (int s = 0; s < 3; ++s) {
    float y = -0.2f + s * 0.9f;
    cv.Draw(v.Front(-4.0f, y - 0.08f, 4.0f, y, Z1 - 0.05f), Cel(Hex(0x6A4024), 1.0f));
    // The gap to the next bottle is random, so the number of bottles on a shelf varies with the
    // seed, and with it the number of draws used up before the later shelves.
    for (float x = -3.8f; x < 3.8f; x += rng.Range(0.3f, 0.45f)) {
      Vec2 p = v.P({x, y, Z1 - 0.1f});
      float h = rng.Range(14, 26);
      Style bottle = Cel(Hsv(rng.Range(0, 360), 0.6f, 0.85f), 1.0f);
      bottle.gloss = 0.6f;
      // The bottle is h high and centred h / 2 above the shelf, so it stands on it. The stopper
      // reaches from h - 1 to h + 5 above the shelf and overlaps the glass by a pixel, leaving no
      // gap.
      cv.Draw(Box(p + Vec2{0, -h * 0.5f}, rng.Range(5, 9), h * 0.5f, 4), bottle);
      cv.Draw(Box(p + Vec2{0, -h - 2}, 2.5f, 3), Cel(Hex(0xC8A070), 0.8f));
    }
  }
  // Herbs hanging from the beam, the lantern and the counter with its scales.
  cv.Draw(v.Front(-X, T - 0.2f, X, T - 0.05f, 3.0f), Cel(Hex(0x4A2E1A)));
  for (float x = -3.5f; x < 3.6f; x += 0.7f) {
    Vec2 p = v.P({x, T - 0.2f, 3.0f});
    cv.Draw(Polyline({p, p + Vec2{0, 22}}, 1.0f), Flat(Hex(0x3A2A1A)));
    Leaves(cv, rng, p + Vec2{0, 32}, 16, Hex(0x7A9A4A), 4, 1.0f);
  }
  Vec2 l = v.P({-2.2f, 1.6f, 3.2f});
  // The glow goes under the lantern, so the lantern's own colour and outline stay crisp. The same
  // order is used for the lamp in the clouded town and the lanterns of the card shop.
  Glow(img, l, 160, Hex(0xFFB050), 0.45f);
  cv.Draw(Box(l, 9, 12, 3), Cel(Hex(0xFFD88A), 1.2f));
  cv.Draw(v.Front(-3.5f, Y, 3.5f, -0.5f, 2.2f), Cel(Hex(0x8A5A30), 2));
  cv.Draw(v.Flat(-0.5f, -3.6f, 3.6f, 2.2f, 2.8f), Cel(Hex(0xB07A44)));
  for (float x = -3.0f; x < 3.1f; x += 1.5f)
    cv.Draw(v.Front(x, -1.4f, x + 1.2f, -0.7f, 2.19f), Cel(Hex(0x7A4A28), 1.0f));
  Vec2 sc = v.P({1.8f, -0.5f, 2.5f});
  cv.Draw(Capsule(sc, sc + Vec2{0, -40}, 2), Cel(Hex(0xC8A040), 1.0f));
  cv.Draw(Capsule(sc + Vec2{-30, -40}, sc + Vec2{30, -40}, 2), Cel(Hex(0xC8A040), 1.0f));
  for (float s : {-1.0f, 1.0f}) cv.Draw(Ellipse(sc + Vec2{s * 30, -22}, 14, 4), Cel(Hex(0xD8B050), 1.0f));
  // The darkened corners come last, so they fall on everything painted before.
  Vignette(img, 0.3f);
}

void PaintOutskirts(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 260, Hex(0x5AA8F0), Hex(0xE0F2FF));
  Clouds(cv, rng, 6, 20, 140, Hex(0xFFFFFF), Hex(0xD0E2F4));
  cv.Draw(Ellipse({140, 270}, 260, 50), Flat(Hex(0x9AC0A0)));
  cv.Draw(Ellipse({500, 262}, 280, 60), Flat(Hex(0x8AB890)));
  // The town wall and its roofs far off on the left, a windmill on the right hill.
  Style wall = Cel(Hex(0xC8B8A0), 1.0f);
  cv.Draw(Box({110, 244}, 110, 14), wall);
  for (float x = 10; x < 220; x += 22) cv.Draw(Box({x, 228}, 6, 4), wall);
  for (int i = 0; i < 6; ++i)
    cv.Draw(Polygon({{30.0f + i * 30, 230}, {45.0f + i * 30, 212 - (i % 2) * 8.0f}, {60.0f + i * 30, 230}}),
            Cel(Hex(0xC85A3A), 1.0f));
  cv.Draw(Polygon({{500, 250}, {506, 180}, {518, 180}, {524, 250}}), Cel(Hex(0xF0E8D8)));
  cv.Draw(Polygon({{498, 184}, {512, 168}, {526, 184}}), Cel(Hex(0x8A4A3A)));
  // The same angle turns both the sail and its offset from the hub, so each sail points outward.
  // Its centre is 30 pixels out and its half length 28, so it runs from 2 to 58 pixels from the
  // hub.
  for (int i = 0; i < 4; ++i)
    cv.Draw(Box(Vec2{512, 184} + Rotate({0, -30}, 0.5f + i * kPi / 2), 4, 28, 1, 0.5f + i * kPi / 2),
            Cel(Hex(0xE8E0C8), 1.0f));
  // Fields in stripes, the dirt road out of town and its fence.
  Fill(cv, Box({320, 380}, 320, 110),
       [](Vec2 p) { return Scale(Hex(0x7AB85A), 0.9f + 0.1f * std::sin(p.y * 0.25f + p.x * 0.02f)); });
  Fill(cv, Polygon({{300, 270}, {330, 270}, {460, 480}, {150, 480}}),
       VGrad(270, 480, Hex(0xC8AA78), Hex(0xA88A58)));
  for (int i = 0; i < 8; ++i) {
    // Squaring t bunches the posts in the distance and spreads them toward the eye. Post 4 has t =
    // 0.5 and lies at y = 330, x = 245; post 7 has t = 0.875 and lies at about y = 433, x = 152.
    // The line stays just left of the road's edge.
    float t = i / 8.0f, y = 280 + t * t * 200, x = 290 - 180 * t * t;
    cv.Draw(Box({x - 10, y}, 2 + 3 * t, 6 + 22 * t), Cel(Hex(0x8A6A4A), 1.0f));
    // The rail runs back to the previous post, so the first post has none. 0.125 is one step of i
    // / 8.0f; if the number of posts changes, both have to change.
    if (i)
      cv.Draw(Polyline({{x - 10, y - 4 - 12 * t},
                        {290 - 180 * (t - 0.125f) * (t - 0.125f) - 10,
                         280 + (t - 0.125f) * (t - 0.125f) * 200 - 4 - 12 * t}},
                       1 + t),
              Flat(Hex(0x8A6A4A)));
  }
  for (int i = 0; i < 40; ++i) {
    Vec2 f{rng.Range(0, 640), rng.Range(330, 475)};
    // Flowers that would land on the road are dropped after their position is drawn, so fewer than
    // 40 appear. The colour follows i and not the count of those kept.
    if (f.x > 150 && f.x < 470) continue;
    Rgb petal = i % 3 == 0 ? Hex(0xFFFFFF) : i % 3 == 1 ? Hex(0xFFE060) : Hex(0xF890B8);
    cv.Draw(Circle(f, 3), Flat(petal));
  }
}

void PaintTownClouded(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x241A3A), Hex(0x7A6A88));
  // A slow whirl of dark cloud gathering over the town's centre.
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < img.w; ++x) {
      // The whirl is centred on pixel (330, 70), and the two divisors stretch it into an ellipse.
      // This loop reads the gradient back from the image and darkens it, so it has to run after
      // FillGradient and before clouds and houses are painted.
      Vec2 d{(x - 330) / 320.0f, (y - 70) / 200.0f};
      // Adding r * 4 to the angle turns the noise further the farther out it lies, which bends
      // straight spokes into a spiral.
      float r = Length(d), a = std::atan2(d.y, d.x) + r * 4;
      // The angle is turned into a fraction of a full turn. The + 1 keeps it positive before fmod,
      // since atan2 goes down to minus half a turn.
      float n = Fbm(std::fmod(a / (2 * kPi) + 1, 1.0f), std::min(0.999f, r * 0.5f), 6, 4, 77, 4);
      // Noise below 0.42 leaves the sky alone. The second factor is full up to r = 0.4 and reaches
      // zero at r = 1.4, so the whirl fades outward. With n = 0.62 and r = 0.9, k is 0.6 * 0.5 =
      // 0.3, and the pixel moves 0.24 of the way to the dark colour.
      float k = Clamp01((n - 0.42f) * 3) * Clamp01(1.4f - r);
      Rgba& p = img.at(x, y);
      Rgb c = Mix({p.r, p.g, p.b}, Hex(0x150E22), k * 0.8f);
      p.r = c.r, p.g = c.g, p.b = c.b;
    }
  Clouds(cv, rng, 8, 120, 260, Hex(0x7A6A88), Hex(0x3A2E4A), 1.5f);
  Glow(img, {330, 70}, 60, Hex(0xB86AF0), 0.4f);
  // Two rows of houses: the farther one stands higher, on row 360, and is paler; the nearer one on
  // row 400 is darker and overlaps its foot.
  Skyline(cv, rng, 360, 40, 140, Hex(0x4A4258), Hex(0xFFC870), 0.25f, true, 24, 50);
  Skyline(cv, rng, 400, 20, 80, Hex(0x342E44), Hex(0xFFD080), 0.3f, true, 30, 70);
  Fill(cv, Box({320, 440}, 320, 42), VGrad(400, 480, Hex(0x4A4452), Hex(0x2E2A36)));
  // A lone lamp and the first drops of rain.
  cv.Draw(Capsule({540, 470}, {540, 360}, 3), Cel(Hex(0x2A2A34), 1.0f));
  Glow(img, {540, 356}, 60, Hex(0xFFD890), 0.5f);
  cv.Draw(Circle({540, 356}, 6), Flat(Hex(0xFFF2C8)));
  Style drop = Flat(Hex(0xB8B0D0));
  drop.alpha = 0.45f;
  for (int i = 0; i < 160; ++i) {
    Vec2 p{rng.Range(0, 640), rng.Range(0, 480)};
    cv.Draw(Capsule(p, p + Vec2{-3, 12}, 0.6f), drop);
  }
}

void PaintBase(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 220, 330};
  const float X = 6, Y = -1.6f, T = 4.2f, Z1 = 9;
  Room(cv, v, X, Y, T, Z1, Hex(0x4A5670), Hex(0x566280), Hex(0x2A3246));
  Fill(cv, v.Flat(Y, -X, X, 0.5f, Z1), FloorTiles(v, Y, Hex(0x6A7488), Hex(0x3A4254)));
  // Upright ribs every 1.5 units mark off the side walls. Their width of 6 / z falls from 4 pixels
  // at z = 1.5 to 0.8 at 7.5, in step with the perspective.
  for (float z = 1.5f; z < Z1; z += 1.5f)
    for (float s : {-1.0f, 1.0f})
      cv.Draw(Polyline({v.P({s * X, Y, z}), v.P({s * X, T, z})}, 6.0f / z), Flat(Hex(0x2E3648)));
  for (float x : {-4.0f, 0.0f, 4.0f})
    cv.Draw(v.Flat(T - 0.01f, x - 0.25f, x + 0.25f, 1.0f, 8.5f), Flat(Hex(0xB8E8FF)));
  // The emblem of the base over the back wall: a star in a ring, in the commander's red.
  Vec2 e = v.P({0, 2.4f, Z1 - 0.01f});
  Glow(img, e, 120, Hex(0xFF5A7A), 0.35f);
  cv.Draw(Ring(e, 48, 8), Cel(Hex(0xE83A5A), 1.5f));
  cv.Draw(Star(e, 36, 15, 5), Cel(Hex(0xF8E0E8), 1.5f));
  // The service counter with its terminal, and crates stacked by the wall.
  cv.Draw(v.Front(-2.5f, Y, 2.5f, -0.6f, 5.0f), Cel(Hex(0x3A4660), 2));
  cv.Draw(v.Flat(-0.6f, -2.5f, 2.5f, 5.0f, 5.6f), Cel(Hex(0x6A7898)));
  Shape screen = v.Front(-1.2f, -0.5f, 1.2f, 0.6f, 5.5f);
  Fill(cv, screen, VGrad(v.P({0, 0.6f, 5.5f}).y, v.P({0, -0.5f, 5.5f}).y, Hex(0x5AE8FF), Hex(0x1A6A9A)));
  // Each line of text starts at -1.0 and ends at random between -0.2 and 1.0, so it stays on the
  // screen, which reaches 1.2 to either side. The depth 5.49 is just in front of the screen at
  // 5.5.
  for (int k = 0; k < 4; ++k)
    cv.Draw(Polyline({v.P({-1.0f, 0.4f - k * 0.25f, 5.49f}),
                      v.P({-1.0f + rng.Range(0.8f, 2.0f), 0.4f - k * 0.25f, 5.49f})},
                     1.2f),
            Flat(Hex(0xE8FFFF)));
  Glow(img, v.P({0, 0, 5.5f}), 120, Hex(0x3AC8FF), 0.3f);
  for (int i = 0; i < 4; ++i) {
    float z = 2.4f + (i % 2) * 1.0f, y = Y + (i / 2) * 0.9f;
    cv.Draw(v.Front(-5.6f, y, -4.7f, y + 0.85f, z), Cel(Hex(0x8A7A4A)));
    cv.Draw(v.Front(-5.5f, y + 0.35f, -4.8f, y + 0.5f, z - 0.01f), Flat(Hex(0xF2C230)));
  }
}

void PaintCanteen(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 210, 320};
  const float X = 5, Y = -1.6f, T = 2.6f, Z1 = 8;
  Room(cv, v, X, Y, T, Z1, Hex(0x7A8498), Hex(0x8A94A8), Hex(0x4A5264));
  Fill(cv, v.Flat(Y, -X, X, 0.5f, Z1), FloorTiles(v, Y, Hex(0x9AA4A8), Hex(0x6A7478), 1.5f));
  // Portholes onto the stars.
  for (float z = 1.6f; z < Z1 - 1; z += 1.8f) {
    Vec2 c = v.P({-X, 0.9f, z});
    float r = 80 / z;
    // A disc 4 pixels larger is drawn first and remains visible as the rim round the dark pane.
    cv.Draw(Circle(c, r + 4), Cel(Hex(0x5A6478)));
    Fill(cv, Circle(c, r), [](Vec2) { return Hex(0x0A1030); });
    for (int i = 0; i < 6; ++i)
      Glow(img, c + Vec2{rng.Range(-r, r) * 0.6f, rng.Range(-r, r) * 0.6f}, 1.5f, Hex(0xFFFFFF), 0.9f);
  }
  // The serving counter: pots steaming, a menu board, trays stacked.
  cv.Draw(v.Front(-3.8f, Y, 3.8f, -0.5f, Z1 - 1.2f), Cel(Hex(0xB8C0C8), 2));
  cv.Draw(v.Flat(-0.5f, -3.8f, 3.8f, Z1 - 1.2f, Z1 - 0.6f), Cel(Hex(0xD8DEE4)));
  for (float x : {-2.4f, -0.8f, 0.8f}) {
    Vec2 p = v.P({x, -0.5f, Z1 - 0.9f});
    cv.Draw(Box(p + Vec2{0, -12}, 20, 12, 3), Cel(Hex(0x9AA0A8)));
    // The puffs rise by 10 pixels each while their radius grows from 6 to 10, and being
    // translucent they build up where they overlap.
    for (int k = 0; k < 3; ++k) {
      Style steam = Flat(Hex(0xFFFFFF));
      steam.alpha = 0.35f;
      cv.Draw(Circle(p + Vec2{-6.0f + k * 6, -32.0f - k * 10}, 6 + k * 2.0f), steam);
    }
  }
  cv.Draw(v.Front(-2.0f, 0.8f, 2.0f, 2.1f, Z1 - 0.01f), Cel(Hex(0x2E3A30), 2));
  for (int k = 0; k < 4; ++k)
    cv.Draw(Polyline({v.P({-1.7f, 1.85f - k * 0.28f, Z1 - 0.02f}),
                      v.P({-1.7f + rng.Range(1.5f, 3.2f), 1.85f - k * 0.28f, Z1 - 0.02f})},
                     1.2f),
            Flat(Hex(0xF0F0C8)));
  // Long tables with benches running toward the counter.
  for (float x : {-1.6f, 1.6f}) {
    // Benches stand 0.8 to either side of the table's centre line and are lower than it. They are
    // drawn before the table, whose top may then overlap them.
    for (float s : {-1.0f, 1.0f}) {
      cv.Draw(v.Front(x + s * 0.8f - 0.16f, Y, x + s * 0.8f + 0.16f, -1.1f, 2.4f), Cel(Hex(0xA8382A), 1.0f));
      cv.Draw(v.Flat(-1.1f, x + s * 0.8f - 0.16f, x + s * 0.8f + 0.16f, 2.4f, 6.2f), Cel(Hex(0xD84A3A)));
    }
    cv.Draw(v.Front(x - 0.5f, -0.82f, x + 0.5f, -0.7f, 2.4f), Cel(Hex(0x8A5A30)));
    cv.Draw(v.Flat(-0.7f, x - 0.5f, x + 0.5f, 2.4f, 6.2f), Cel(Hex(0xC8864A)));
    for (float z = 2.7f; z < 6.0f; z += 0.8f)
      for (float s : {-1.0f, 1.0f}) {
        // Everything on a tray is measured in pixels divided by z, offsets included, so plate,
        // food and bowl keep their places while the tray shrinks: its half width is about 14.8
        // pixels at z = 2.7 and 8 at z = 5.
        Vec2 p = v.P({x + s * 0.25f, -0.69f, z});
        cv.Draw(Box(p, 40 / z, 14 / z, 4 / z), Cel(Hex(0xB8C4CC), 1.0f));
        cv.Draw(Ellipse(p + Vec2{-10 / z, 0}, 12 / z, 6 / z), Cel(Hex(0xF8F8F0), 0.8f));
        cv.Draw(Circle(p + Vec2{-10 / z, -1 / z}, 5 / z), Flat(Hsv(rng.Range(10, 60), 0.7f, 0.9f)));
        cv.Draw(Ellipse(p + Vec2{16 / z, 0}, 8 / z, 5 / z), Cel(Hex(0xF8E8A0), 0.8f));
      }
  }
  for (float z = 1.5f; z < Z1; z += 2) Glow(img, v.P({0, T - 0.1f, z}), 40 / z + 10, Hex(0xFFF0C8), 0.5f);
}

void PaintBaseRoof(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 300, Hex(0x050A24), Hex(0x1A2A5A));
  Stars(img, rng, 400, 0, 300);
  Glow(img, {160, 120}, 200, Hex(0x8A3AB8), 0.25f);
  // A great planet rising behind the base, lit from the right.
  Vec2 pc{470, 250};
  const float R = 150;
  // The box holds the upper part of a disc of radius 150 about (470, 250) with some margin.
  // Stopping at row 300 cuts the planet off below, which makes it seem to rise.
  for (int y = 90; y < 300; ++y)
    for (int x = 310; x < 630; ++x) {
      Vec2 q = (Vec2{x + 0.5f, y + 0.5f} - pc) * (1 / R);
      float rr = Dot(q, q);
      if (rr >= 1) continue;
      // q is the pixel relative to the centre in radii, and z the height of a unit sphere there,
      // so (q.x, q.y, z) is the surface direction. The weights place the light to the right, above
      // and toward the viewer. At the centre lit is 0.6 and the brightness 0.25 + 0.54 = 0.79; at
      // the left rim lit is clamped to 0 and 0.25 remains.
      float z = std::sqrt(1 - rr), lit = Clamp01(q.x * 0.7f - q.y * 0.3f + z * 0.6f);
      // The bands follow q.y, and the noise bends them so they do not look ruled.
      float band =
          0.5f + 0.5f * std::sin(q.y * 14 + 2 * Fbm(q.x * 0.5f + 0.5f, q.y * 0.5f + 0.5f, 4, 4, 9, 3));
      Rgb c = Scale(Mix(Hex(0xD88A5A), Hex(0xF0D0A0), band), 0.25f + 0.9f * lit);
      // (1 - sqrt(rr)) * R is the distance to the rim in pixels. Clamped to 1, it fades just the
      // outermost pixel and smooths the edge.
      cv.Blend(x, y, WithAlpha(c, Clamp01((1 - std::sqrt(rr)) * R)));
    }
  // The deck: plates in perspective, a railing, an antenna mast and a dish.
  View v{320, 290, 360};
  const float Y = -1.6f;
  Fill(cv, v.Flat(Y, -12, 12, 0.5f, 14), FloorTiles(v, Y, Hex(0x6A7488), Hex(0x3A4254)));
  for (float s : {-1.0f, 1.0f})
    Fill(cv, v.Flat(Y + 0.001f, s * 3 - 0.2f, s * 3 + 0.2f, 0.5f, 14), [](Vec2 p) {
      // The warning stripes are diagonal in screen space, about 8.3 pixels per pair. The + 100
      // keeps the value given to fmod positive even for points somewhat outside the picture.
      return std::fmod(p.x * 0.12f + p.y * 0.12f + 100, 1.0f) < 0.5f ? Hex(0xF2C230) : Hex(0x2A2A2E);
    });
  Style rail = Cel(Hex(0x8A94A8), 1.2f);
  cv.Draw(Polyline({v.P({-12, -0.6f, 14}), v.P({12, -0.6f, 14})}, 2.5f), rail);
  for (float x = -12; x <= 12; x += 2) cv.Draw(Polyline({v.P({x, Y, 14}), v.P({x, -0.6f, 14})}, 1.5f), rail);
  cv.Draw(Polygon({{96, 300}, {104, 80}, {112, 300}}), Cel(Hex(0x5A6478)));
  for (float y : {84.0f, 160.0f, 230.0f}) {
    Glow(img, {104, y}, 16, Hex(0xFF3A3A), 0.8f);
    cv.Draw(Circle({104, y}, 3), Flat(Hex(0xFFB0A0)));
  }
  cv.Draw(Ellipse({210, 250}, 46, 30, -0.5f), Cel(Hex(0xD8DEE8), 2));
  cv.Draw(Capsule({210, 250}, {232, 226}, 2), Cel(Hex(0x8A94A8), 1.0f));
  cv.Draw(Box({214, 290}, 8, 20), Cel(Hex(0x6A7488)));
}

void PaintRuinedHouse(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  View v{320, 220, 320};
  const float X = 4.5f, Y = -1.6f, T = 2.6f, Z1 = 7;
  Fill(cv, v.Front(-X, Y, X, T, Z1), Boards(Hex(0x6A5A48), 26));
  for (float s : {-1.0f, 1.0f})
    Fill(cv, v.Side(s * X, 0.5f, Z1, Y, T), VGrad(0, 480, Hex(0x5A4A3A), Hex(0x3E3228)));
  Fill(cv, v.Flat(T, -X, X, 0.5f, Z1), [](Vec2) { return Hex(0x2E241C); });
  Fill(cv, v.Flat(Y, -X, X, 0.5f, Z1), FloorPlanks(v, Y, Hex(0x6A5440), Hex(0x54422E), 2.5f));
  // Holes in the roof and the back wall where daylight pours in.
  Shape hole =
      Polygon({v.P({-1.2f, T, 3.0f}), v.P({0.4f, T, 2.6f}), v.P({1.0f, T, 4.2f}), v.P({-0.6f, T, 4.6f})});
  Fill(cv, hole, [](Vec2) { return Hex(0xE8F0F4); });
  // The beam starts at the average of the hole's four corners: x = -0.1 and z = 3.6. If the hole
  // moves, this point has to move with it.
  LightShaft(img, v.P({-0.1f, T, 3.6f}), {250, 470}, 40, 110, Hex(0xFFF0C8), 0.4f);
  Fill(cv,
       Polygon({v.P({1.8f, 0.2f, Z1}), v.P({3.0f, 0.4f, Z1}), v.P({2.8f, 1.6f, Z1}), v.P({2.0f, 1.3f, Z1})}),
       [](Vec2) { return Hex(0xA8D4C8); });
  // A fallen beam, a broken chair and a table on its side, vines creeping in.
  cv.Draw(Polyline({v.P({-X, T - 0.2f, 2.0f}), v.P({0.8f, Y, 2.8f})}, 14), Cel(Hex(0x5A4230), 1.5f));
  cv.Draw(v.Front(1.6f, Y, 3.4f, -0.4f, 3.6f), Cel(Hex(0x7A5A40)));
  cv.Draw(Polyline({v.P({-2.8f, Y, 3.0f}), v.P({-2.6f, -0.8f, 3.0f}), v.P({-2.0f, -0.8f, 3.2f})}, 4),
          Cel(Hex(0x6A4A34), 1.0f));
  for (int i = 0; i < 3; ++i) {
    std::vector<Vec2> vine;
    float x0 = rng.Range(40, 600);
    // A vine is 11 points, 22 pixels apart, hanging from the top edge down to row 220. i shifts
    // the phase of the sway, so the three vines do not bend alike; the leaves sit on the odd
    // points.
    for (int k = 0; k <= 10; ++k) vine.push_back({x0 + 16 * std::sin(k * 0.8f + i), k * 22.0f});
    cv.Draw(Polyline(vine, 2), Flat(Hex(0x4A6A34)));
    for (int k = 1; k <= 10; k += 2)
      cv.Draw(Ellipse(vine[k] + Vec2{6, 0}, 7, 4, 0.5f), Cel(Hex(0x5A8A3A), 1.0f));
  }
  // Dust in the light.
  for (int i = 0; i < 60; ++i)
    Glow(img, {rng.Range(220, 420), rng.Range(120, 460)}, rng.Range(1, 2.5f), Hex(0xFFF4D8), 0.7f);
  Vignette(img, 0.45f);
}

void PaintMixedRoad(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  // The sky is three skies stitched together: the school's day, the town's dusk, the base's
  // starry night, with ragged seams where the worlds meet.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < img.w; ++x) {
      // seam1 stays between 176 and 244 and seam2 between 410 and 450, so they cannot cross and
      // each row holds all three skies in order.
      float seam1 = 210 + 24 * std::sin(y * 0.05f) + 10 * std::sin(y * 0.23f),
            seam2 = 430 + 20 * std::sin(y * 0.07f + 1);
      float t = y / 300.0f;
      Rgb c = x < seam1   ? Mix(Hex(0x4C9BE6), Hex(0xCDEBFF), t)
              : x < seam2 ? Mix(Hex(0x8A3A78), Hex(0xFFB04A), t)
                          : Mix(Hex(0x060C2A), Hex(0x2A3A70), t);
      // Within 3 pixels of the nearer seam the colour goes over to a pale violet, strongest on the
      // seam itself. The loop overwrites whole pixels, so stars, clouds and floating pieces have
      // to come after it.
      float edge = std::min(std::fabs(x - seam1), std::fabs(x - seam2));
      if (edge < 3) c = Mix(Hex(0xF0E0FF), c, edge / 3);
      img.at(x, y) = WithAlpha(c, 1);
    }
  Stars(img, rng, 80, 0, 280);
  Clouds(cv, rng, 2, 30, 90, Hex(0xFFFFFF), Hex(0xCFE0F2), 0.7f);
  // Pieces of each world float above the road: a school window block, a town roof, a panel.
  cv.Draw(Box({110, 150}, 60, 40, 0, 0.12f), Cel(Hex(0xF2EEE4)));
  for (int i = 0; i < 3; ++i)
    cv.Draw(Box({82.0f + i * 28, 148 + i * 3.5f}, 9, 12, 0, 0.12f), Cel(Hex(0x8CC4EC), 1.0f));
  cv.Draw(Polygon({{280, 190}, {330, 140}, {380, 190}}), Cel(Hex(0xC85A3A)));
  cv.Draw(Box({330, 205}, 42, 16), Cel(Hex(0xF0E2C8)));
  cv.Draw(Box({540, 120}, 50, 30, 4, -0.2f), Cel(Hex(0x6A7488)));
  Glow(img, {540, 120}, 30, Hex(0x6AD8FF), 0.6f);
  // The road itself runs straight into the seam of the worlds.
  View v{320, 300, 360};
  const float Y = -1.6f;
  Fill(cv, Box({320, 390}, 320, 90), VGrad(300, 480, Hex(0x6A5A78), Hex(0x4A4058)));
  Fill(cv, v.Flat(Y, -2.6f, 2.6f, 0.6f, 60), VGrad(300, 480, Hex(0x7C8088), Hex(0x5E626A)));
  // Dashes are 1.0 long with gaps of 1.2. The last starts near z = 58.2 and ends near 59.2, still
  // on the road, which ends at 60.
  for (float z = 1.0f; z < 60; z += 2.2f)
    cv.Draw(v.Flat(Y + 0.001f, -0.08f, 0.08f, z, z + 1.0f), Flat(Hex(0xF2F2EA)));
  for (float s : {-1.0f, 1.0f})
    cv.Draw(v.Flat(Y + 0.001f, s * 2.45f - 0.05f, s * 2.45f + 0.05f, 0.6f, 60), Flat(Hex(0xF2F2EA)));
  // Cracks of violet light across the ground where the worlds do not quite fit.
  Cracks(cv, rng, 5, 320, 470, 6, 26, Hex(0xE8C8FF));
}

void PaintBetweenWorlds(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x080620), Hex(0x1E1240));
  Stars(img, rng, 500, 0, float(img.h));
  Aurora(img, 110, 40, Hex(0x3AE8B8), Hex(0xB86AF0), 0.35f, 0.4f);
  // Three islands, one for each world: the school, the town, the base.
  Vec2 a = Island(cv, {130, 300}, 90, Hex(0x7AC86A), Hex(0x8A6A5A));
  cv.Draw(Box(a + Vec2{0, -28}, 50, 26), Cel(Hex(0xF2EEE4)));
  for (int i = 0; i < 4; ++i) cv.Draw(Box(a + Vec2{-36.0f + i * 24, -32}, 6, 7), Cel(Hex(0x8CC4EC), 1.0f));
  Vec2 b = Island(cv, {330, 190}, 70, Hex(0x8AC87A), Hex(0x9A7A5A));
  for (int i = 0; i < 3; ++i) {
    cv.Draw(Box(b + Vec2{-34.0f + i * 34, -12}, 13, 11), Cel(Hex(0xF0E2C8), 1.0f));
    cv.Draw(Polygon({b + Vec2{-50.0f + i * 34, -22}, b + Vec2{-34.0f + i * 34, -38},
                     b + Vec2{-18.0f + i * 34, -22}}),
            Cel(Hex(0xC85A3A), 1.0f));
  }
  Vec2 c = Island(cv, {520, 320}, 84, Hex(0x6A7488), Hex(0x5A6070));
  Style dome = Cel(Hex(0xC8D8F0), 1.5f);
  dome.gloss = 0.5f;
  cv.Draw(Ellipse(c + Vec2{0, -8}, 46, 36), dome);
  Glow(img, c + Vec2{0, -20}, 40, Hex(0x6AD8FF), 0.4f);
  // The path of light tiles that joins them.
  std::vector<Vec2> path = {a + Vec2{40, 10}, {240, 300}, b + Vec2{0, 40}, {430, 280}, c + Vec2{-40, 10}};
  for (size_t i = 0; i + 1 < path.size(); ++i)
    for (int k = 0; k < 5; ++k) {
      Vec2 p = Lerp(path[i], path[i + 1], k / 5.0f);
      Glow(img, p, 10, Hex(0xFFF2C8), 0.6f);
      cv.Draw(Ellipse(p, 7, 3), Flat(Hex(0xFFF8E0)));
    }
  for (int i = 0; i < 10; ++i)
    Sphere(cv, {rng.Range(0, 640), rng.Range(360, 470)}, rng.Range(4, 12), Hex(0x8A6AF0));
}

void PaintDorvazzShop(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x2A1A3A), Hex(0x140C20));
  // Heavy drapes framing the shop.
  for (float s : {-1.0f, 1.0f}) {
    float x = s < 0 ? 0.0f : 640.0f;
    // s mirrors the drape: the left one spans 0 to 130 at the top and 0 to 70 at the bottom, the
    // right one 510 to 640 and 570 to 640. The sine over x shades folds about 31 pixels apart,
    // between half and full brightness.
    Fill(cv, Polygon({{x, 0}, {x + s * -130, 0}, {x + s * -70, 480}, {x, 480}}),
         [](Vec2 p) { return Scale(Hex(0x6A2A78), 0.75f + 0.25f * std::sin(p.x * 0.2f)); });
  }
  cv.Draw(Box({320, 18}, 330, 22), Cel(Hex(0x7A3A8A)));
  for (float x = 0; x < 660; x += 40) cv.Draw(Circle({x, 42}, 10), Cel(Hex(0xE8B84A), 1.0f));
  // Shelves of cards standing face out, each with a spot of colour, and glowing jars.
  for (int s = 0; s < 3; ++s) {
    float y = 120 + s * 70.0f;
    cv.Draw(Box({320, y + 2}, 200, 4), Cel(Hex(0x6A4A34), 1.0f));
    // Items start at 136 and stop before 510, which is the space between the drapes. About one in
    // four is a glowing jar, the rest are cards, and the random step keeps the row from looking
    // regular.
    for (float x = 136; x < 510; x += rng.Range(22, 30)) {
      if (rng.Uniform() < 0.25f) {
        Rgb g = Hsv(rng.Range(160, 320), 0.6f, 1.0f);
        Glow(img, {x, y - 14}, 22, g, 0.35f);
        cv.Draw(Box({x, y - 14}, 8, 13, 4), Cel(g, 1.0f));
      } else {
        cv.Draw(Box({x, y - 18}, 9, 15, 2), Cel(Hex(0xF0E4C8), 1.0f));
        cv.Draw(Circle({x, y - 20}, 5), Flat(Hsv(rng.Range(0, 360), 0.6f, 0.85f)));
      }
    }
  }
  // The counter with its crystal ball and the cash box, lanterns floating above.
  Fill(cv, Box({320, 400}, 240, 80), VGrad(320, 480, Hex(0x6A3A2A), Hex(0x3A1E16)));
  cv.Draw(Box({320, 322}, 244, 6), Cel(Hex(0xC88A5A)));
  Glow(img, {320, 290}, 90, Hex(0x8AD8FF), 0.5f);
  Style ball = Toon(Hex(0x9ADCFF), 1.5f);
  ball.gloss = 0.8f;
  cv.Draw(Circle({320, 290}, 28), ball);
  cv.Draw(Box({320, 318}, 20, 5, 2), Cel(Hex(0xC8A050)));
  cv.Draw(Box({440, 306}, 28, 16, 3), Cel(Hex(0xC8A050)));
  for (int i = 0; i < 4; ++i) {
    Vec2 l{160.0f + i * 106 + rng.Range(-10, 10), rng.Range(70, 100)};
    Glow(img, l, 50, Hex(0xFFB050), 0.5f);
    cv.Draw(Box(l, 8, 11, 4), Cel(Hex(0xFFD88A), 1.0f));
  }
}

void PaintCardMixer(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x14203A), Hex(0x0A1020));
  // Rings of glyphs on the floor around the machine.
  Vec2 c{320, 380};
  // The larger ring has to come first. Its inside is wiped with an opaque disc in the background's
  // upper colour, leaving a thin line; done in the other order, that disc would erase the smaller
  // ring.
  for (float r : {200.0f, 150.0f}) {
    Style ring = Flat(Hex(0x6AD8FF));
    ring.alpha = 0.6f;
    cv.Draw(Ellipse(c, r, r * 0.28f), ring);
    Style in = Flat(Hex(0x14203A));
    cv.Draw(Ellipse(c, r - 4, r * 0.28f - 2), in);
    for (int k = 0; k < 16; ++k) {
      float a = k * kPi / 8;
      // The 16 marks sit 18 pixels inside their ring, flattened by the same 0.28 as the ellipse.
      // For the outer ring that is 182, clear of the inner ring's disc of 150, so they survive the
      // second pass.
      cv.Draw(Box(c + Vec2{std::cos(a) * (r - 18), std::sin(a) * (r - 18) * 0.28f}, 4, 2),
              Flat(Hex(0x8AE8FF)));
    }
  }
  Glow(img, c, 220, Hex(0x2A8AC8), 0.3f);
  // The machine: a tall chamber with a glowing core, pipes running up into the dark.
  for (float s : {-1.0f, 1.0f}) {
    // The pipes start behind the chamber and are drawn before it, so their lower ends are hidden
    // by its body.
    cv.Draw(Polyline({{320 + s * 60, 300}, {320 + s * 110, 200}, {320 + s * 110, 0}}, 8), Cel(Hex(0x5A6478)));
    cv.Draw(Polyline({{320 + s * 30, 200}, {320 + s * 60, 120}, {320 + s * 60, 0}}, 6), Cel(Hex(0x6A7488)));
  }
  cv.Draw(Box({320, 300}, 70, 60, 12), Cel(Hex(0x4A5670), 2));
  cv.Draw(Box({320, 196}, 52, 54, 26), Cel(Hex(0x3A4660), 2));
  Glow(img, {320, 200}, 90, Hex(0x9AFFEA), 0.7f);
  Style core = Toon(Hex(0xC8FFF4), 0);
  core.gloss = 0.8f;
  cv.Draw(Circle({320, 200}, 26), core);
  // Two pedestals holding the cards to be joined, each with its beam to the core.
  for (float s : {-1.0f, 1.0f}) {
    Vec2 p{320 + s * 170, 330};
    cv.Draw(Box(p + Vec2{0, 30}, 30, 30, 4), Cel(Hex(0x4A5670)));
    cv.Draw(Ellipse(p, 34, 9), Cel(Hex(0x6A7898)));
    cv.Draw(Box(p + Vec2{0, -34}, 18, 26, 3, s * 0.15f), Cel(Hex(0xF0E4C8), 1.5f));
    cv.Draw(Circle(p + Vec2{0, -36}, 8), Flat(s < 0 ? Hex(0xE8503A) : Hex(0x3A8AE8)));
    // The beam leaves from the coloured spot on the card and ends at the centre of the core, so
    // all three positions belong together. It is drawn last for each side and lies over both card
    // and chamber.
    LightShaft(img, p + Vec2{0, -36}, {320, 200}, 4, 10, s < 0 ? Hex(0xFF8A6A) : Hex(0x6AB8FF), 0.6f);
  }
  for (int i = 0; i < 30; ++i)
    Glow(img, {rng.Range(120, 520), rng.Range(60, 330)}, rng.Range(1, 3), Hex(0xB8FFF4), 0.8f);
}

void PaintLastMap(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 260, Hex(0x3A3A7A), Hex(0xF8C88A));
  // Both gradients share the colour at row 260, so the sky passes into the lower half without a
  // visible step.
  FillGradient(img, 0, 260, img.w, img.h, Hex(0xF8C88A), Hex(0xE8A0A8));
  Glow(img, {320, 250}, 300, Hex(0xFFF0C8), 0.55f);
  Stars(img, rng, 60, 0, 100, 0.5f);
  // The sea of clouds below the hub, lit by the dawn.
  Clouds(cv, rng, 10, 340, 470, Hex(0xFFF0E8), Hex(0xE8B8C0), 1.6f);
  // Five rays fan out from the glow at angles of -0.9 to 0.9 radians in steps of 0.45, upright in
  // the middle, each widening as it goes.
  for (int i = 0; i < 5; ++i) {
    float a = -0.9f + i * 0.45f;
    LightShaft(img, {320, 250}, Vec2{320, 250} + Rotate({0, -400}, a), 6, 60, Hex(0xFFF4D8), 0.15f);
  }
  // The hub: a great island with the shop, the mixer and the gate, smaller islands around.
  Vec2 top = Island(cv, {320, 300}, 150, Hex(0x8AD07A), Hex(0xA8826A));
  // Offsets count from the ground point of the hub. The shop's half height of 22 equals its lift,
  // so it stands on the ground, and its roof starts at 44, where the wall ends.
  cv.Draw(Box(top + Vec2{-80, -22}, 28, 22), Cel(Hex(0x8A4A9A)));
  cv.Draw(Polygon({top + Vec2{-112, -44}, top + Vec2{-80, -66}, top + Vec2{-48, -44}}), Cel(Hex(0xE8B84A)));
  cv.Draw(Ellipse(top + Vec2{80, -24}, 30, 24), Cel(Hex(0x6A7898)));
  Glow(img, top + Vec2{80, -34}, 30, Hex(0x9AFFEA), 0.6f);
  Style gate = Cel(Hex(0xF8F0E0), 2);
  cv.Draw(Ring(top + Vec2{0, -46}, 36, 7), gate);
  Glow(img, top + Vec2{0, -46}, 40, Hex(0xFFFFFF), 0.45f);
  Island(cv, {110, 200}, 46, Hex(0x8AD07A), Hex(0xA8826A));
  Island(cv, {540, 180}, 54, Hex(0x8AD07A), Hex(0xA8826A));
  Island(cv, {560, 330}, 30, Hex(0x8AD07A), Hex(0xA8826A));
}

using StoryPainter = void (*)(Canvas&, Rng&);

// Ties the place names used in recipe rows to their painters; a new painter cannot be chosen until
// it has an entry here. The table is built on the first call and lives to the end of the program,
// so the reference stays valid. The map is sorted, which puts the names in the error message in
// alphabetical order.
const std::map<std::string, StoryPainter>& StoryPlaces() {
  static const std::map<std::string, StoryPainter> places = {
      {"sphere_space", PaintSphereSpace},
      {"bedroom", PaintBedroom},
      {"school_gate", PaintSchoolGate},
      {"classroom", PaintClassroom},
      {"school_store", PaintSchoolStore},
      {"school_cloudy", PaintSchoolCloudy},
      {"woods", PaintWoods},
      {"town_shop", PaintTownShop},
      {"outskirts", PaintOutskirts},
      {"town_clouded", PaintTownClouded},
      {"base", PaintBase},
      {"canteen", PaintCanteen},
      {"base_roof", PaintBaseRoof},
      {"ruined_house", PaintRuinedHouse},
      {"mixed_road", PaintMixedRoad},
      {"between_worlds", PaintBetweenWorlds},
      {"dorvazz_shop", PaintDorvazzShop},
      {"card_mixer", PaintCardMixer},
      {"last_map", PaintLastMap},
  };
  return places;
}

// ---- the painterly finish -------------------------------------------------------------

// Broad strokes: each pixel takes the mean colour of the quietest of the four squares it is a
// corner of (a Kuwahara filter), which keeps edges while flattening fine detail into patches
// of colour, like paint laid on with a brush. Summed tables make it cost the same for any
// brush size. Pictures are painted on all cores at once, so this runs on one.
Image Brushed(const Image& src, int radius) {
  // The tables are one row and one column larger than the picture. That first row and column stay
  // zero, so rectangles touching the top or left edge need no special case.
  const int W = src.w, H = src.h, S = W + 1;
  std::vector<double> sr(size_t(S) * (H + 1)), sg(sr.size()), sb(sr.size()), sl(sr.size()), sl2(sr.size());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba& p = src.at(x, y);
      // sl holds brightness and sl2 its square. Together they give the variance of any rectangle
      // without visiting its pixels again.
      double l = 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
      // Each entry is the sum of everything above and to the left, the pixel included. The entries
      // above and to the left both contain the diagonal one, so it is taken off once. Rows and
      // columns must be filled in rising order. Doubles keep the later differences of these large
      // sums accurate.
      size_t i = size_t(y + 1) * S + x + 1, up = size_t(y) * S + x + 1, left = i - 1, diag = up - 1;
      sr[i] = p.r + sr[up] + sr[left] - sr[diag];
      sg[i] = p.g + sg[up] + sg[left] - sg[diag];
      sb[i] = p.b + sb[up] + sb[left] - sb[diag];
      sl[i] = l + sl[up] + sl[left] - sl[diag];
      sl2[i] = l * l + sl2[up] + sl2[left] - sl2[diag];
    }
  auto sum = [&](const std::vector<double>& t, int x0, int y0, int x1, int y1) {  // inclusive corners
    // Takes the large rectangle, removes the part above and the part to the left, and adds back
    // the corner removed twice. The + 1 on the far side makes x1 and y1 inclusive. Corners must
    // already lie inside the picture.
    return t[size_t(y1 + 1) * S + x1 + 1] - t[size_t(y0) * S + x1 + 1] - t[size_t(y1 + 1) * S + x0] +
           t[size_t(y0) * S + x0];
  };
  Image out(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double best = 1e9;
      Rgba c = src.at(x, y);
      for (int q = 0; q < 4; ++q) {
        // Bit 0 of q picks right or left, bit 1 below or above. Each square includes the pixel
        // itself, so radius 3 gives squares of 4 by 4.
        int x0 = q & 1 ? x : x - radius, x1 = q & 1 ? x + radius : x;
        int y0 = q & 2 ? y : y - radius, y1 = q & 2 ? y + radius : y;
        // Squares are cut at the border, and n counts only what is left, so the means stay right.
        // n is at least 1, because the pixel itself is always inside.
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, W - 1), y1 = std::min(y1, H - 1);
        double n = double(x1 - x0 + 1) * (y1 - y0 + 1);
        // Variance is the mean of the squares less the square of the mean. Brightnesses 0.2, 0.2,
        // 0.8, 0.8 give 0.34 - 0.25 = 0.09, while an even patch gives about 0. So next to an edge
        // the square that does not cross it wins, and the edge stays sharp.
        double m = sum(sl, x0, y0, x1, y1) / n, var = sum(sl2, x0, y0, x1, y1) / n - m * m;
        // The strict comparison keeps the first of equal squares, so in an even area the upper
        // left one is used. The colour is the mean of all three channels over the winning square,
        // and the result is opaque.
        if (var < best) {
          best = var;
          c = {float(sum(sr, x0, y0, x1, y1) / n), float(sum(sg, x0, y0, x1, y1) / n),
               float(sum(sb, x0, y0, x1, y1) / n), 1};
        }
      }
      out.at(x, y) = c;
    }
  return out;
}

// The colour cast of one world. amount is the share of the toned picture mixed in, from 0 to 1;
// the defaults leave the colours as they are.
struct Palette {
  Rgb tint{1, 1, 1};
  float amount = 0;
};

// Tones the picture toward the world's colour and lays a faint woven grain over it.
void Finish(Image& img, const Palette& pal, uint64_t seed) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      Rgba& p = img.at(x, y);
      Rgb c{p.r, p.g, p.b};
      // Multiplying by the tint darkens, and the factor 1.15 gives some of that back, capped at
      // full brightness. With a channel at 0.8, a tint of 0.5 and an amount of 0.4, toned is 0.46
      // and the result 0.8 * 0.6 + 0.46 * 0.4 = 0.664.
      Rgb toned{std::min(1.0f, c.r * pal.tint.r * 1.15f), std::min(1.0f, c.g * pal.tint.g * 1.15f),
                std::min(1.0f, c.b * pal.tint.b * 1.15f)};
      c = Mix(c, toned, pal.amount);
      // The divisors are the size of the painting canvas, so the grain is meant for the 640x480
      // picture before it is resized.
      float grain = Fbm(x / 640.0f, y / 480.0f, 160, 120, seed, 2) - 0.5f;
      // Two crossed sines with a period of about 3.3 pixels imitate threads. weave stays within
      // 0.5 either way, so it changes brightness by at most 0.6 percent.
      float weave = 0.5f * (std::sin(x * 1.9f) * std::sin(y * 1.9f));
      // Grain and weave scale all three channels by one factor, so they change the brightness and
      // not the hue.
      float k = 1 + 0.06f * grain + 0.012f * weave;
      p = {Clamp01(c.r * k), Clamp01(c.g * k), Clamp01(c.b * k), 1};
    }
}

// Settings: size, brush (the stroke's reach in pixels), palette.WORLD = #RRGGBB amount (one
// per world the rows name). Rows: output place world.
void GenerateConversationBackgrounds(const Recipe& r, BakeContext& ctx) {
  // Works in three stages: read and check the settings, turn every row into a job, then paint the
  // jobs in parallel and hand the results over in row order. Checks throw BakeError before any
  // painting starts, so a bad row leaves nothing emitted.
  int W, H;
  r.GetSize("size", &W, &H);
  if (W < 64 || H < 48 || W > 1280 || H > 960) throw BakeError("size is 64x48 to 1280x960");
  const int brush = r.GetIntOr("brush", 3);
  if (brush < 0 || brush > 12) throw BakeError("brush is 0 to 12 pixels");
  std::map<std::string, Palette> palettes;
  for (const auto& s : r.settings) {
    if (!s.key.starts_with("palette.")) continue;
    auto fields = SplitFields(r.Get(s.key));
    if (fields.size() != 2) throw BakeError(s.key + " is #RRGGBB amount");
    Palette p;
    p.tint = ParseColour(fields[0], s.key);
    // An amount outside 0 to 1 is pulled into the range, unlike a size or brush out of range,
    // which stops the bake.
    p.amount = float(std::clamp(ParseNumberField(fields[1], s.key), 0.0, 1.0));
    // 8 is the length of "palette.", so "palette.woods" is stored as "woods", the name a row gives
    // as its world.
    palettes[s.key.substr(8)] = p;
  }
  if (r.rows.empty()) throw BakeError("the recipe lists no background");
  struct Job {
    std::string output;
    PlacePainter paint;
    Palette palette;
  };
  std::vector<Job> jobs;
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.size() != 3) throw BakeError(where + ": expected output place world");
    PlacePainter paint = nullptr;
    // Both tables are searched and the stage table comes second, so a name found in both gets the
    // stage's painter.
    if (auto s = StoryPlaces().find(row.fields[1]); s != StoryPlaces().end()) paint = s->second;
    if (auto s = StagePlaces().find(row.fields[1]); s != StagePlaces().end()) paint = s->second;
    if (!paint) {
      std::string list;
      for (const auto& [name, fn] : StoryPlaces()) list += (list.empty() ? "" : ", ") + name;
      for (const auto& [name, fn] : StagePlaces()) list += ", " + name;
      throw BakeError(where + ": no place \"" + row.fields[1] + "\" (places: " + list + ")");
    }
    // A world without a palette is an error and not a neutral default, so a misspelt name is
    // noticed at once.
    auto pal = palettes.find(row.fields[2]);
    if (pal == palettes.end())
      throw BakeError(where + ": no palette." + row.fields[2] + " setting for world \"" + row.fields[2] +
                      "\"");
    jobs.push_back({row.fields[0], paint, pal->second});
  }
  // One slot per job, sized beforehand: each parallel run writes to its own element, so no lock is
  // needed and the vector never grows meanwhile.
  std::vector<Bytes> out(jobs.size());
  ParallelFor(jobs.size(), [&](size_t i) {
    const Job& job = jobs[i];
    Canvas cv(640, 480, {0, 0, 0, 1});
    // The seed comes from the output name, so a picture's random details do not depend on its row
    // or on which thread paints it. Renaming the output changes them.
    Rng rng(HashString(job.output));
    job.paint(cv, rng);
    for (auto& p : cv.img.px) p.a = 1;
    // A brush of 0 skips the strokes and keeps the painted detail; the palette and grain are still
    // applied.
    Image img = brush > 0 ? Brushed(cv.img, brush) : cv.img;
    Finish(img, job.palette, HashString(job.output, 7));
    // Resizing comes last because the painters, the brush and the grain are all measured on the
    // 640x480 canvas. At an output of 320x240, a brush of 3 therefore reaches about 1.5 pixels. At
    // the native size the resampling is skipped.
    out[i] = EncodeBmp24(W == 640 && H == 480 ? img : Resample(img, W, H));
  });
  // Results are emitted after the parallel part, from this one thread, so ctx sees them in the
  // order of the rows.
  for (size_t i = 0; i < jobs.size(); ++i) ctx.Emit(jobs[i].output, std::move(out[i]));
}

}  // namespace

// The rest of the code sits in an unnamed namespace, so this function is the way in from outside:
// it adds the generator to the caller's table under the name given here.
void RegisterStoryBackgroundGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"conversation_backgrounds", GenerateConversationBackgrounds});
}
