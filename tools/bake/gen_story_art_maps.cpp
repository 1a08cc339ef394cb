// The world maps of the story: one picture per map, its world painted as an illustrated map
// (the school in cross-section, the town from above, the flying base in cutaway, the mixed
// world's patchwork, the hub's islands), with each place marked by a pin and a name plate at
// the spot the recipe gives. The menu and the place list stand over the upper left and the
// upper middle, so the places lie mostly below and to the right of them.
#include <algorithm>
#include <cmath>
#include <map>

#include "bake_font.h"
#include "bake_generators.h"
#include "bake_noise.h"
#include "bake_paint.h"
#include "bake_scene.h"

namespace {

const float kPi = float(M_PI);

// ---- the school, in cross-section ---------------------------------------------------

void PaintSchoolMap(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, 400, Hex(0x5AA8F0), Hex(0xD8F0FF));
  Clouds(cv, rng, 6, 30, 200, Hex(0xFFFFFF), Hex(0xCFE0F2));
  cv.Draw(Ellipse({120, 400}, 260, 60), Flat(Hex(0x9AC8A0)));
  cv.Draw(Ellipse({520, 404}, 300, 50), Flat(Hex(0x8ABC90)));
  Fill(cv, Box({320, 440}, 320, 40), VGrad(400, 480, Hex(0x7AC05A), Hex(0x5A9A44)));
  Fill(cv, Polygon({{250, 400}, {330, 400}, {400, 480}, {200, 480}}), [](Vec2) { return Hex(0xD8C8A4); });
  // The main building on the right: three floors under the roof, each a row of windows.
  Style wall = Cel(Hex(0xF2EEE4), 2);
  cv.Draw(Box({490, 255}, 130, 145), wall);
  const float floors[] = {120, 200, 280, 360};
  const Rgb tints[] = {Hex(0xF8E0A0), Hex(0xC8E8B0), Hex(0xB8D8F8)};  // third, second, first floor
  for (int f = 0; f < 3; ++f) {
    Fill(cv, Box({490, (floors[f] + floors[f + 1]) / 2}, 122, 36),
         [&](Vec2) { return Mix(Hex(0xF2EEE4), tints[f], 0.55f); });
    for (float x = 384; x < 600; x += 36) cv.Draw(Box({x, floors[f] + 44}, 11, 16), Cel(Hex(0x8CC4EC), 1.0f));
    cv.Draw(Box({490, floors[f + 1]}, 130, 3), Flat(Hex(0xA8A49C)));
  }
  cv.Draw(Box({490, 380}, 130, 20), Cel(Hex(0xC8C0B0)));
  cv.Draw(Box({490, 378}, 22, 22), Cel(Hex(0x7A8EA8), 1.2f));
  // The roof: parapet, fence, stair hut and water tank.
  cv.Draw(Box({490, 114}, 134, 6), Cel(Hex(0xB8B4AC)));
  Style mesh = Flat(Hex(0x5E7A6A));
  mesh.alpha = 0.8f;
  for (float x = 362; x < 620; x += 10) cv.Draw(Capsule({x, 90}, {x, 108}, 0.8f), mesh);
  cv.Draw(Box({490, 90}, 130, 2), Cel(Hex(0x4E7A5E), 1.0f));
  cv.Draw(Box({400, 92}, 24, 18), Cel(Hex(0xE6E0D2)));
  cv.Draw(Box({590, 86}, 18, 14, 6), Cel(Hex(0xEDEAE2)));
  // A crack in the sky above the roof, where the feathers come through.
  std::vector<Vec2> crack = {{430, 20}, {446, 34}, {440, 46}, {458, 58}, {452, 70}};
  Glow(img, {446, 44}, 40, Hex(0xB86AF0), 0.4f);
  cv.Draw(Polyline(crack, 2.0f), Flat(Hex(0x2A1840)));
  // The school store leaning on the building, with its striped awning.
  cv.Draw(Box({305, 350}, 55, 40), Cel(Hex(0xF0E2C8)));
  Fill(cv, Polygon({{244, 318}, {366, 318}, {372, 334}, {238, 334}}),
       [](Vec2 p) { return std::fmod(p.x / 14 + 20, 1.0f) < 0.5f ? Hex(0xE8503A) : Hex(0xFFFFFF); });
  for (int i = 0; i < 4; ++i) cv.Draw(Ellipse({272.0f + i * 22, 360}, 8, 5), Cel(Hex(0xE0A858), 1.0f));
  // The gymnasium on the left under its arched roof.
  cv.Draw(Box({130, 335}, 100, 65), Cel(Hex(0xE8DCC4), 2));
  Shape arch = Ellipse({130, 272}, 108, 42);
  Shape under = Box({130, 300}, 120, 28);
  arch.cut = &under;
  cv.Draw(arch, Cel(Hex(0x6A8AB8), 2));
  for (float x = 50; x < 220; x += 28) cv.Draw(Box({x, 296}, 9, 7), Cel(Hex(0xBFE6FF), 1.0f));
  cv.Draw(Box({130, 372}, 30, 28, 2), Cel(Hex(0x9A6A3A)));
  // Cherry trees and the flag pole.
  for (float x : {24.0f, 240.0f, 622.0f}) {
    cv.Draw(Capsule({x, 400}, {x, 350}, 5), Cel(Hex(0x6A4A3A)));
    Leaves(cv, rng, {x, 340}, 40, Hex(0xF6B8CC), 9, 1.0f);
  }
  cv.Draw(Capsule({258, 400}, {258, 250}, 2), Cel(Hex(0xC8C8C8), 1.0f));
  cv.Draw(Polygon({{260, 252}, {290, 260}, {260, 268}}), Cel(Hex(0x3A8AE8), 1.0f));
}

