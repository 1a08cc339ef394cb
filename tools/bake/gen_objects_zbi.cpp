// The effect-object images of the ZUBBI world: the friends, toys, tools and shots its skills
// throw over the battle stage. One recipe row a stem: its frames are painted by a named painter
// in the recipe's colours and written as "<folder>/<stem>00.bmp", "<stem>01.bmp", ...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "bake_generators.h"
#include "bake_image.h"
#include "bake_paint.h"

namespace {

constexpr float kPi = 3.14159265f;
// The square canvas, the crop and the crop's offsets all carry this factor, and Resample then
// brings the picture down to the row's size. Painters work in unit space, so changing it needs no
// change in them.
constexpr int kSuper = 2;  // painted at twice the size, then reduced

// Painting in unit space: (-1, -1) top-left to (1, 1) bottom-right of the square canvas.
struct Pen {
  // A borrowed canvas, which must outlive the pen. Painters take a const Pen and can still draw,
  // because a const object does not make what its reference member refers to const.
  Canvas& cv;
  // Half the canvas side in pixels, which makes it the length of one unit: 64 on a canvas 128
  // pixels wide.
  float half;
  int frame, frames;
  Rgb a, b;
  // Positions are shifted as well as scaled. With half at 64, (0, 0) lands on (64, 64) and (-1,
  // -1) on (0, 0). Y grows downward, so a negative offset lifts a shape.
  Vec2 P(float x, float y) const { return {(x + 1) * half, (y + 1) * half}; }
  // Lengths are scaled without the shift, so radii, half-widths and offsets go through here and
  // positions through P. With half at 64, 0.5 becomes 32 pixels.
  float R(float r) const { return r * half; }
  // Stops short of 1: four frames give 0, 0.25, 0.5 and 0.75. A pattern that would look the same
  // at 1 as at 0 therefore loops without showing its first frame twice. A single frame gives 0.
  float Phase() const { return frames > 1 ? float(frame) / float(frames) : 0.0f; }
  // The outline width is given in unit space, so it keeps its proportion to the figure at every
  // object size. Its colour is derived from the fill, so a recipe's colours tint the lines too.
  Style Ink(Rgb fill, float outline = 0.035f) const {
    Style s = Toon(fill, R(outline));
    s.line = Scale(fill, 0.35f), s.autoLine = false;
    return s;
  }
  Style Plain(Rgb fill, float alpha = 1.0f) const {
    Style s = Flat(fill);
    s.alpha = alpha;
    return s;
  }
  void Dot(float x, float y, float r, Rgb c) const { cv.Draw(Circle(P(x, y), R(r)), Plain(c)); }
  // x is the midpoint between the eyes and gap the distance from there to each one, so the pupils
  // sit 2 * gap apart. The white glints are shifted the same way in both eyes, up and left, as if
  // lit from one side.
  void Eyes(float x, float y, float gap, float r) const {
    for (float s : {-1.0f, 1.0f}) {
      Dot(x + s * gap, y, r, FromHex(0x1A1420));
      Dot(x + s * gap - r * 0.3f, y - r * 0.35f, r * 0.38f, FromHex(0xFFFFFF));
    }
  }
  void Cheeks(float x, float y, float gap, float r) const {
    for (float s : {-1.0f, 1.0f}) cv.Draw(Circle(P(x + s * gap, y), R(r)), Plain(FromHex(0xFF7A8A), 0.55f));
  }
  // The leading :: is needed: inside this method a plain Glow would find the member itself and not
  // the free function. This one paints on the image directly instead of going through Draw, so it
  // is called first wherever it should lie behind the figure.
  void Glow(float x, float y, float r, Rgb c, float strength) const {
    ::Glow(cv.img, P(x, y), R(r), c, strength);
  }
};

using Painter = std::function<void(const Pen&)>;

// ---- friends -----------------------------------------------------------------------------

// A round friend seen from the front: body, belly, face; the ears, beak and the like by kind.
void Critter(const Pen& p, const std::string& kind) {
  // Odd frames lift the figure by 0.04, and a single-frame object stays at rest. Whatever rides on
  // the body must add bob or be placed from cy, which already includes it; the feet leave it out
  // and stay planted.
  const float bob = p.frames > 1 && p.frame % 2 == 1 ? -0.04f : 0.0f;
  const Rgb body = p.a, belly = p.b;
  const float cy = 0.12f + bob;
  // Later shapes cover earlier ones, so parts that grow out from behind the body are painted here,
  // before it. The body ellipse then hides their roots.
  if (kind == "rabbit") {
    for (float s : {-1.0f, 1.0f}) {
      // The sign of s leans the two ears opposite ways, by 0.18 radians on even frames and 0.26 on
      // odd ones. The pink inner ear uses the same tilt so that it stays inside the outer one.
      const float tilt = s * (0.18f + (p.frame % 2) * 0.08f);
      p.cv.Draw(Ellipse(p.P(s * 0.26f, -0.64f + bob), p.R(0.13f), p.R(0.34f), tilt), p.Ink(body));
      p.cv.Draw(Ellipse(p.P(s * 0.26f, -0.62f + bob), p.R(0.06f), p.R(0.24f), tilt),
                p.Plain(FromHex(0xFFB3C6)));
    }
  } else if (kind == "bear") {
    for (float s : {-1.0f, 1.0f}) p.cv.Draw(Circle(p.P(s * 0.5f, -0.42f + bob), p.R(0.2f)), p.Ink(belly));
  } else if (kind == "cow") {
    for (float s : {-1.0f, 1.0f}) {
      p.cv.Draw(Capsule(p.P(s * 0.42f, -0.42f + bob), p.P(s * 0.62f, -0.7f + bob), p.R(0.07f)),
                p.Ink(FromHex(0xF3E2B8)));
      p.cv.Draw(Ellipse(p.P(s * 0.7f, -0.18f + bob), p.R(0.2f), p.R(0.1f), s * 0.4f), p.Ink(body));
    }
  } else if (kind == "lion") {
    const int n = 14;
    // Neighbouring circles are about 0.28 apart and 0.52 across, so they overlap into an unbroken
    // mane. Each frame turns the ring by 0.12 radians, and the body painted later covers its inner
    // part.
    for (int i = 0; i < n; ++i) {
      const float ang = 2 * kPi * i / n + p.frame * 0.12f;
      p.cv.Draw(Circle(p.P(0.62f * std::cos(ang), cy - 0.05f + 0.62f * std::sin(ang)), p.R(0.26f)),
                p.Ink(belly));
    }
  } else if (kind == "frog") {
    // These bumps carry the eyes. Their centres, 0.36 to each side at -0.4 plus bob, are used
    // again for the whites and pupils in the face below, so the three must be moved together.
    for (float s : {-1.0f, 1.0f}) p.cv.Draw(Circle(p.P(s * 0.36f, -0.4f + bob), p.R(0.24f)), p.Ink(body));
  }
  // Feet, then the body over them.
  for (float s : {-1.0f, 1.0f}) {
    p.cv.Draw(Ellipse(p.P(s * 0.34f, 0.84f), p.R(0.2f), p.R(0.1f)),
              p.Ink(kind == "chick" || kind == "penguin" ? FromHex(0xF59A23) : Scale(body, 0.85f)));
  }
  p.cv.Draw(Ellipse(p.P(0, cy), p.R(0.68f), p.R(0.7f)), p.Ink(body));
  // The bear is not listed because it spends the second colour on its ears and eye patches
  // instead. The lion uses it twice, for the mane and for this belly.
  if (kind == "penguin" || kind == "cow" || kind == "frog" || kind == "chick" || kind == "lion")
    p.cv.Draw(Ellipse(p.P(0, cy + 0.22f), p.R(0.46f), p.R(0.44f)), p.Plain(belly));
  if (kind == "bear") {
    for (float s : {-1.0f, 1.0f})
      p.cv.Draw(Ellipse(p.P(s * 0.26f, cy - 0.12f), p.R(0.17f), p.R(0.13f), s * -0.5f), p.Plain(belly));
  }
  // The muzzle and nostrils stand in for a mouth, which is why the face section below gives the
  // cow neither beak nor smile.
  if (kind == "cow") {
    p.cv.Draw(Ellipse(p.P(0.34f, cy - 0.3f), p.R(0.18f), p.R(0.13f)), p.Plain(FromHex(0x2A2228)));
    p.cv.Draw(Ellipse(p.P(0, cy + 0.24f), p.R(0.3f), p.R(0.16f)), p.Plain(FromHex(0xF7B7C4)));
    p.Dot(-0.1f, cy + 0.24f, 0.04f, FromHex(0x7A3848)), p.Dot(0.1f, cy + 0.24f, 0.04f, FromHex(0x7A3848));
  }
  // Wings or flippers that flap on the second frame.
  if (kind == "penguin" || kind == "chick") {
    // Multiplying by s mirrors the swing, so both wings move out or in together. They are painted
    // after the body and lie over its sides.
    const float flap = p.frame % 2 == 1 ? -0.5f : 0.25f;
    for (float s : {-1.0f, 1.0f})
      p.cv.Draw(Ellipse(p.P(s * 0.66f, cy + 0.1f), p.R(0.13f), p.R(0.3f), s * flap),
                p.Ink(Scale(body, 0.85f)));
  }
  // Face.
  const float ey = kind == "frog" ? -0.4f + bob : cy - 0.12f;
  // The whites go down before the pupils, which would otherwise be covered.
  if (kind == "frog") {
    for (float s : {-1.0f, 1.0f}) p.Dot(s * 0.36f, ey, 0.15f, FromHex(0xFFFFFF));
  }
  p.Eyes(0, ey, kind == "frog" ? 0.36f : 0.24f, 0.08f);
  if (kind == "bear") p.Eyes(0, ey, 0.26f, 0.06f);
  // Three cases: birds get a beak, the cow gets nothing since its muzzle is already painted, and
  // the rest get a small smile bent at its middle point.
  if (kind == "penguin" || kind == "chick") {
    p.cv.Draw(Polygon({p.P(-0.12f, cy + 0.02f), p.P(0.12f, cy + 0.02f), p.P(0, cy + 0.18f)}),
              p.Ink(FromHex(0xF7A21B), 0.02f));
  } else if (kind != "cow") {
    p.cv.Draw(Polyline({p.P(-0.1f, cy + 0.08f), p.P(0, cy + 0.13f), p.P(0.1f, cy + 0.08f)}, p.R(0.022f)),
              p.Plain(FromHex(0x3A1E24)));
  }
  p.Cheeks(0, cy + 0.06f, 0.38f, 0.08f);
  // On odd frames the lion opens its mouth, painted last so that it lies over the belly and the
  // lower part of the smile.
  if (kind == "lion" && p.frame % 2 == 1)
    p.cv.Draw(Ellipse(p.P(0, cy + 0.2f), p.R(0.12f), p.R(0.1f)), p.Plain(FromHex(0x8A1F2A)));
}

// A winter penguin: the round friend in a scarf and a bobble hat.
void WinterPenguin(const Pen& p) {
  // The body must come first, as the scarf and hat are laid over it. They keep their height while
  // Critter bobs the body: the hat reaches from -0.72 to -0.28 and so still covers the top of the
  // head, at -0.58 at rest and -0.62 when lifted.
  Critter(p, "penguin");
  p.cv.Draw(Box(p.P(0, 0.22f), p.R(0.5f), p.R(0.08f), p.R(0.06f)), p.Ink(FromHex(0x3FA84A)));
  p.cv.Draw(Box(p.P(0.3f, 0.42f), p.R(0.07f), p.R(0.18f), p.R(0.04f), 0.2f), p.Ink(FromHex(0x3FA84A)));
  p.cv.Draw(Ellipse(p.P(0, -0.5f), p.R(0.42f), p.R(0.22f)), p.Ink(Lighten(p.a, 0.2f)));
  p.Dot(0, -0.76f, 0.1f, FromHex(0xFFFFFF));
}

// A little floating rabbit-bit: a glowing orb with two ears.
void Bit(const Pen& p) {
  // Painted from back to front: glow, ears, orb, face. The orb's top at -0.4 hides the ears' lower
  // ends, which reach down to about -0.18.
  p.Glow(0, 0.1f, 0.9f, p.b, 0.6f);
  for (float s : {-1.0f, 1.0f})
    p.cv.Draw(Ellipse(p.P(s * 0.28f, -0.5f), p.R(0.12f), p.R(0.32f), s * 0.25f), p.Ink(p.a));
  p.cv.Draw(Circle(p.P(0, 0.15f), p.R(0.55f)), p.Ink(p.a));
  p.Eyes(0, 0.05f, 0.2f, 0.09f);
  p.Cheeks(0, 0.25f, 0.33f, 0.08f);
}

// ---- toys, tools and shots -------------------------------------------------------------

void Konpei(const Pen& p) {  // a star candy with knobbly points
  // An eight-pointed star looks the same after an eighth of a turn, so the cycle covers just pi /
  // 4. With four frames the angles are 0, 11.25, 22.5 and 33.75 degrees, and the next step would
  // match the first frame.
  const float turn = p.Phase() * kPi / 4;
  p.cv.Draw(Star(p.P(0, 0), p.R(0.8f), p.R(0.5f), 8, turn), p.Ink(p.a));
  for (int i = 0; i < 8; ++i) {
    // Subtracting pi / 2 puts the first knob straight up. The knobs share turn with the star, so
    // they travel round with its points.
    const float ang = turn + 2 * kPi * i / 8 - kPi / 2;
    p.cv.Draw(Circle(p.P(0.66f * std::cos(ang), 0.66f * std::sin(ang)), p.R(0.14f)), p.Ink(p.a, 0.02f));
  }
  // The highlight takes no part in the turn, so the light seems to stay in place while the candy
  // spins.
  p.cv.Draw(Circle(p.P(-0.18f, -0.2f), p.R(0.16f)), p.Plain(Lighten(p.a, 0.7f), 0.8f));
}

void WrappedCandy(const Pen& p) {
  // Moves the outer corners of both wrapper ends down on odd frames and up on even ones, while the
  // corners hidden under the candy stay put. The upper corner goes from -0.52 to -0.28.
  const float twist = p.frame % 2 == 1 ? 0.12f : -0.12f;
  for (float s : {-1.0f, 1.0f})
    p.cv.Draw(Polygon({p.P(s * 0.35f, 0), p.P(s * 0.95f, -0.4f + twist), p.P(s * 0.95f, 0.4f + twist)}),
              p.Ink(p.b));
  p.cv.Draw(Ellipse(p.P(0, 0), p.R(0.46f), p.R(0.36f)), p.Ink(p.a));
  for (float x : {-0.2f, 0.05f, 0.3f})
    p.cv.Draw(Capsule(p.P(x - 0.08f, 0.3f), p.P(x + 0.08f, -0.3f), p.R(0.05f)),
              p.Plain(Lighten(p.a, 0.6f), 0.85f));
}

void Disc(const Pen& p) {  // a shiny disc whose sheen turns between frames
  p.cv.Draw(Circle(p.P(0, 0), p.R(0.9f)), p.Ink(p.a));
  for (int i = 0; i < 3; ++i) {
    // The three glints sit 2.1 radians apart, close to a third of a circle, and move through half
    // a turn over the cycle. Adding pi / 2 lays each one across its radius.
    const float ang = p.Phase() * kPi + i * 2.1f;
    // The hue shifts with the phase as well. It stays below 300, since the last glint starts at
    // 120 and gains less than 180, so it needs no wrapping.
    Style s = p.Plain(Hsv(60.0f * i + 180.0f * p.Phase(), 0.5f, 1.0f), 0.45f);
    p.cv.Draw(
        Ellipse(p.P(0.45f * std::cos(ang), 0.45f * std::sin(ang)), p.R(0.32f), p.R(0.12f), ang + kPi / 2), s);
  }
  // The ring and the hub are painted after the glints so that the sheen does not run across the
  // middle.
  p.cv.Draw(Ring(p.P(0, 0), p.R(0.3f), p.R(0.06f)), p.Plain(Scale(p.a, 0.6f)));
  p.cv.Draw(Circle(p.P(0, 0), p.R(0.14f)), p.Plain(FromHex(0x202030)));
}

void CardBox(const Pen& p) {  // a cardboard box, lid flaps open
  p.cv.Draw(Box(p.P(0, 0.2f), p.R(0.75f), p.R(0.6f), p.R(0.05f)), p.Ink(p.a));
  p.cv.Draw(Box(p.P(0, -0.28f), p.R(0.78f), p.R(0.12f), p.R(0.03f)), p.Ink(Scale(p.a, 0.85f)));
  for (float s : {-1.0f, 1.0f})
    p.cv.Draw(
        Polygon({p.P(s * 0.78f, -0.4f), p.P(s * 0.1f, -0.4f), p.P(s * 0.3f, -0.75f), p.P(s * 0.95f, -0.7f)}),
        p.Ink(Lighten(p.a, 0.15f)));
  p.cv.Draw(Box(p.P(0, 0.2f), p.R(0.12f), p.R(0.6f)), p.Plain(p.b, 0.8f));
}

void Blade(const Pen& p, float length, bool pointed) {  // a knife or scalpel pointing forward
  // The length is in unit space and counted from x = -0.22, where the blade leaves the handle. The
  // tip lies 0.08 further on: at 0.81 for the knife's 0.95 and at 0.46 for the scalpel's 0.6. The
  // handle takes the second colour.
  const float L = length;
  p.cv.Draw(Box(p.P(-0.55f, 0), p.R(0.32f), p.R(0.11f), p.R(0.06f)), p.Ink(p.b));
  std::vector<Vec2> blade = {p.P(-0.22f, -0.12f), p.P(-0.22f + L, pointed ? -0.02f : -0.12f),
                             p.P(-0.22f + L + 0.08f, 0.06f), p.P(-0.22f, 0.1f)};
  p.cv.Draw(Polygon(blade), p.Ink(p.a, 0.025f));
  p.cv.Draw(Capsule(p.P(-0.15f, -0.06f), p.P(-0.25f + L, -0.04f), p.R(0.025f)),
            p.Plain(Lighten(p.a, 0.7f), 0.8f));
}

void Fork(const Pen& p) {
  p.cv.Draw(Box(p.P(-0.5f, 0), p.R(0.36f), p.R(0.08f), p.R(0.06f)), p.Ink(p.b));
  p.cv.Draw(Box(p.P(0.02f, 0), p.R(0.2f), p.R(0.2f), p.R(0.08f)), p.Ink(p.a, 0.025f));
  // The prongs start at 0.1, inside the fork's head, so that no gap shows where they join it.
  for (float y : {-0.15f, -0.05f, 0.05f, 0.15f})
    p.cv.Draw(Capsule(p.P(0.1f, y), p.P(0.85f, y), p.R(0.035f)), p.Ink(p.a, 0.02f));
}

void Dish(const Pen& p) {
  p.cv.Draw(Ellipse(p.P(0, 0), p.R(0.92f), p.R(0.5f)), p.Ink(p.a));
  p.cv.Draw(Ellipse(p.P(0, 0), p.R(0.6f), p.R(0.3f)), p.Plain(Scale(p.a, 0.9f)));
  p.cv.Draw(Ring(p.P(0, 0), p.R(0.76f), p.R(0.04f)), p.Plain(p.b));
}

void Dart(const Pen& p) {
  // Spreads or closes both tail fins together: their outer corners lie 0.46 from the axis on odd
  // frames and 0.34 on even ones.
  const float wob = p.frame % 2 == 1 ? 0.06f : -0.06f;
  for (float s : {-1.0f, 1.0f})
    p.cv.Draw(Polygon({p.P(-0.5f, 0), p.P(-0.9f, s * (0.4f + wob)), p.P(-0.7f, 0)}), p.Ink(p.b));
  p.cv.Draw(Capsule(p.P(-0.75f, 0), p.P(0.35f, 0), p.R(0.09f)), p.Ink(p.a));
  p.cv.Draw(Polygon({p.P(0.3f, -0.06f), p.P(0.9f, 0), p.P(0.3f, 0.06f)}), p.Ink(FromHex(0xC8CCD8), 0.02f));
}

void Missile(const Pen& p) {  // a finned missile with a flickering flame
  // Stretches only the rear points of the flame. Its root stays at about -0.6, where the body,
  // painted later, covers it.
  const float flick = p.frame % 2 == 1 ? 0.2f : 0.0f;
  p.cv.Draw(Polygon({p.P(-0.6f, 0), p.P(-0.98f - flick, -0.18f), p.P(-0.88f - flick, 0),
                     p.P(-0.98f - flick, 0.18f)}),
            p.Plain(FromHex(0xFFB02A)));
  p.cv.Draw(Polygon({p.P(-0.62f, 0), p.P(-0.8f - flick, -0.08f), p.P(-0.8f - flick, 0.08f)}),
            p.Plain(FromHex(0xFFF1A0)));
  for (float s : {-1.0f, 1.0f})
    p.cv.Draw(Polygon({p.P(-0.55f, s * 0.12f), p.P(-0.75f, s * 0.4f), p.P(-0.3f, s * 0.14f)}), p.Ink(p.b));
  p.cv.Draw(Capsule(p.P(-0.6f, 0), p.P(0.55f, 0), p.R(0.17f)), p.Ink(p.a));
  p.cv.Draw(Ellipse(p.P(0.62f, 0), p.R(0.24f), p.R(0.16f)), p.Ink(p.b));
  p.cv.Draw(Capsule(p.P(-0.4f, -0.07f), p.P(0.4f, -0.07f), p.R(0.04f)), p.Plain(Lighten(p.a, 0.6f), 0.7f));
}

void Robot(const Pen& p) {  // a boxy robot with an antenna and a cannon arm
  p.cv.Draw(Capsule(p.P(0, -0.62f), p.P(0, -0.85f), p.R(0.03f)), p.Plain(FromHex(0x6A6A78)));
  p.Dot(0, -0.88f, 0.07f, p.b);
  for (float s : {-1.0f, 1.0f})
    p.cv.Draw(Box(p.P(s * 0.3f, 0.78f), p.R(0.16f), p.R(0.12f), p.R(0.04f)), p.Ink(Scale(p.a, 0.7f)));
  p.cv.Draw(Box(p.P(0, 0.28f), p.R(0.55f), p.R(0.42f), p.R(0.1f)), p.Ink(p.a));
  p.cv.Draw(Box(p.P(0, -0.38f), p.R(0.42f), p.R(0.26f), p.R(0.1f)), p.Ink(Lighten(p.a, 0.15f)));
  p.cv.Draw(Box(p.P(0, -0.38f), p.R(0.3f), p.R(0.12f), p.R(0.05f)), p.Plain(FromHex(0x1A2030)));
  for (float s : {-1.0f, 1.0f}) p.Dot(s * 0.14f, -0.38f, 0.06f, p.b);
  // The cannon arm is on the right because figures are painted facing right. GenerateZbiObjects
  // mirrors the finished picture, so it ends up on the left.
  p.cv.Draw(Box(p.P(0.65f, 0.2f), p.R(0.3f), p.R(0.1f), p.R(0.05f)), p.Ink(Scale(p.a, 0.8f)));
  p.cv.Draw(Box(p.P(0, 0.3f), p.R(0.22f), p.R(0.14f), p.R(0.04f)), p.Plain(p.b, 0.8f));
}

void Syringe(const Pen& p) {
  const float push = p.frame % 2 == 1 ? 0.18f : 0.0f;
  p.cv.Draw(Box(p.P(-0.82f + push, 0), p.R(0.04f), p.R(0.22f)), p.Ink(FromHex(0xD8DCE6)));
  // Half of push goes into the centre and half comes off the half-width, so the right end stays at
  // -0.36 while the left end follows the thumb plate, from -0.84 to -0.66.
  p.cv.Draw(Box(p.P(-0.6f + push / 2, 0), p.R(0.24f - push / 2), p.R(0.04f)), p.Ink(FromHex(0xD8DCE6)));
  p.cv.Draw(Box(p.P(-0.05f, 0), p.R(0.42f), p.R(0.17f), p.R(0.04f)), p.Ink(FromHex(0xEAF4FF)));
  // The same trick for the liquid: its front stays at 0.35 and its back moves from -0.31 to -0.13
  // as the plunger goes in.
  p.cv.Draw(Box(p.P(0.02f + push / 2, 0), p.R(0.33f - push / 2), p.R(0.12f)), p.Plain(p.a, 0.9f));
  p.cv.Draw(Capsule(p.P(0.38f, 0), p.P(0.95f, 0), p.R(0.02f)), p.Plain(FromHex(0xA0A6B4)));
}

void Ball(const Pen& p) {  // a striped play ball, rolled on by a quarter turn
  // Two stripes at right angles look the same after a quarter turn, so the cycle closes cleanly.
  // Four frames give 0, 22.5, 45 and 67.5 degrees.
  const float turn = p.Phase() * kPi / 2;
  p.cv.Draw(Circle(p.P(0, 0), p.R(0.86f)), p.Ink(p.a));
  for (int i = 0; i < 2; ++i) {
    const float ang = turn + i * kPi / 2;
    p.cv.Draw(Ellipse(p.P(0, 0), p.R(0.86f), p.R(0.2f), ang), p.Plain(p.b, 0.9f));
  }
  p.cv.Draw(Circle(p.P(-0.3f, -0.35f), p.R(0.18f)), p.Plain(FromHex(0xFFFFFF), 0.6f));
}

void Hammer(const Pen& p) {  // a toy hammer, raised on the second frame
  const float tilt = p.frame % 2 == 1 ? -0.5f : 0.15f;
  // Handle, head and band are laid out upright and then turned by one tilt about one pivot, the
  // handle's lower end at (0, 0.85). A different pivot for any of them would pull the hammer
  // apart.
  Shape handle = Rotated(Capsule(p.P(0, 0.85f), p.P(0, -0.2f), p.R(0.08f)), tilt, p.P(0, 0.85f));
  p.cv.Draw(handle, p.Ink(p.b));
  Shape head = Rotated(Box(p.P(0, -0.42f), p.R(0.55f), p.R(0.3f), p.R(0.12f)), tilt, p.P(0, 0.85f));
  p.cv.Draw(head, p.Ink(p.a));
  Shape band = Rotated(Box(p.P(0, -0.42f), p.R(0.12f), p.R(0.31f)), tilt, p.P(0, 0.85f));
  p.cv.Draw(band, p.Plain(Lighten(p.a, 0.5f)));
}

void Shot(const Pen& p) {  // a round energy shot with a bright core
  p.Glow(0, 0, 1.0f, p.a, 0.9f);
  p.cv.Draw(Ellipse(p.P(0, 0), p.R(0.62f), p.R(0.48f)), p.Plain(p.a));
  // The core sits 0.12 ahead of the centre, toward the direction of flight. This painter is listed
  // in kAlongTheAngle, so it is not mirrored and the core stays in front.
  p.cv.Draw(Ellipse(p.P(0.12f, 0), p.R(0.34f), p.R(0.24f)), p.Plain(p.b));
}

void HeartShot(const Pen& p) {
  p.Glow(0, 0, 1.0f, p.a, 0.9f);
  std::vector<Vec2> pts;
  // Four curves trace the heart from the bottom point up the left side, into the notch at (0,
  // -0.3), and down the right side. Each starts where the last one ended, and the right half
  // repeats the left with x negated, so edit them in pairs.
  AppendQuad(pts, p.P(0, 0.7f), p.P(-0.95f, 0.0f), p.P(-0.5f, -0.6f), 10);
  AppendQuad(pts, p.P(-0.5f, -0.6f), p.P(-0.1f, -0.8f), p.P(0, -0.3f), 8);
  AppendQuad(pts, p.P(0, -0.3f), p.P(0.1f, -0.8f), p.P(0.5f, -0.6f), 8);
  AppendQuad(pts, p.P(0.5f, -0.6f), p.P(0.95f, 0.0f), p.P(0, 0.7f), 10);
  p.cv.Draw(Polygon(pts), p.Ink(p.a, 0.03f));
  p.cv.Draw(Ellipse(p.P(-0.3f, -0.3f), p.R(0.14f), p.R(0.1f), -0.6f), p.Plain(FromHex(0xFFFFFF), 0.8f));
}

void StarShot(const Pen& p) {
  p.Glow(0, 0, 1.0f, p.a, 0.8f);
  p.cv.Draw(Star(p.P(0, 0), p.R(0.85f), p.R(0.38f), 5), p.Ink(p.a, 0.03f));
  p.cv.Draw(Star(p.P(0, 0.03f), p.R(0.42f), p.R(0.2f), 5), p.Plain(p.b));
}

void Bubble(const Pen& p) {  // a jagged shout bubble with a scribble of fury in it
  p.cv.Draw(Star(p.P(0, -0.05f), p.R(0.9f), p.R(0.7f), 11), p.Ink(p.a));
  p.cv.Draw(Polyline({p.P(-0.5f, 0.1f), p.P(-0.3f, -0.3f), p.P(-0.1f, 0.1f), p.P(0.1f, -0.3f),
                      p.P(0.3f, 0.1f), p.P(0.5f, -0.3f)},
                     p.R(0.06f)),
            p.Plain(p.b));
  // This bar and the dot below it form an exclamation mark beside the scribble.
  p.cv.Draw(Capsule(p.P(0.72f, -0.45f), p.P(0.72f, -0.05f), p.R(0.07f)), p.Plain(p.b));
  p.Dot(0.72f, 0.16f, 0.07f, p.b);
}

void Cage(const Pen& p) {  // a bird cage with a ring on top
  p.cv.Draw(Ring(p.P(0, -0.82f), p.R(0.12f), p.R(0.04f)), p.Ink(p.a));
  // Seven bars, from -0.6 to 0.6. The limit is 0.61 because repeated float additions of 0.2 may
  // end slightly above 0.6, which would drop the last bar. The bar tops follow the dome, from
  // -0.35 in the middle to -0.2 at the sides.
  for (float x = -0.6f; x <= 0.61f; x += 0.2f)
    p.cv.Draw(Capsule(p.P(x, -0.35f + std::abs(x) * 0.25f), p.P(x, 0.75f), p.R(0.03f)), p.Ink(p.a, 0.015f));
  p.cv.Draw(Ring(p.P(0, -0.2f), p.R(0.66f), p.R(0.05f)), p.Ink(p.a));
  p.cv.Draw(Box(p.P(0, 0.8f), p.R(0.75f), p.R(0.09f), p.R(0.04f)), p.Ink(p.b));
  p.cv.Draw(Box(p.P(0, -0.25f), p.R(0.7f), p.R(0.05f)), p.Ink(p.b));
}

void Cleaver(const Pen& p) {  // a chef's knife over a carrot, chopping on the second frame
  // Blade, handle and hole all add this offset so that the knife lifts as one piece; the carrot
  // does not move.
  const float up = p.frame % 2 == 1 ? -0.3f : 0.0f;
  p.cv.Draw(Capsule(p.P(-0.6f, 0.65f), p.P(0.5f, 0.65f), p.R(0.14f)), p.Ink(FromHex(0xF28A2E)));
  for (float x : {0.55f, 0.7f})
    p.cv.Draw(Capsule(p.P(x - 0.05f, 0.62f), p.P(x + 0.1f, 0.4f), p.R(0.05f)), p.Ink(FromHex(0x58B040)));
  p.cv.Draw(Box(p.P(0.1f, -0.15f + up), p.R(0.45f), p.R(0.3f), p.R(0.05f)), p.Ink(p.a));
  p.cv.Draw(Box(p.P(-0.55f, -0.3f + up), p.R(0.25f), p.R(0.09f), p.R(0.05f)), p.Ink(p.b));
  p.Dot(0.38f, -0.3f + up, 0.06f, Scale(p.a, 0.6f));
}

void Rifle(const Pen& p) {  // a toy star rifle, shot of light at its muzzle
  p.Glow(0.75f, -0.05f, 0.35f, FromHex(0xFFE27A), 0.9f);
  p.cv.Draw(Box(p.P(-0.55f, 0.15f), p.R(0.32f), p.R(0.16f), p.R(0.06f), -0.2f), p.Ink(p.b));
  p.cv.Draw(Box(p.P(0.05f, -0.05f), p.R(0.5f), p.R(0.12f), p.R(0.05f)), p.Ink(p.a));
  p.cv.Draw(Box(p.P(-0.1f, 0.2f), p.R(0.07f), p.R(0.16f), p.R(0.03f), 0.2f), p.Ink(p.b));
  // Painted last, at the same centre as the glow, so the star lies over the light and the end of
  // the barrel.
  p.cv.Draw(Star(p.P(0.75f, -0.05f), p.R(0.2f), p.R(0.09f), 5), p.Plain(FromHex(0xFFF6C0)));
}

// A thorny rose vine that lashes out to the right over six frames, furled at first and straight
// at the end (the spawn angle turns it where it strikes).
void RoseWhip(const Pen& p) {
  // Divides by frames - 1, unlike Phase, because the lash must end fully stretched and not loop.
  // Six frames give 0, 0.2, 0.4, 0.6, 0.8 and 1; a single frame shows the straight whip.
  const float t = p.frames > 1 ? float(p.frame) / float(p.frames - 1) : 1.0f;
  std::vector<Vec2> pts;
  const int n = 14;
  for (int i = 0; i <= n; ++i) {
    const float s = float(i) / n;
    // The curl grows along the vine and fades with t, while the length grows. At t = 0 the tip is
    // at x = -0.425 and the vine is wavy; at t = 1 both sines are zero, so it lies flat and ends
    // at x = 0.85.
    const float curl = (1 - t) * 3.2f * s;
    const float len = 0.25f + 0.75f * t;
    pts.push_back(
        p.P(-0.85f + s * 1.7f * len, 0.12f * std::sin(curl) * len * 2 - (1 - t) * 0.1f * std::sin(curl * 2)));
  }
  p.cv.Draw(Polyline(pts, p.R(0.05f)), p.Ink(p.b, 0.02f));
  // Thorns sit on every second point, leaving both ends free, and alternate sides: point 2 points
  // up, point 4 down. The points are already in pixels, so the offsets use R; P would add the
  // canvas centre a second time.
  for (int i = 2; i < n; i += 2) {
    const Vec2 q = pts[i];
    const float side = i % 4 == 0 ? 1.0f : -1.0f;
    p.cv.Draw(Polygon({q, q + Vec2{p.R(0.02f), side * p.R(0.12f)}, q + Vec2{p.R(0.07f), 0}}),
              p.Ink(Scale(p.b, 0.8f), 0.01f));
  }
  // The bloom rides on the last point, so it follows the lash, and it opens from a radius of 0.16
  // to 0.22 on the way.
  const Vec2 tip = pts.back();
  p.cv.Draw(Circle(tip, p.R(0.16f + 0.06f * t)), p.Ink(p.a));
  p.cv.Draw(Circle(tip, p.R(0.09f)), p.Plain(Scale(p.a, 0.7f)));
}

const std::map<std::string, Painter>& Painters() {
  // Built once, on the first call, and returned by reference, so the iterator that
  // GenerateZbiObjects gets from one call can be compared with the end of another. The keys are
  // the painter names a recipe row may use; the lambdas fill in the extra arguments of Critter and
  // Blade.
  static const std::map<std::string, Painter> painters = {
      {"penguin", [](const Pen& p) { Critter(p, "penguin"); }},
      {"chick", [](const Pen& p) { Critter(p, "chick"); }},
      {"rabbit", [](const Pen& p) { Critter(p, "rabbit"); }},
      {"bear", [](const Pen& p) { Critter(p, "bear"); }},
      {"cow", [](const Pen& p) { Critter(p, "cow"); }},
      {"lion", [](const Pen& p) { Critter(p, "lion"); }},
      {"frog", [](const Pen& p) { Critter(p, "frog"); }},
      {"winter_penguin", WinterPenguin},
      {"bit", Bit},
      {"konpei", Konpei},
      {"candy", WrappedCandy},
      {"disc", Disc},
      {"box", CardBox},
      {"knife", [](const Pen& p) { Blade(p, 0.95f, true); }},
      {"scalpel", [](const Pen& p) { Blade(p, 0.6f, true); }},
      {"fork", Fork},
      {"dish", Dish},
      {"dart", Dart},
      {"missile", Missile},
      {"robot", Robot},
      {"syringe", Syringe},
      {"ball", Ball},
      {"hammer", Hammer},
      {"shot", Shot},
      {"heart_shot", HeartShot},
      {"star_shot", StarShot},
      {"bubble", Bubble},
      {"cage", Cage},
      {"cleaver", Cleaver},
      {"rifle", Rifle},
      {"rose_whip", RoseWhip},
  };
  return painters;
}

// These names must match keys in Painters. A new painter whose picture is turned by its angle
// belongs here too, or it will be mirrored and point backwards.
const std::set<std::string> kAlongTheAngle = {"shot", "heart_shot", "star_shot", "rose_whip"};

// Rows: stem frames painter WxH colour colour2.
void GenerateZbiObjects(const Recipe& r, BakeContext& ctx) {
  const std::string folder = r.Get("folder");
  if (r.rows.empty()) throw BakeError("the recipe lists no object");
  std::vector<std::pair<std::string, Image>> out;
  // Rows are handled one at a time, and frames are emitted as they are painted. A bad row
  // therefore stops the bake only after the frames of the rows before it have gone to ctx.
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.size() != 6) throw BakeError(where + ": expected stem frames painter WxH colour colour2");
    const int frames = ParseIntField(row.fields[1], where + " frames");
    if (frames < 1 || frames > 16) throw BakeError(where + ": frames is 1 to 16");
    auto painter = Painters().find(row.fields[2]);
    if (painter == Painters().end()) throw BakeError(where + ": no painter \"" + row.fields[2] + "\"");
    int w = 0, h = 0;
    // Both numbers must be read before the range checks mean anything. The limits also bound the
    // working canvas, at most 512 pixels a side.
    if (std::sscanf(row.fields[3].c_str(), "%dx%d", &w, &h) != 2 || w < 8 || h < 8 || w > 256 || h > 256)
      throw BakeError(where + ": size is WxH, 8 to 256 pixels a side");
    const Rgb a = ParseColour(row.fields[4], where + " colour"),
              b = ParseColour(row.fields[5], where + " colour2");
    for (int f = 0; f < frames; ++f) {
      // The canvas is a square on the longer side, so circles stay round whatever the object's
      // shape. A 64x48 object is painted at 128x128 and keeps the middle 96 rows, so only y from
      // -0.75 to 0.75 is seen.
      const int side = std::max(w, h) * kSuper;
      // A fresh canvas for each frame, so nothing of the previous one shows through.
      Canvas cv(side, side);
      // The values fill Pen's members in the order they are declared, so the two must be changed
      // together.
      painter->second(Pen{cv, side * 0.5f, f, frames, a, b});
      // Painted facing right. An object faces its foe as seen from side 1, to the left, and the
      // draw mirrors it on side 0; the shots and whips that turn by their angle instead keep
      // pointing along angle 0.
      if (!kAlongTheAngle.count(row.fields[2])) {
        // Each row is swapped only up to its middle; going the full width would swap the pixels
        // back again.
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side / 2; ++x) std::swap(cv.img.at(x, y), cv.img.at(side - 1 - x, y));
      }
      // The square painting, cropped to the object's own proportions around its centre.
      Image crop(w * kSuper, h * kSuper);
      // The longer side gets an offset of 0. For 64x48 the offsets are 0 and 16, which leaves
      // equal margins above and below.
      const int ox = (side - w * kSuper) / 2, oy = (side - h * kSuper) / 2;
      for (int y = 0; y < crop.h; ++y)
        for (int x = 0; x < crop.w; ++x) crop.at(x, y) = cv.img.at(x + ox, y + oy);
      char number[8];
      // Two digits are enough because frames is capped at 16, so the last number is 15.
      std::snprintf(number, sizeof number, "%02d", f);
      ctx.Emit(folder + "/" + row.fields[0] + number + ".bmp", EncodeBmp24(Resample(crop, w, h)));
    }
  }
}

}  // namespace

void RegisterZbiObjectGenerators(std::vector<GeneratorEntry>& table) {
  // Only stores the generator; nothing is painted until the entry is called with a recipe and a
  // context.
  table.push_back({"zbi_objects", GenerateZbiObjects});
}
