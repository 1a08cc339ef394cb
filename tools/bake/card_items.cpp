// Item cards: objects rather than characters, each drawn from its own shapes. Items that
// the story treats as living things (the umbrella) get a face.
#include <cmath>

#include "bake_util.h"
#include "card_figure.h"

namespace {

// Maps design units to canvas pixels: u is pixels per unit and o is where (0, 0) lands, with y
// growing downwards. With u = 3 and o = (300, 300), P(10, -20) gives (330, 240). Shapes below are
// written in design units and converted once, at the drawing call.
struct U {
  float u;
  Vec2 o;
  Vec2 P(float x, float y) const { return {o.x + x * u, o.y + y * u}; }
  // Lengths scale without the origin, so radii and stroke widths go through here and positions
  // through P.
  float L(float v) const { return v * u; }
};

// The outline is given in design units and scaled with the picture, but never drops below 1.5. At
// the default 1.8 that floor takes over once u is under about 0.83, a picture less than 84 pixels
// tall. Gloss is set after Toon, so it replaces whatever gloss Toon put there.
Style S(Rgb c, const U& k, float outline = 1.8f, float gloss = 0.0f) {
  Style s = Toon(c, std::max(1.5f, outline * k.u));
  s.gloss = gloss;
  return s;
}

// Scatters n four-pointed stars around the origin without a random source, so repeated bakes
// match. The factor (i * 37) % 10 runs 0, 7, 4, 1, 8, 5 for the first six, putting them at 0.55 to
// 0.91 of the radius; the largest possible digit, 9, gives 0.955.
void Sparkles(Canvas& cv, const U& k, Rgb c, int n, float radius) {
  for (int i = 0; i < n; ++i) {
    float ang = 0.7f + i * 2.399f;  // golden-angle spread, the same every time
    float r = radius * (0.55f + 0.45f * ((i * 37) % 10) / 10.0f);
    cv.Draw(Star(k.P(std::cos(ang) * r, std::sin(ang) * r), k.L(4.5f), k.L(1.2f), 4), Flat(c));
  }
}

// Draws eyes and a mouth around `at`, which is in design units: passing a point already converted
// by k.P would transform it twice. s scales the offsets as well as the strokes, so the face keeps
// its proportions; at s = 1.2 the eyes sit 8.4 units either side of the middle.
void Face(Canvas& cv, const U& k, Vec2 at, float s, bool hurt) {
  Style ink = Flat({0.13f, 0.08f, 0.12f});
  for (int side = -1; side <= 1; side += 2) {
    Vec2 e{at.x + side * 7 * s, at.y};
    if (hurt) {
      // Multiplying by side mirrors the squeezed eye, so the two tips point away from each other,
      // like "< >".
      cv.Draw(Polyline({k.P(e.x - side * 3.5f * s, e.y - 3.5f * s), k.P(e.x + side * 2 * s, e.y),
                        k.P(e.x - side * 3.5f * s, e.y + 3.5f * s)},
                       k.L(1.2f * s)),
              ink);
    } else {
      cv.Draw(Ellipse(k.P(e.x, e.y), k.L(2.4f * s), k.L(3.4f * s)), ink);
      // The highlight offset leaves out side on purpose of symmetry: both eyes catch the light at
      // their upper left.
      cv.Draw(Circle(k.P(e.x - 0.7f * s, e.y - 1.3f * s), k.L(0.9f * s)), Flat({1, 1, 1}));
    }
  }
  // With y down, a middle point above the ends (4 against 8) bends the mouth into a frown, and one
  // below them (9 against 5) into a smile.
  std::vector<Vec2> arc;
  if (hurt)
    AppendQuad(arc, k.P(at.x - 4 * s, at.y + 8 * s), k.P(at.x, at.y + 4 * s), k.P(at.x + 4 * s, at.y + 8 * s),
               6);
  else
    AppendQuad(arc, k.P(at.x - 4 * s, at.y + 5 * s), k.P(at.x, at.y + 9 * s), k.P(at.x + 4 * s, at.y + 5 * s),
               6);
  cv.Draw(Polyline(arc, k.L(1.1f * s)), ink);
}

}  // namespace