// ---- the town, from above -------------------------------------------------------------

// Rows of small houses seen from above inside a block: roofs with their ridges.
void HouseBlock(Canvas& cv, Rng& rng, float x0, float y0, float x1, float y1) {
  for (float y = y0 + 10; y < y1 - 8; y += 22)
    for (float x = x0 + 12; x < x1 - 10; x += rng.Range(22, 30)) {
      Rgb roof = rng.Uniform() < 0.5f ? Hsv(rng.Range(5, 25), 0.6f, rng.Range(0.65f, 0.85f))
                                      : Hsv(rng.Range(195, 225), 0.45f, rng.Range(0.55f, 0.75f));
      float w = rng.Range(8, 11), h = rng.Range(7, 9);
      // A gabled roof: the sunlit slope above the ridge, the shaded one below.
      cv.Draw(Box({x + 2, y + 2}, w, h, 1), Flat(Hex(0x4A5A3A)));
      cv.Draw(Box({x, y}, w, h, 1), Cel(roof, 1.0f));
      cv.Draw(Box({x, y + h * 0.5f}, w - 1, h * 0.45f), Flat(Scale(roof, 0.78f)));
      cv.Draw(Box({x, y}, w - 1, 0.8f), Flat(Scale(roof, 0.6f)));
      if (rng.Uniform() < 0.2f) Leaves(cv, rng, {x + w + 4, y + 6}, 8, Hex(0x5AA84A), 2, 0.8f);
    }
}

void PaintTownMap(Canvas& cv, Rng& rng, bool clouded) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0xA8C890), Hex(0x8AB874));
  // Fields outside the wall in patches; the wall ring; the river in the upper left.
  for (int i = 0; i < 40; ++i) {
    Vec2 p{rng.Range(0, 640), rng.Range(0, 480)};
    cv.Draw(Box(p, rng.Range(14, 30), rng.Range(10, 20), 2, rng.Range(-0.3f, 0.3f)),
            Flat(Hsv(rng.Range(60, 110), 0.4f, rng.Range(0.6f, 0.8f))));
  }
  Fill(cv, Ellipse({350, 250}, 300, 215), [](Vec2) { return Hex(0xD8CCB0); });
  cv.Draw(Ring({350, 250}, 300, 6), Cel(Hex(0xB8A888), 1.5f));
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4 + 0.2f;
    cv.Draw(Circle({350 + std::cos(a) * 300, 250 + std::sin(a) * 215}, 10), Cel(Hex(0xC8B898), 1.5f));
  }
  std::vector<Vec2> river;
  for (int k = 0; k <= 20; ++k) river.push_back({-10.0f + k * 16, 120 - k * 7.0f + 14 * std::sin(k * 0.6f)});
  cv.Draw(Polyline(river, 12), Cel(Hex(0x5AA8E0), 1.5f));
  // Streets: Main Street across, two roads down, the narrow back street on the left.
  Style road = Cel(Hex(0xE8DCC0), 1.2f);
  cv.Draw(Box({350, 330}, 300, 16), road);
  for (float x : {220.0f, 470.0f}) cv.Draw(Box({x, 250}, 12, 210), road);
  cv.Draw(Box({350, 430}, 180, 9), road);
  cv.Draw(Box({100, 270}, 5, 56), Cel(Hex(0xC8BC9E), 1.0f));
  for (float x = 70; x < 640; x += 26) cv.Draw(Box({x, 330}, 6, 1.2f), Flat(Hex(0xFFFFFF)));
  // Blocks of houses between the streets.
  HouseBlock(cv, rng, 80, 90, 206, 312);
  HouseBlock(cv, rng, 234, 60, 456, 312);
  HouseBlock(cv, rng, 484, 90, 630, 312);
  HouseBlock(cv, rng, 110, 348, 206, 420);
  HouseBlock(cv, rng, 484, 348, 600, 420);
  // The town square with its fountain, the crystal tower that keeps the sky open.
  cv.Draw(Circle({340, 330}, 34), Cel(Hex(0xF0E6CC), 1.5f));
  cv.Draw(Circle({340, 330}, 12), Cel(Hex(0x8AD0F0), 1.5f));
  Vec2 tower{345, 150};
  cv.Draw(Circle(tower, 26), Cel(Hex(0xC8C0B0), 2));
  // Under the clouded sky the crystal has been stolen: its socket stands empty.
  if (!clouded) Glow(img, tower, 50, Hex(0x8AF0FF), 0.6f);
  cv.Draw(Polygon({tower + Vec2{0, -18}, tower + Vec2{12, 0}, tower + Vec2{0, 18}, tower + Vec2{-12, 0}}),
          clouded ? Cel(Hex(0x3A3448), 1.2f) : Cel(Hex(0x8AF0FF), 1.2f));
  // The guild hall with its banner, the shop with its awning, a crossing at the corner.
  cv.Draw(Box({560, 250}, 44, 30, 3), Cel(Hex(0x2A5AA8), 2));
  cv.Draw(Box({560, 250}, 42, 1.5f), Flat(Hex(0x1A3A78)));
  cv.Draw(Capsule({590, 224}, {590, 196}, 1.5f), Cel(Hex(0x6A4A34), 1.0f));
  cv.Draw(Polygon({{591, 197}, {612, 203}, {591, 210}}), Cel(Hex(0xF2C84A), 1.0f));
  cv.Draw(Box({150, 390}, 32, 20, 3), Cel(Hex(0xC85A3A), 2));
  Fill(cv, Box({150, 414}, 34, 5),
       [](Vec2 p) { return std::fmod(p.x / 8 + 20, 1.0f) < 0.5f ? Hex(0x3AA86A) : Hex(0xFFFFFF); });
  for (int i = 0; i < 5; ++i) cv.Draw(Box({452.0f + i * 9, 444}, 3, 6), Flat(Hex(0xFFFFFF)));
  // The hill and its lookout in the upper right, where the evening sky is watched.
  cv.Draw(Ellipse({585, 85}, 70, 46), Cel(Hex(0x7AB060), 1.5f));
  cv.Draw(Box({585, 78}, 10, 10, 2), Cel(Hex(0xF0E2C8), 1.2f));
  cv.Draw(Polygon({{572, 72}, {585, 60}, {598, 72}}), Cel(Hex(0xC85A3A), 1.0f));
  // Airships over the town.
  for (Vec2 a : {Vec2{180, 60}, Vec2{470, 40}}) {
    cv.Draw(Ellipse(a, 26, 10), Cel(Hex(0xE8D8B0), 1.5f));
    cv.Draw(Box(a + Vec2{0, 13}, 8, 3, 1), Cel(Hex(0x8A5A30), 1.0f));
  }
  if (!clouded) return;
  // Under the clouds: the colours drain, cloud shadows drift over the roofs and a whirl of
  // dark cloud turns over the crystal tower.
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      Rgba& p = img.at(x, y);
      float l = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
      float shadow = Clamp01((Fbm(x / 640.0f, y / 480.0f, 4, 3, 41, 4) - 0.45f) * 3);
      Rgb c = Mix({p.r, p.g, p.b}, Rgb{l * 0.85f, l * 0.8f, l * 0.95f}, 0.6f);
      c = Scale(Mix(c, Hex(0x3A2E50), 0.25f), 0.95f - 0.3f * shadow);
      p = {c.r, c.g, c.b, 1};
    }
  for (int i = 0; i < 3; ++i) {
    Style swirl = Flat(Hex(0x2A2038));
    swirl.alpha = 0.35f;
    std::vector<Vec2> arm;
    for (int k = 0; k <= 30; ++k) {
      float t = k / 30.0f, a = i * 2 * kPi / 3 + t * 4.5f;
      arm.push_back(tower + Vec2{std::cos(a), std::sin(a) * 0.7f} * (20 + 120 * t));
    }
    cv.Draw(Polyline(arm, 10), swirl);
  }
  Glow(img, tower, 40, Hex(0xB86AF0), 0.45f);
  for (int i = 0; i < 5; ++i) {
    Vec2 b{rng.Range(300, 420), rng.Range(60, 180)};
    cv.Draw(Polyline({b, b + Vec2{6, 14}, b + Vec2{0, 18}, b + Vec2{8, 32}}, 1.2f), Flat(Hex(0xE8D8FF)));
  }
}