// Paints in order: halo, the shapes of the chosen kind from back to front, then the crack if hurt.
// Later shapes cover earlier ones, so the order of Draw calls within a branch matters. From the
// spec it reads the item kind and the colour fields; `size` is not applied here, so height must
// already be the wanted one.
void PaintItem(Canvas& cv, const FigureSpec& sp, float cx, float cy, float height, bool hurt) {
  // The height covers 100 units, so shapes are laid out in roughly -50..50 around (cx, cy).
  U k{height / 100.0f, {cx, cy}};
  const std::string& it = sp.item;
  // The recipe sets just the hue of the second colour; its saturation and value are fixed here.
  Rgb main = Hsv(sp.hue, sp.sat, sp.val), second = Hsv(sp.hue2, 0.6f, 0.9f);
  Glow(cv.img, k.P(0, 0), k.L(58), Lighten(main, 0.4f), 0.35f);
  if (it == "pudding") {
    cv.Draw(Ellipse(k.P(0, 34), k.L(38), k.L(8)), S({0.95f, 0.95f, 1.0f}, k, 1.8f, 0.4f));
    // Each curve starts where the previous one ended, and the polygon's closing edge from (28, 30)
    // back to (-28, 30) makes the flat base, which rests inside the plate.
    std::vector<Vec2> pts;
    AppendQuad(pts, k.P(-28, 30), k.P(-24, -6), k.P(-18, -14), 6);
    AppendQuad(pts, k.P(-18, -14), k.P(0, -20), k.P(18, -14), 6);
    AppendQuad(pts, k.P(18, -14), k.P(24, -6), k.P(28, 30), 6);
    cv.Draw(Polygon(pts), S({1.0f, 0.86f, 0.45f}, k, 1.8f, 0.3f));
    // The sauce is a unit wider than the body's top on each side, so no body colour shows around
    // it. The control points at y 4 and 8 pull its lower edge down into drips.
    std::vector<Vec2> top;
    AppendQuad(top, k.P(-19, -13), k.P(0, -21), k.P(19, -13), 6);
    AppendQuad(top, k.P(19, -13), k.P(20, -2), k.P(12, -4), 3);
    AppendQuad(top, k.P(12, -4), k.P(8, 4), k.P(2, -2), 3);
    AppendQuad(top, k.P(2, -2), k.P(-6, 8), k.P(-10, -3), 3);
    AppendQuad(top, k.P(-10, -3), k.P(-18, 2), k.P(-19, -13), 3);
    cv.Draw(Polygon(top), S({0.5f, 0.25f, 0.1f}, k, 1.2f, 0.5f));
    cv.Draw(Circle(k.P(0, -24), k.L(6)), S({0.95f, 0.15f, 0.25f}, k, 1.4f, 0.8f));
    Face(cv, k, {0, 12}, 1.2f, hurt);
  } else if (it == "scarf") {
    Style wool = S(main, k);
    std::vector<Vec2> loop;
    AppendQuad(loop, k.P(-34, -18), k.P(0, 6), k.P(34, -18), 10);
    cv.Draw(Polyline(loop, k.L(10)), wool);
    cv.Draw(Polygon({k.P(6, -6), k.P(22, -8), k.P(30, 40), k.P(12, 42)}), wool);
    // The second tail overlaps the first near the knot, and its darker shade keeps them apart.
    cv.Draw(Polygon({k.P(-4, -4), k.P(10, -2), k.P(4, 36), k.P(-10, 34)}), S(Scale(main, 0.85f), k));
    for (int i = 0; i < 3; ++i) {
      cv.Draw(Box(k.P(21, 10 + i * 10), k.L(8.5f), k.L(2), 0, 0.16f), Flat(second));
      cv.Draw(Box(k.P(-2, 8 + i * 10), k.L(6.5f), k.L(2), 0, 0.18f), Flat(second));
    }
    // The fringe hangs from the first tail's lower edge, at x 14, 19, 24 and 29.
    for (int i = 0; i < 4; ++i)
      cv.Draw(Capsule(k.P(14 + i * 5, 42), k.P(14 + i * 5, 48), k.L(1.2f)), Flat(Scale(main, 0.8f)));
  } else if (it == "stargem") {
    Glow(cv.img, k.P(0, 0), k.L(50), {1.0f, 0.95f, 0.7f}, 0.7f);
    Style st = S(main, k, 2.0f, 0.8f);
    cv.Draw(Star(k.P(0, 2), k.L(42), k.L(19), 5), st);
    cv.Draw(Star(k.P(0, 2), k.L(24), k.L(11), 5), Flat(Lighten(main, 0.5f)));
    for (int i = 0; i < 5; ++i) {
      // Starting at minus a quarter turn sends the first ray straight up, to (0, -32); the others
      // follow at 72 degree steps.
      float a = -float(M_PI) / 2 + i * 2 * float(M_PI) / 5;
      cv.Draw(Capsule(k.P(0, 2), k.P(std::cos(a) * 34, 2 + std::sin(a) * 34), k.L(0.7f)),
              Flat(Lighten(main, 0.7f)));
    }
    Sparkles(cv, k, {1, 1, 0.85f}, 6, 46);
  } else if (it == "wing") {
    // Long flight feathers fanned out from the shoulder, covert feathers over their roots.
    Vec2 root{-26, 30};
    // Feathers turn from almost upright towards the right while growing from 44 to 69 units. The
    // centre lies at 0.55 of the length and the half-length is 0.5, so each begins just off the
    // root: the first spans 2.2 to 46.2 units from it. The rising lightness separates neighbours.
    for (int i = 0; i < 6; ++i) {
      float ang = -1.85f + i * 0.25f, len = 44 + i * 5.0f;
      Vec2 dir{std::cos(ang), std::sin(ang)};
      Vec2 mid = root + dir * (len * 0.55f);
      cv.Draw(Ellipse(k.P(mid.x, mid.y), k.L(len * 0.5f), k.L(7.5f), ang),
              S(Lighten(main, 0.05f * i), k, 1.6f));
    }
    for (int i = 0; i < 4; ++i) {
      float ang = -1.6f + i * 0.3f;
      Vec2 dir{std::cos(ang), std::sin(ang)};
      // Distance and half-length are both 16, so these feathers start exactly at the root and
      // reach 32 units out.
      Vec2 mid = root + dir * 16.0f;
      cv.Draw(Ellipse(k.P(mid.x, mid.y), k.L(16), k.L(8), ang), S(Lighten(main, 0.35f), k, 1.4f, 0.3f));
    }
    cv.Draw(Circle(k.P(root.x, root.y), k.L(7)), S(second, k, 1.5f, 0.7f));
    Sparkles(cv, k, {1, 1, 1}, 4, 44);
  } else if (it == "heart") {
    Glow(cv.img, k.P(0, 0), k.L(52), {1.0f, 0.5f, 0.2f}, 0.6f);
    // The flame goes down first because its straight closing edge at y 10 is mostly hidden behind
    // the heart.
    std::vector<Vec2> flame;
    AppendQuad(flame, k.P(-30, 10), k.P(-36, -26), k.P(-12, -42), 6);
    AppendQuad(flame, k.P(-12, -42), k.P(-10, -26), k.P(0, -30), 4);
    AppendQuad(flame, k.P(0, -30), k.P(8, -46), k.P(18, -44), 4);
    AppendQuad(flame, k.P(18, -44), k.P(38, -20), k.P(30, 10), 6);
    cv.Draw(Polygon(flame), S({1.0f, 0.6f, 0.15f}, k, 1.5f));
    // The right half repeats the left with x negated, from the point (0, 36) through the notch at
    // (0, -12). Change both halves together.
    std::vector<Vec2> h;
    AppendQuad(h, k.P(0, 36), k.P(-40, 6), k.P(-26, -16), 8);
    AppendQuad(h, k.P(-26, -16), k.P(-10, -28), k.P(0, -12), 6);
    AppendQuad(h, k.P(0, -12), k.P(10, -28), k.P(26, -16), 6);
    AppendQuad(h, k.P(26, -16), k.P(40, 6), k.P(0, 36), 8);
    cv.Draw(Polygon(h), S(main, k, 2.0f, 0.6f));
  } else if (it == "greatsword") {
    Style blade = S({0.85f, 0.9f, 0.98f}, k, 1.8f, 0.6f);
    // The sword is laid out upright along x = 0, then each part is turned by the same 0.6 radians
    // about the same pivot (0, 10). A part with another angle or pivot would come away from the
    // rest.
    Shape b = Polygon({k.P(-6, 18), k.P(6, 18), k.P(7, -34), k.P(0, -48), k.P(-7, -34)});
    cv.Draw(Rotated(b, 0.6f, k.P(0, 10)), blade);
    cv.Draw(Rotated(Capsule(k.P(0, -30), k.P(0, 12), k.L(1)), 0.6f, k.P(0, 10)), Flat({0.55f, 0.7f, 0.95f}));
    cv.Draw(Rotated(Box(k.P(0, 20), k.L(16), k.L(4), k.L(2)), 0.6f, k.P(0, 10)), S(second, k, 1.6f, 0.5f));
    cv.Draw(Rotated(Capsule(k.P(0, 24), k.P(0, 38), k.L(3.2f)), 0.6f, k.P(0, 10)), S({0.4f, 0.2f, 0.15f}, k));
    cv.Draw(Rotated(Circle(k.P(0, 41), k.L(4.5f)), 0.6f, k.P(0, 10)), S(main, k, 1.4f, 0.8f));
    Sparkles(cv, k, {0.8f, 0.95f, 1.0f}, 5, 44);
  } else if (it == "pig") {
    Style pink = S({1.0f, 0.72f, 0.78f}, k, 1.8f, 0.35f);
    // Legs come before the body, which hides their tops and leaves the feet showing.
    for (int i = -1; i <= 1; i += 2) cv.Draw(Capsule(k.P(i * 16.0f, 18), k.P(i * 16.0f, 30), k.L(5)), pink);
    cv.Draw(Ellipse(k.P(0, 4), k.L(36), k.L(26)), pink);
    cv.Draw(Polygon({k.P(-24, -16), k.P(-14, -34), k.P(-8, -20)}), pink);
    cv.Draw(Polygon({k.P(24, -16), k.P(14, -34), k.P(8, -20)}), pink);
    cv.Draw(Box(k.P(0, -21), k.L(8), k.L(1.5f), k.L(1)), Flat({0.35f, 0.15f, 0.2f}));  // coin slot
    cv.Draw(Ellipse(k.P(-20, 8), k.L(9), k.L(7)), S({1.0f, 0.62f, 0.7f}, k, 1.4f));
    cv.Draw(Circle(k.P(-23, 8), k.L(1.6f)), Flat({0.45f, 0.2f, 0.25f}));
    cv.Draw(Circle(k.P(-17, 8), k.L(1.6f)), Flat({0.45f, 0.2f, 0.25f}));
    Face(cv, k, {0, -4}, 1.0f, hurt);
    cv.Draw(Circle(k.P(22, -30), k.L(7)), S({1.0f, 0.85f, 0.3f}, k, 1.4f, 0.7f));
  } else if (it == "engine") {
    Style metal = S({0.6f, 0.64f, 0.72f}, k, 1.8f, 0.5f);
    Glow(cv.img, k.P(-30, 0), k.L(30), {0.4f, 0.8f, 1.0f}, 0.8f);
    // The flame's inner edge at x -26 tucks under the housing drawn next, whose side is at -28, so
    // no gap opens between them.
    cv.Draw(Polygon({k.P(-26, -12), k.P(-40, -18), k.P(-40, 18), k.P(-26, 12)}),
            S({0.4f, 0.85f, 1.0f}, k, 1.4f));
    cv.Draw(Box(k.P(0, 0), k.L(28), k.L(16), k.L(8)), metal);
    cv.Draw(Box(k.P(24, 0), k.L(8), k.L(20), k.L(4)), S(main, k, 1.6f, 0.4f));
    for (int i = 0; i < 3; ++i)
      cv.Draw(Box(k.P(-12 + i * 10, 0), k.L(2), k.L(13), k.L(1)), Flat({0.35f, 0.38f, 0.45f}));
    cv.Draw(Circle(k.P(8, -22), k.L(7)), S(second, k, 1.4f, 0.5f));
    cv.Draw(Capsule(k.P(8, -22), k.P(12, -26), k.L(1)), Flat({0.15f, 0.1f, 0.1f}));
  } else if (it == "feather") {
    std::vector<Vec2> pts;
    AppendQuad(pts, k.P(-26, 40), k.P(-34, -10), k.P(10, -44), 10);
    AppendQuad(pts, k.P(10, -44), k.P(26, 6), k.P(-22, 38), 10);
    cv.Draw(Polygon(pts), S(main, k, 1.8f, 0.4f));
    std::vector<Vec2> spine;
    // The spine starts at (-30, 46), beyond the vane's base, which leaves a bare quill sticking
    // out.
    AppendQuad(spine, k.P(-30, 46), k.P(-14, 0), k.P(8, -40), 10);
    cv.Draw(Polyline(spine, k.L(1.4f)), Flat(Lighten(main, 0.6f)));
    for (int i = 0; i < 5; ++i)
      cv.Draw(Capsule(k.P(-18 + i * 5.0f, 20 - i * 12.0f), k.P(-6 + i * 6.0f, 22 - i * 13.0f), k.L(0.7f)),
              Flat(Scale(main, 0.7f)));
    Sparkles(cv, k, {1, 1, 0.9f}, 4, 40);
  } else if (it == "medal") {
    // The two ribbons mirror each other and cross, the second one darker. Their ends at y -8
    // disappear under the disc, whose top is at -14.
    cv.Draw(Polygon({k.P(-16, -44), k.P(-2, -44), k.P(8, -8), k.P(-6, -8)}), S(second, k));
    cv.Draw(Polygon({k.P(16, -44), k.P(2, -44), k.P(-8, -8), k.P(6, -8)}), S(Scale(second, 0.8f), k));
    cv.Draw(Circle(k.P(0, 12), k.L(26)), S(main, k, 2.0f, 0.6f));
    cv.Draw(Circle(k.P(0, 12), k.L(19)), S(Scale(main, 0.85f), k, 1.2f));
    cv.Draw(Star(k.P(0, 12), k.L(14), k.L(6), 5), S(Lighten(main, 0.5f), k, 1.0f));
  } else if (it == "lantern") {
    Glow(cv.img, k.P(0, 6), k.L(44), {1.0f, 0.85f, 0.4f}, 0.9f);
    cv.Draw(Ring(k.P(0, -36), k.L(7), k.L(2.5f)), Flat({0.3f, 0.25f, 0.2f}));
    cv.Draw(Box(k.P(0, -26), k.L(16), k.L(4), k.L(2)), S(second, k));
    // The stack meets edge to edge: lid -30 to -22, glass -22 to 34, base 34 to 42. Resizing the
    // glass means moving the other two.
    cv.Draw(Box(k.P(0, 6), k.L(18), k.L(28), k.L(8)), S({1.0f, 0.92f, 0.6f}, k, 1.8f, 0.6f));
    cv.Draw(Ellipse(k.P(0, 8), k.L(7), k.L(11)), Flat({1.0f, 0.65f, 0.2f}));
    for (int side = -1; side <= 1; side += 2)
      cv.Draw(Box(k.P(side * 18.0f, 6), k.L(2), k.L(28)), Flat(Scale(second, 0.6f)));
    cv.Draw(Box(k.P(0, 38), k.L(16), k.L(4), k.L(2)), S(second, k));
  } else if (it == "scroll") {
    Style paper = S({0.97f, 0.92f, 0.78f}, k, 1.8f, 0.2f);
    cv.Draw(Box(k.P(0, 0), k.L(28), k.L(30), k.L(3)), paper);
    for (int side = -1; side <= 1; side += 2) {
      cv.Draw(Capsule(k.P(-34, side * 32.0f), k.P(34, side * 32.0f), k.L(6)), S(main, k, 1.6f, 0.4f));
      cv.Draw(Circle(k.P(-36, side * 32.0f), k.L(4)), S(second, k, 1.2f));
      cv.Draw(Circle(k.P(36, side * 32.0f), k.L(4)), S(second, k, 1.2f));
    }
    // Alternate lines stop at x 18 and 8. The last is a short one, ending where the seal's left
    // edge begins.
    for (int i = 0; i < 4; ++i)
      cv.Draw(Capsule(k.P(-18, -14 + i * 9.0f), k.P(18 - (i % 2) * 10.0f, -14 + i * 9.0f), k.L(1.2f)),
              Flat({0.5f, 0.38f, 0.3f}));
    cv.Draw(Circle(k.P(14, 14), k.L(6)), S({0.85f, 0.15f, 0.2f}, k, 1.2f));
  } else if (it == "hammer") {
    // Head and handle share one angle and pivot, as with the greatsword, but the negative angle
    // leans the hammer the other way.
    cv.Draw(Rotated(Capsule(k.P(0, -10), k.P(0, 44), k.L(4)), -0.5f, k.P(0, 0)), S({0.6f, 0.4f, 0.22f}, k));
    cv.Draw(Rotated(Box(k.P(0, -22), k.L(26), k.L(14), k.L(3)), -0.5f, k.P(0, 0)), S(main, k, 2.0f, 0.5f));
    cv.Draw(Rotated(Box(k.P(0, -22), k.L(4), k.L(14)), -0.5f, k.P(0, 0)), Flat(second));
  } else if (it == "shield") {
    std::vector<Vec2> pts;
    AppendQuad(pts, k.P(-32, -34), k.P(0, -44), k.P(32, -34), 6);
    AppendQuad(pts, k.P(32, -34), k.P(32, 14), k.P(0, 44), 8);
    AppendQuad(pts, k.P(0, 44), k.P(-32, 14), k.P(-32, -34), 8);
    cv.Draw(Polygon(pts), S(main, k, 2.2f, 0.45f));
    // The inner panel follows the same three curves at a smaller size, leaving a rim of main
    // colour 10 units wide at the upper corners and 12 at the point.
    std::vector<Vec2> in;
    AppendQuad(in, k.P(-22, -26), k.P(0, -33), k.P(22, -26), 6);
    AppendQuad(in, k.P(22, -26), k.P(22, 10), k.P(0, 32), 8);
    AppendQuad(in, k.P(0, 32), k.P(-22, 10), k.P(-22, -26), 8);
    cv.Draw(Polygon(in), S(second, k, 1.4f));
    cv.Draw(Star(k.P(0, 0), k.L(14), k.L(6), 6), S({1.0f, 0.9f, 0.5f}, k, 1.2f, 0.6f));
  } else if (it == "mask") {
    std::vector<Vec2> pts;
    AppendQuad(pts, k.P(-34, -20), k.P(0, -40), k.P(34, -20), 8);
    AppendQuad(pts, k.P(34, -20), k.P(36, 24), k.P(0, 38), 8);
    AppendQuad(pts, k.P(0, 38), k.P(-36, 24), k.P(-34, -20), 8);
    cv.Draw(Polygon(pts), S(main, k, 2.0f, 0.4f));
    for (int side = -1; side <= 1; side += 2) {
      // The tilt is multiplied by side as well as x, otherwise both eye holes would slant the same
      // way.
      cv.Draw(Ellipse(k.P(side * 14.0f, -4), k.L(8), k.L(5), side * 0.3f), Flat({0.1f, 0.05f, 0.1f}));
      cv.Draw(Polygon({k.P(side * 6.0f, -20), k.P(side * 28.0f, -26), k.P(side * 26.0f, -16)}), Flat(second));
      cv.Draw(Capsule(k.P(side * 24.0f, 8), k.P(side * 14.0f, 20), k.L(2)), Flat(second));
    }
    cv.Draw(Capsule(k.P(-8, 24), k.P(8, 24), k.L(2)), Flat({0.1f, 0.05f, 0.1f}));
  } else if (it == "crystal") {
    Glow(cv.img, k.P(0, 0), k.L(48), Lighten(main, 0.3f), 0.7f);
    Style c = S(main, k, 1.8f, 0.6f);
    cv.Draw(Polygon({k.P(-22, 34), k.P(-30, -4), k.P(-16, -22), k.P(-8, 30)}), S(Scale(main, 0.8f), k));
    cv.Draw(Polygon({k.P(22, 34), k.P(30, 0), k.P(18, -16), k.P(8, 30)}), S(Scale(main, 0.85f), k));
    cv.Draw(Polygon({k.P(-12, 38), k.P(-14, -20), k.P(0, -46), k.P(14, -20), k.P(12, 38)}), c);
    cv.Draw(Polygon({k.P(0, -40), k.P(8, -18), k.P(2, 30), k.P(-2, -16)}), Flat(Lighten(main, 0.55f)));
    // The rock is drawn last to cover the base of the middle crystal, at y 38.
    cv.Draw(Ellipse(k.P(0, 40), k.L(36), k.L(6)), S({0.45f, 0.4f, 0.42f}, k, 1.4f));
  } else if (it == "potion") {
    Style glass = S({0.88f, 0.95f, 1.0f}, k, 1.8f, 0.7f);
    glass.alpha = 0.95f;
    cv.Draw(Box(k.P(0, -30), k.L(8), k.L(10), k.L(2)), glass);
    cv.Draw(Box(k.P(0, -40), k.L(10), k.L(4), k.L(2)), S({0.6f, 0.4f, 0.25f}, k));
    cv.Draw(Circle(k.P(0, 8), k.L(30)), glass);
    Shape liquid = Circle(k.P(0, 8), k.L(26));
    // The box reaches down to y -4 and takes the top off the liquid circle, which spans -18 to 34,
    // giving a flat surface. The shape holds a pointer to the box, so cutTop must stay alive until
    // the liquid is drawn.
    Shape cutTop = Box(k.P(0, -18), k.L(30), k.L(14));
    liquid.cut = &cutTop;
    cv.Draw(liquid, S(main, k, 0.6f, 0.5f));
    for (int i = 0; i < 3; ++i)
      cv.Draw(Circle(k.P(-8 + i * 8.0f, 10 - i * 4.0f), k.L(2.5f)), Flat(Lighten(main, 0.6f)));
    cv.Draw(Ellipse(k.P(-12, -4), k.L(4), k.L(8), 0.5f), Flat({1, 1, 1}));
  } else if (it == "umbrella") {
    // A living umbrella: the canopy is its head.
    cv.Draw(Capsule(k.P(0, 4), k.P(0, 40), k.L(2.2f)), Flat({0.3f, 0.2f, 0.2f}));
    std::vector<Vec2> hook;
    AppendQuad(hook, k.P(0, 40), k.P(0, 48), k.P(-8, 46), 6);
    cv.Draw(Polyline(hook, k.L(2.2f)), Flat({0.3f, 0.2f, 0.2f}));
    std::vector<Vec2> pts;
    AppendQuad(pts, k.P(-42, 6), k.P(-38, -40), k.P(0, -42), 10);
    AppendQuad(pts, k.P(0, -42), k.P(38, -40), k.P(42, 6), 10);
    // Four scallops run back from right to left, 21 units each, to close the 84 unit wide canopy
    // at its starting point. A different count needs a matching width here and in the ribs below,
    // which end near the joints at x -21 and 21.
    for (int i = 0; i < 4; ++i)
      AppendQuad(pts, k.P(42 - i * 21.0f, 6), k.P(31.5f - i * 21.0f, -2), k.P(21 - i * 21.0f, 6), 4);
    cv.Draw(Polygon(pts), S(main, k, 2.0f, 0.35f));
    for (int side = -1; side <= 1; side += 2)
      cv.Draw(Capsule(k.P(0, -42), k.P(side * 21.0f, 4), k.L(0.8f)), Flat(Scale(main, 0.7f)));
    cv.Draw(Circle(k.P(0, -44), k.L(3)), S(second, k, 1.2f));
    Face(cv, k, {0, -16}, 1.3f, hurt);
  } else {
    // An unknown kind is reported after the halo has been painted, so the canvas is already
    // changed when the caller catches the error.
    throw BakeError("item=" + it + " cannot be drawn");
  }
  // The three kinds excluded here show the blow through Face. A new kind with a face belongs in
  // this list too, or it would get the crack as well.
  if (hurt && it != "pudding" && it != "pig" && it != "umbrella") {
    // A crack across the thing.
    Style crack = Flat({0.1f, 0.05f, 0.08f});
    // The crack has fixed coordinates whatever the kind, so a new item should have its body under
    // the line from (-18, -30) to (0, 22).
    cv.Draw(Polyline({k.P(-18, -30), k.P(-6, -14), k.P(-12, -2), k.P(4, 10), k.P(0, 22)}, k.L(1.3f)), crack);
  }
}