// ---- the flying base, in cutaway ------------------------------------------------------

void PaintBaseMap(Canvas& cv, Rng& rng, bool alert) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x7AB0E0), Hex(0xC8E0F4));
  Clouds(cv, rng, 12, 20, 470, Hex(0xFFFFFF), Hex(0xD0E0F0), 1.3f);
  // The hull: a long armoured body pointing right, with fins and engines at the tail.
  std::vector<Vec2> hull = {{40, 250}, {90, 180}, {460, 170}, {610, 250}, {460, 420}, {90, 410}};
  cv.Draw(Polygon({{20, 200}, {70, 150}, {90, 200}}), Cel(Hex(0x6A7488)));
  cv.Draw(Polygon({{20, 400}, {70, 450}, {90, 390}}), Cel(Hex(0x6A7488)));
  for (float y : {220.0f, 300.0f, 380.0f}) {
    Glow(img, {30, y}, 30, alert ? Hex(0xFF6A3A) : Hex(0x6AD8FF), 0.7f);
    cv.Draw(Box({44, y}, 12, 16, 4), Cel(Hex(0x4A5264)));
  }
  Style hullStyle = Cel(Hex(0x8A94A8), 2.5f);
  cv.Draw(Polygon(hull), hullStyle);
  Fill(
      cv, Polygon(hull),
      [](Vec2 p) {
        return std::fmod(p.x / 40 + std::floor(p.y / 30) * 0.5f + 20, 1.0f) < 0.03f ? Hex(0x6A7488)
                                                                                    : Hex(0x9AA4B8);
      },
      0.5f);
  // Rooms: the dock with its ship, the hall with the store counter, the canteen, the bridge
  // in the nose, the passage joining them; the tower with its roof deck stands at the back.
  auto room = [&](float x0, float y0, float x1, float y1, Rgb floor) {
    cv.Draw(Box({(x0 + x1) / 2, (y0 + y1) / 2}, (x1 - x0) / 2, (y1 - y0) / 2, 4), Cel(floor, 2));
  };
  room(70, 215, 210, 375, Hex(0x5A6478));
  cv.Draw(Ellipse({140, 295}, 50, 22), Cel(Hex(0xE8ECF2), 1.5f));
  cv.Draw(Box({140, 298}, 46, 3), Flat(Hex(0x2E6FD8)));
  for (float s : {-1.0f, 1.0f})
    Fill(cv, Box({140, 295 + s * 62}, 60, 5),
         [](Vec2 p) { return std::fmod(p.x * 0.12f + 100, 1.0f) < 0.5f ? Hex(0xF2C230) : Hex(0x2A2A2E); });
  room(220, 300, 520, 322, Hex(0x6A7488));  // the passage
  for (float x = 230; x < 515; x += 20) Glow(img, {x, 311}, 5, Hex(0x8AE0FF), 0.6f);
  room(240, 335, 350, 400, Hex(0x4A5670));  // the hall and its store
  cv.Draw(Star({295, 368}, 14, 6, 5), Cel(Hex(0xE83A5A), 1.2f));
  room(365, 335, 460, 400, Hex(0xB8A888));  // the canteen
  for (float y : {352.0f, 382.0f}) cv.Draw(Box({412, y}, 34, 5, 2), Cel(Hex(0xE0C89A), 1.0f));
  room(480, 225, 575, 290, Hex(0x2A3658));  // the bridge
  for (int i = 0; i < 4; ++i)
    cv.Draw(Box({495.0f + i * 22, 240}, 8, 4), Flat(Hsv(170 + i * 10.0f, 0.7f, 0.9f)));
  Glow(img, {528, 262}, 40, Hex(0x3AC8FF), 0.35f);
  cv.Draw(Box({545, 185}, 24, 40, 4), Cel(Hex(0x7A8498), 2));  // the tower and its roof deck
  cv.Draw(Circle({545, 150}, 30), Cel(Hex(0x9AA4B8), 2));
  cv.Draw(Ring({545, 150}, 22, 2), Flat(Hex(0xF2C230)));
  // Small windows along the hull and the emblem on its flank.
  for (float x = 110; x < 460; x += 24) cv.Draw(Circle({x, 195}, 3.5f), Cel(Hex(0x8FD8FF), 0.8f));
  if (!alert) return;
  // On alert: the whole base in red light, warning lamps turning, smoke from a hit, and the
  // roof deck lit where the commander waits.
  for (auto& p : img.px) {
    Rgb c = Mix({p.r, p.g, p.b}, Rgb{p.r * 1.1f, p.g * 0.55f, p.b * 0.55f}, 0.55f);
    p = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1};
  }
  for (Vec2 l : {Vec2{120, 200}, Vec2{300, 330}, Vec2{430, 180}, Vec2{530, 300}, Vec2{200, 400}}) {
    Glow(img, l, 50, Hex(0xFF3A2A), 0.55f);
    cv.Draw(Circle(l, 5), Flat(Hex(0xFFD0C0)));
  }
  for (int i = 0; i < 14; ++i) {
    Style smoke = Flat(Hex(0x3A3438));
    smoke.alpha = 0.5f;
    cv.Draw(Circle({380 - i * 14.0f + rng.Range(-6, 6), 170 - i * 9.0f}, 10 + i * 2.0f), smoke);
  }
  Glow(img, {545, 150}, 70, Hex(0xFFB03A), 0.6f);
  cv.Draw(Ring({545, 150}, 30, 3), Flat(Hex(0xFFE08A)));
}

// ---- the mixed world: three worlds stitched together -----------------------------------

void PaintMixedMap(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  // The ground of each world in its own colour, meeting along ragged seams of violet light.
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float s1 = 220 + 30 * std::sin(y * 0.03f) + 12 * std::sin(y * 0.11f),
            s2 = 440 + 26 * std::sin(y * 0.025f + 2);
      Rgb c = x < s1 ? Hex(0x9ACC88) : x < s2 ? Hex(0xD8CCB0) : Hex(0x8A94A8);
      float n = Fbm(x / 640.0f, y / 480.0f, 8, 6, 5, 3);
      c = Scale(c, 0.9f + 0.2f * n);
      float edge = std::min(std::fabs(x - s1), std::fabs(x - s2));
      if (edge < 10) c = Mix(Hex(0xE8C8FF), c, edge / 10);
      img.at(x, y) = WithAlpha(c, 1);
    }
  // The school's corner: its building with the roof, trees and the bushes behind it.
  cv.Draw(Box({110, 345}, 80, 50), Cel(Hex(0xF2EEE4), 2));
  for (float x = 50; x < 175; x += 26) cv.Draw(Box({x, 335}, 8, 10), Cel(Hex(0x8CC4EC), 1.0f));
  cv.Draw(Box({110, 292}, 82, 4), Cel(Hex(0xB8B4AC)));
  for (float x = 34; x < 190; x += 8) cv.Draw(Capsule({x, 278}, {x, 290}, 0.7f), Flat(Hex(0x5E7A6A)));
  for (int i = 0; i < 7; ++i)
    Leaves(cv, rng, {40.0f + i * 24, 225 + rng.Range(-8, 8)}, 26, Hex(0x3A8636), 5, 1.2f);
  // Further back: the school's trees, the town's clock tower, the base's antenna and crates.
  for (int i = 0; i < 5; ++i)
    Leaves(cv, rng, {30.0f + i * 38, 120 + rng.Range(-30, 30)}, 30, Hex(0x5AA84A), 5, 1.2f);
  cv.Draw(Box({330, 130}, 22, 60), Cel(Hex(0xE0D0B0), 2));
  cv.Draw(Polygon({{304, 72}, {330, 44}, {356, 72}}), Cel(Hex(0xC85A3A), 1.5f));
  cv.Draw(Circle({330, 98}, 14), Cel(Hex(0xFFFFFF), 1.5f));
  cv.Draw(Polyline({{330, 98}, {330, 88}}, 1.5f), Flat(Hex(0x2A2A2A)));
  cv.Draw(Polyline({{330, 98}, {337, 101}}, 1.5f), Flat(Hex(0x2A2A2A)));
  cv.Draw(Polygon({{560, 200}, {566, 60}, {572, 200}}), Cel(Hex(0x5A6478), 1.2f));
  Glow(img, {566, 62}, 12, Hex(0xFF3A3A), 0.8f);
  for (int i = 0; i < 3; ++i) cv.Draw(Box({490.0f + i * 24, 186}, 10, 10), Cel(Hex(0x8A7A4A), 1.2f));
  // The town's streets with the shop and a back street between houses.
  cv.Draw(Box({330, 300}, 110, 10), Cel(Hex(0xE8DCC0), 1.2f));
  HouseBlock(cv, rng, 240, 320, 420, 400);
  HouseBlock(cv, rng, 240, 250, 420, 290);
  cv.Draw(Box({300, 360}, 4, 40), Cel(Hex(0xC8BC9E), 1.0f));
  cv.Draw(Box({240, 420}, 30, 18, 3), Cel(Hex(0xC85A3A), 2));
  Fill(cv, Box({240, 442}, 32, 5),
       [](Vec2 p) { return std::fmod(p.x / 8 + 20, 1.0f) < 0.5f ? Hex(0x3AA86A) : Hex(0xFFFFFF); });
  // The crashed base: its hall and the dock with a ship at rest.
  cv.Draw(Polygon({{470, 300}, {620, 280}, {630, 380}, {480, 400}}), Cel(Hex(0x7A8498), 2));
  cv.Draw(Star({540, 340}, 14, 6, 5), Cel(Hex(0xE83A5A), 1.2f));
  cv.Draw(Box({575, 240}, 50, 24, 4), Cel(Hex(0x5A6478), 2));
  cv.Draw(Ellipse({575, 240}, 30, 11), Cel(Hex(0xE8ECF2), 1.2f));
  for (int i = 0; i < 6; ++i) {
    Style smoke = Flat(Hex(0x8A8A90));
    smoke.alpha = 0.4f;
    cv.Draw(Circle({610 - i * 6.0f, 270 - i * 16.0f}, 6 + i * 2.5f), smoke);
  }
  // The road that runs through all three, and the sky's cracks above.
  std::vector<Vec2> road;
  for (int k = 0; k <= 32; ++k) road.push_back({k * 20.0f, 450 + 10 * std::sin(k * 0.5f)});
  cv.Draw(Polyline(road, 11), Cel(Hex(0x6E727A), 1.5f));
  for (int k = 0; k < 32; k += 2)
    cv.Draw(Box({k * 20.0f + 10, 450 + 10 * std::sin((k + 0.5f) * 0.5f)}, 5, 1.2f), Flat(Hex(0xF2F2EA)));
  Cracks(cv, rng, 6, 20, 200, 5, 20, Hex(0x3A1A58));
}

// ---- the hub between the worlds ---------------------------------------------------------

void PaintHubMap(Canvas& cv, Rng& rng) {
  Image& img = cv.img;
  FillGradient(img, 0, 0, img.w, img.h, Hex(0x0A0826), Hex(0x2A1850));
  Stars(img, rng, 450, 0, float(img.h));
  Aurora(img, 80, 36, Hex(0x3AE8B8), Hex(0xB86AF0), 0.3f, 1.1f);
  // The gate between the worlds in the middle, and bridges of light out to each island.
  const Vec2 gate{320, 300};
  const Vec2 islands[] = {{90, 330}, {200, 400}, {440, 400}, {570, 340}, {555, 185}};
  for (Vec2 to : islands)
    for (int k = 1; k < 10; ++k) {
      Vec2 p = Lerp(gate, to, k / 10.0f);
      Glow(img, p, 7, Hex(0xFFF2C8), 0.55f);
      cv.Draw(Ellipse(p, 4, 2), Flat(Hex(0xFFF8E0)));
    }
  for (int i = 0; i < 3; ++i) {
    std::vector<Vec2> arm;
    for (int k = 0; k <= 30; ++k) {
      float t = k / 30.0f, a = i * 2 * kPi / 3 + t * 5;
      arm.push_back(gate + Vec2{std::cos(a), std::sin(a)} * (6 + 50 * t));
    }
    Style st = Flat(Hex(0xC8A8FF));
    st.alpha = 0.6f;
    cv.Draw(Polyline(arm, 4), st);
  }
  Glow(img, gate, 80, Hex(0xE8D0FF), 0.55f);
  cv.Draw(Ring(gate, 58, 7), Cel(Hex(0xF8F0E0), 2));
  // Dorvazz's shop under its awning.
  Vec2 t = Island(cv, islands[0], 60, Hex(0x8AC87A), Hex(0x8A6A5A));
  cv.Draw(Box(t + Vec2{0, -18}, 26, 18), Cel(Hex(0x8A4A9A)));
  cv.Draw(Polygon({t + Vec2{-34, -34}, t + Vec2{0, -52}, t + Vec2{34, -34}}), Cel(Hex(0xE8B84A)));
  // The character mixer with its glowing core.
  t = Island(cv, islands[1], 56, Hex(0x8AC87A), Hex(0x8A6A5A));
  cv.Draw(Box(t + Vec2{0, -18}, 18, 16, 4), Cel(Hex(0x4A5670)));
  Glow(img, t + Vec2{0, -22}, 24, Hex(0x9AFFEA), 0.7f);
  cv.Draw(Circle(t + Vec2{0, -22}, 8), Flat(Hex(0xC8FFF4)));
  // The three worlds' echoes: the school, the town, the base.
  t = Island(cv, islands[2], 58, Hex(0x7AC86A), Hex(0x8A6A5A));
  cv.Draw(Box(t + Vec2{0, -18}, 30, 16), Cel(Hex(0xF2EEE4)));
  for (int i = 0; i < 4; ++i) cv.Draw(Box(t + Vec2{-21.0f + i * 14, -20}, 4, 5), Cel(Hex(0x8CC4EC), 0.8f));
  t = Island(cv, islands[3], 56, Hex(0x8AC87A), Hex(0x9A7A5A));
  for (int i = 0; i < 3; ++i) {
    cv.Draw(Box(t + Vec2{-24.0f + i * 24, -8}, 9, 8), Cel(Hex(0xF0E2C8), 1.0f));
    cv.Draw(Polygon({t + Vec2{-35.0f + i * 24, -15}, t + Vec2{-24.0f + i * 24, -27},
                     t + Vec2{-13.0f + i * 24, -15}}),
            Cel(Hex(0xC85A3A), 1.0f));
  }
  t = Island(cv, islands[4], 56, Hex(0x6A7488), Hex(0x5A6070));
  Style dome = Cel(Hex(0xC8D8F0), 1.5f);
  dome.gloss = 0.5f;
  cv.Draw(Ellipse(t + Vec2{0, -6}, 30, 24), dome);
  for (int i = 0; i < 12; ++i)
    Sphere(cv, {rng.Range(0, 640), rng.Range(0, 480)}, rng.Range(3, 8), Hex(0x8A6AF0));
}

using WorldPainter = void (*)(Canvas&, Rng&);

const std::map<std::string, WorldPainter>& Worlds() {
  static const std::map<std::string, WorldPainter> worlds = {
      {"school", PaintSchoolMap},
      {"town", [](Canvas& cv, Rng& rng) { PaintTownMap(cv, rng, false); }},
      {"town_clouded", [](Canvas& cv, Rng& rng) { PaintTownMap(cv, rng, true); }},
      {"base", [](Canvas& cv, Rng& rng) { PaintBaseMap(cv, rng, false); }},
      {"base_alert", [](Canvas& cv, Rng& rng) { PaintBaseMap(cv, rng, true); }},
      {"mixed", PaintMixedMap},
      {"hub", PaintHubMap},
  };
  return worlds;
}

// ---- places on the map ------------------------------------------------------------------

struct MapPlace {
  Vec2 at;
  std::string side;  // where the name plate stands: below, above, left, right
  std::string name;
};

struct MapJob {
  std::string output;
  WorldPainter paint = nullptr;
  std::vector<MapPlace> places;
};

// Where a place's name plate stands: beside its pin on the chosen side, kept inside the
// picture. Returns the plate's centre and half size.
void PlatePlace(const MapPlace& p, const Image& text, int W, int H, Vec2* centre, Vec2* half) {
  const float pw = text.w / 2.0f + 6, ph = text.h / 2.0f + 1;
  Vec2 c = p.at;
  if (p.side == "below")
    c.y += 12 + ph;
  else if (p.side == "above")
    c.y -= 12 + ph;
  else if (p.side == "left")
    c.x -= 12 + pw;
  else
    c.x += 12 + pw;
  c.x = std::clamp(c.x, pw + 3, W - pw - 3), c.y = std::clamp(c.y, ph + 3, H - ph - 3);
  *centre = c, *half = {pw, ph};
}

// Pins at the places and their names on dark plates beside them. Two plates that would cover
// each other, or a plate over another place's pin, stop the bake: every name must stay legible.
void MarkPlaces(Canvas& cv, BakeContext& ctx, const TextLook& look, const std::vector<MapPlace>& places) {
  std::vector<Image> texts;
  std::vector<Vec2> centres, halves;
  for (const auto& p : places) {
    texts.push_back(RenderText(ctx, look, p.name));
    Vec2 c, h;
    PlatePlace(p, texts.back(), cv.img.w, cv.img.h, &c, &h);
    centres.push_back(c), halves.push_back(h);
  }
  for (size_t i = 0; i < places.size(); ++i)
    for (size_t j = 0; j < places.size(); ++j) {
      if (i == j) continue;
      Vec2 q = places[j].at - centres[i];
      if (std::fabs(q.x) < halves[i].x + 7 && std::fabs(q.y) < halves[i].y + 7)
        throw BakeError("the name of " + places[i].name + " covers the pin of " + places[j].name);
      Vec2 d = centres[i] - centres[j];
      if (j > i && std::fabs(d.x) < halves[i].x + halves[j].x + 2 &&
          std::fabs(d.y) < halves[i].y + halves[j].y + 2)
        throw BakeError("the names of " + places[i].name + " and " + places[j].name + " cover each other");
    }
  for (size_t i = 0; i < places.size(); ++i) {
    Style pin = Toon(Hex(0xFFD84A), 2.0f);
    pin.line = Hex(0x3A2008), pin.autoLine = false, pin.gloss = 0.6f;
    Glow(cv.img, places[i].at, 16, Hex(0xFFF2B0), 0.5f);
    cv.Draw(Circle(places[i].at, 7), pin);
    cv.Draw(Circle(places[i].at, 2.5f), Flat(Hex(0xFFFFFF)));
  }
  for (size_t i = 0; i < places.size(); ++i) {
    Style plate = Flat(Hex(0x1A1424), 1.5f);
    plate.line = Hex(0xE8C870), plate.autoLine = false, plate.alpha = 0.82f;
    cv.Draw(Box(centres[i], halves[i].x, halves[i].y, 5), plate);
    cv.Paste(texts[i], int(std::lround(centres[i].x - texts[i].w / 2.0f)),
             int(std::lround(centres[i].y - texts[i].h / 2.0f)));
  }
}

// Settings: size, font, font_package, label_size. Rows: "map output world" starts a map;
// "place x y below|above|left|right Name…" marks a place on the map above it.
void GenerateStoryMaps(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  if (W < 64 || H < 48 || W > 1280 || H > 960) throw BakeError("size is 64x48 to 1280x960");
  TextLook look;
  look.font = r.Get("font");
  look.package = r.GetOr("font_package", "");
  look.size = r.GetIntOr("label_size", 16);
  look.top = Hex(0xFFFFFF), look.bottom = Hex(0xFFE7A8), look.edge = Hex(0x140C18), look.edgeWidth = 1.8f;
  std::vector<MapJob> jobs;
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    const std::string& kind = row.fields[0];
    if (kind == "map") {
      if (row.fields.size() != 3) throw BakeError(where + ": expected map output world");
      auto w = Worlds().find(row.fields[2]);
      if (w == Worlds().end()) {
        std::string list;
        for (const auto& [name, fn] : Worlds()) list += (list.empty() ? "" : ", ") + name;
        throw BakeError(where + ": no world \"" + row.fields[2] + "\" (worlds: " + list + ")");
      }
      jobs.push_back({row.fields[1], w->second, {}});
    } else if (kind == "place") {
      if (jobs.empty()) throw BakeError(where + ": a place comes after its map row");
      if (row.fields.size() < 5) throw BakeError(where + ": expected place x y side name");
      MapPlace p;
      p.at = {float(ParseNumberField(row.fields[1], "x")), float(ParseNumberField(row.fields[2], "y"))};
      if (p.at.x < 0 || p.at.y < 0 || p.at.x >= 640 || p.at.y >= 480)
        throw BakeError(where + ": the place lies outside the 640x480 map");
      p.side = row.fields[3];
      if (p.side != "below" && p.side != "above" && p.side != "left" && p.side != "right")
        throw BakeError(where + ": side \"" + p.side + "\" is below, above, left or right");
      for (size_t i = 4; i < row.fields.size(); ++i) p.name += (i > 4 ? " " : "") + row.fields[i];
      jobs.back().places.push_back(p);
    } else {
      throw BakeError(where + ": a row is \"map …\" or \"place …\"");
    }
  }
  if (jobs.empty()) throw BakeError("the recipe lists no map");
  std::vector<BakeContext> parts(jobs.size());
  ParallelFor(jobs.size(), [&](size_t i) {
    Canvas cv(640, 480, {0, 0, 0, 1});
    Rng rng(HashString(jobs[i].output));
    jobs[i].paint(cv, rng);
    try {
      MarkPlaces(cv, parts[i], look, jobs[i].places);
    } catch (const BakeError& e) {
      throw BakeError(jobs[i].output + ": " + e.what());
    }
    for (auto& px : cv.img.px) px.a = 1;
    parts[i].Emit(jobs[i].output, EncodeBmp24(W == 640 && H == 480 ? cv.img : Resample(cv.img, W, H)));
  });
  for (auto& p : parts) ctx.Merge(std::move(p));
}

}  // namespace

void RegisterStoryMapGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"story_maps", GenerateStoryMaps});
}
