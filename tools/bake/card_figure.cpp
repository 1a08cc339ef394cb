// Characters: a body plan places the head, torso, hands and feet; the parts (eyes, mouth,
// headwear, held thing, clothing, extras, aura) are drawn at those places. Items are drawn by
// card_items.cpp.
#include "card_figure.h"

#include <algorithm>
#include <cmath>

#include "bake_recipe.h"
#include "bake_util.h"

// Declared here by hand, so it has to match the definition exactly: parameter types are part of a
// C++ function's linked name, and a change on one side only shows up at link time.
void PaintItem(Canvas& cv, const FigureSpec& look, float cx, float cy, float height, bool hurt);

namespace {

const Rgb kInk = {0.13f, 0.08f, 0.12f};
const Rgb kWhite = {1, 1, 1};

// The words a figure may use, by key. ApplyFigureWords also uses the keys to recognise word-valued
// settings, so a new key needs a list here and a branch there. A new word needs a drawing branch
// as well: the part drawers simply draw nothing for a word they do not test for. Built on first
// use and shared afterwards.
const std::map<std::string, std::vector<std::string>>& Vocab() {
  static const std::map<std::string, std::vector<std::string>> v = {
      {"body",
       {"kid", "adult", "blob", "beast", "bird", "robot", "ball", "ghost", "dwarf", "fairy", "golem",
        "dragon", "item"}},
      {"head", {"round", "wide", "tall", "square"}},
      {"eyes", {"round", "dot", "sharp", "sleepy", "visor", "mono", "glasses", "star", "closed", "shades"}},
      {"mouth", {"smile", "grin", "open", "fangs", "line", "beak", "none", "cat", "frown"}},
      {"top",
       {"none",    "antenna", "ears_cat", "ears_bunny", "ears_round", "horns",     "hat_wizard", "hat_top",
        "cap",     "helmet",  "crown",    "hair_spiky", "hair_bob",   "hair_pony", "leaf",       "halo",
        "goggles", "bandana", "tuft",     "hood",       "flame",      "pudding",   "star"}},
      {"hold",
       {"none", "sword", "staff", "shield", "wrench", "bag", "book", "flask", "umbrella", "lance", "gun",
        "orb", "hammer", "fan", "wand", "claws", "gloves", "bow"}},
      {"wear", {"none", "scarf", "cape", "coat", "armor", "belt", "tie", "vest", "robe", "apron", "jacket"}},
      {"extra",
       {"none", "beard", "tail", "wings", "mustache", "blush", "scar", "mask", "jetpack", "spikes",
        "freckles", "fins"}},
      {"aura", {"none", "gold", "fire", "ice", "dark", "rainbow", "leaf", "spark"}},
      {"item",
       {"pudding", "scarf", "stargem", "wing", "heart", "greatsword", "pig", "engine", "feather", "medal",
        "lantern", "scroll", "hammer", "shield", "mask", "crystal", "potion", "umbrella"}},
  };
  return v;
}

void CheckWord(const std::string& key, const std::string& value) {
  // at() throws a standard exception rather than a BakeError for a key without a list, so the
  // caller must have found the key in Vocab first, as ApplyFigureWords does.
  const auto& v = Vocab().at(key);
  if (std::find(v.begin(), v.end(), value) == v.end()) {
    std::string list;
    for (const auto& w : v) list += (list.empty() ? "" : ", ") + w;
    throw BakeError(key + "=" + value + " is not known (" + key + " is one of " + list + ")");
  }
}

// Colours worked out once per figure in DrawCharacter and handed to the drawers: the skin tones
// come from hue, the cloth and accent tones from hue2, so a part keeps the same colour wherever it
// appears.
struct Parts {
  Rgb skin, skinDark, cloth, clothDark, accent;
};

// A figure is laid out in units: the figure spans about -50..50 in y around its centre.
struct Layout {
  float u;  // pixels per unit
  Vec2 o;   // centre in pixels
  // Turns figure units into pixels, with y growing downward, so the head has negative y and the
  // feet positive. For a figure 200 pixels high centred at (100, 120), u is 2 and the hand at
  // (-26, 22) lands on (48, 164).
  Vec2 P(float x, float y) const { return {o.x + x * u, o.y + y * u}; }
  // For radii, widths and other lengths, which scale with the figure but must not be moved by its
  // centre.
  float L(float v) const { return v * u; }
};

// Where the parts of a figure attach, in figure units. The initial values are the "kid" plan, and
// AnchorsFor changes just what another plan needs, so editing a default here also moves the plans
// that leave that field alone.
struct Anchors {
  Vec2 head{0, -18};
  float headR = 24;
  float headRy = 24;
  Vec2 face{0, -16};
  // Multiplies the sizes and offsets of eyes, mouth and facial extras, so one set of face drawings
  // fits small and large heads.
  float faceScale = 1;
  // L and R are sides of the picture: the left hand has negative x.
  Vec2 handL{-26, 22}, handR{26, 22};
  Vec2 torso{0, 18};
  float torsoW = 15, torsoH = 14;
  Vec2 top{0, -42};  // top of the head, for headwear
  bool hasHands = true;
  // False for the round plans (blob, ghost, bird, ball), whose head shape is the whole body. Arms
  // and scarf then attach to the head, and the torso and the clothing over it are skipped.
  bool hasTorso = true;
};

// The outline is given in units but never gets thinner than 1.5 pixels, so small figures keep a
// visible edge: at u = 0.5 the default 1.6 would be 0.8 and is raised to 1.5, while at u = 2 it is
// 3.2.
Style Part(Rgb c, float u, float outline = 1.6f) {
  Style s = Toon(c, std::max(1.5f, outline * u));
  return s;
}

void DrawEyes(Canvas& cv, const Layout& L, const Anchors& a, const FigureSpec& sp, bool hurt) {
  float s = a.faceScale;
  Vec2 f = a.face;
  // Eye centres for the two-eyed styles lie 9 units either side of the face point and 2 above it,
  // scaled by s. For the kid plan that is x = -9 and 9, y = -18.
  float dx = 9 * s, ey = f.y - 2 * s;
  Style ink = Flat(kInk);
  // "hurt" is an internal word that is not in Vocab, so a recipe cannot ask for it. Visor and
  // shades keep their own drawing because they cover the eyes.
  std::string eyes = hurt && sp.eyes != "visor" && sp.eyes != "shades" ? "hurt" : sp.eyes;
  // Calls fn for the left eye with side -1, then for the right with side 1. Multiplying an x
  // offset by side mirrors it, and an offset without side goes the same way in both eyes.
  auto both = [&](auto fn) {
    fn(-1, Vec2{f.x - dx, ey});
    fn(1, Vec2{f.x + dx, ey});
  };
  if (eyes == "hurt") {
    both([&](int side, Vec2 e) {
      // ">" and "<": squeezed shut.
      float k = 4.5f * s;
      // The tip points away from the middle of the face: for the left eye, side is -1, so the tip
      // is at e.x - 0.6 k and the two open ends at e.x + k.
      cv.Draw(Polyline({L.P(e.x - side * k, e.y - k), L.P(e.x + side * k * 0.6f, e.y),
                        L.P(e.x - side * k, e.y + k)},
                       L.L(1.4f * s)),
              ink);
    });
  } else if (eyes == "round" || eyes == "star") {
    both([&](int, Vec2 e) {
      cv.Draw(Ellipse(L.P(e.x, e.y), L.L(4.6f * s), L.L(6 * s)), Flat(kWhite, L.L(1.2f)));
      // Both pupils shift right and down by the same amount, without side, so the two eyes look in
      // one direction. "round" and "star" differ just in the highlight laid over the pupil.
      cv.Draw(Ellipse(L.P(e.x + 0.8f * s, e.y + 0.8f * s), L.L(3.2f * s), L.L(4.4f * s)), Flat(kInk));
      if (eyes == "star")
        cv.Draw(Star(L.P(e.x + 0.8f * s, e.y + 0.5f * s), L.L(3 * s), L.L(1.2f * s), 4),
                Flat({1, 0.95f, 0.6f}));
      else
        cv.Draw(Circle(L.P(e.x - 0.6f * s, e.y - 1.6f * s), L.L(1.4f * s)), Flat(kWhite));
    });
  } else if (eyes == "dot") {
    both([&](int, Vec2 e) { cv.Draw(Ellipse(L.P(e.x, e.y), L.L(2.4f * s), L.L(3.2f * s)), Flat(kInk)); });
  } else if (eyes == "sharp") {
    both([&](int side, Vec2 e) {
      cv.Draw(Polygon({L.P(e.x - 5 * s, e.y - 2.5f * s * side * 0 - 2 * s),
                       L.P(e.x + 5 * s, e.y - 2 * s + side * 2.5f * s), L.P(e.x + 3 * s, e.y + 3 * s),
                       L.P(e.x - 3 * s, e.y + 3 * s)}),
              Flat(kWhite, L.L(1.2f)));
      cv.Draw(Circle(L.P(e.x, e.y + 0.8f * s), L.L(2.2f * s)), Flat(kInk));
      // Brows slanting down toward the middle.
      cv.Draw(Polyline({L.P(e.x - side * 6 * s, e.y - 6 * s), L.P(e.x + side * 5 * s, e.y - 3.5f * s)},
                       L.L(1.3f * s)),
              ink);
    });
  } else if (eyes == "sleepy" || eyes == "closed") {
    both([&](int, Vec2 e) {
      std::vector<Vec2> arc;
      // The curve's control point goes 4 s below the eye for "sleepy" and 4 s above it for
      // "closed", so the lids sag in one and arch in the other.
      float dir = eyes == "closed" ? -1.0f : 1.0f;
      AppendQuad(arc, L.P(e.x - 4.5f * s, e.y), L.P(e.x, e.y + dir * 4 * s), L.P(e.x + 4.5f * s, e.y), 6);
      cv.Draw(Polyline(arc, L.L(1.3f * s)), ink);
    });
  } else if (eyes == "visor") {
    Style v = Toon({0.25f, 0.95f, 1.0f}, L.L(1.4f));
    v.gloss = 0.6f;
    cv.Draw(Box(L.P(f.x, ey), L.L(15 * s), L.L(4.5f * s), L.L(4 * s)), v);
  } else if (eyes == "mono") {
    cv.Draw(Circle(L.P(f.x, ey), L.L(8 * s)), Flat(kWhite, L.L(1.4f)));
    // The iris takes its hue from hue2, which also colours the clothes. The circles go from
    // largest to smallest, each covering the middle of the last, with the highlight on top.
    cv.Draw(Circle(L.P(f.x, ey + 0.5f * s), L.L(5 * s)), Flat(Hsv(sp.hue2, 0.8f, 0.8f)));
    cv.Draw(Circle(L.P(f.x, ey + 0.5f * s), L.L(2.6f * s)), Flat(kInk));
    cv.Draw(Circle(L.P(f.x - 2 * s, ey - 2 * s), L.L(1.5f * s)), Flat(kWhite));
  } else if (eyes == "glasses") {
    both([&](int, Vec2 e) {
      cv.Draw(Circle(L.P(e.x, e.y), L.L(2.2f * s)), Flat(kInk));
      cv.Draw(Ring(L.P(e.x, e.y), L.L(5.6f * s), L.L(1.6f * s)), Flat({0.2f, 0.2f, 0.25f}));
    });
    // The bridge fills the gap between the lenses: an eye centre at 9 less the ring's 5.6 leaves
    // 3.4 on each side, just short of the 3.5 drawn.
    cv.Draw(Capsule(L.P(f.x - 3.5f * s, ey), L.P(f.x + 3.5f * s, ey), L.L(0.8f * s)),
            Flat({0.2f, 0.2f, 0.25f}));
  } else if (eyes == "shades") {
    Style g = Toon({0.1f, 0.1f, 0.16f}, L.L(1.2f));
    g.gloss = 0.8f;
    cv.Draw(Box(L.P(f.x - dx, ey), L.L(6 * s), L.L(4 * s), L.L(2 * s)), g);
    cv.Draw(Box(L.P(f.x + dx, ey), L.L(6 * s), L.L(4 * s), L.L(2 * s)), g);
    cv.Draw(Capsule(L.P(f.x - 3 * s, ey - 1 * s), L.P(f.x + 3 * s, ey - 1 * s), L.L(0.9f * s)), Flat(kInk));
  }
}

void DrawMouth(Canvas& cv, const Layout& L, const Anchors& a, const FigureSpec& sp, bool hurt) {
  float s = a.faceScale;
  // The mouth hangs 8 scaled units below the face point. The snout of beast and dragon is centred
  // on the same spot, so a change here has to be made there too.
  Vec2 m{a.face.x, a.face.y + 8 * s};
  Style ink = Flat(kInk);
  std::string mouth = sp.mouth;
  // "wobble" is another internal word outside Vocab. A beak stays a beak when hurt, and "none"
  // stays without a mouth.
  if (hurt && mouth != "beak" && mouth != "none") mouth = "wobble";
  if (mouth == "smile") {
    std::vector<Vec2> arc;
    AppendQuad(arc, L.P(m.x - 5 * s, m.y - 1 * s), L.P(m.x, m.y + 5 * s), L.P(m.x + 5 * s, m.y - 1 * s), 8);
    cv.Draw(Polyline(arc, L.L(1.2f * s)), ink);
  } else if (mouth == "grin" || mouth == "fangs" || mouth == "open") {
    std::vector<Vec2> pts;
    // The three open mouths share one outline and tongue: "open" is 4 units to each side, "grin"
    // and "fangs" 6.5. The tongue takes its width from w, so it follows.
    float w = mouth == "open" ? 4.0f : 6.5f;
    AppendQuad(pts, L.P(m.x - w * s, m.y - 1.5f * s), L.P(m.x, m.y - 0.5f * s),
               L.P(m.x + w * s, m.y - 1.5f * s), 4);
    // Runs back from right to left after the upper lip ran left to right, so the points go once
    // around the mouth. Both curves in the same direction would make the outline cross itself.
    AppendQuad(pts, L.P(m.x + w * s, m.y - 1.5f * s), L.P(m.x, m.y + 9 * s), L.P(m.x - w * s, m.y - 1.5f * s),
               8);
    cv.Draw(Polygon(pts), Flat({0.45f, 0.1f, 0.14f}, L.L(1.0f)));
    cv.Draw(Ellipse(L.P(m.x, m.y + 2.8f * s), L.L(w * 0.45f * s), L.L(1.4f * s)), Flat({0.95f, 0.45f, 0.5f}));
    if (mouth == "fangs") {
      cv.Draw(Polygon({L.P(m.x - 4 * s, m.y - 1.2f * s), L.P(m.x - 1.5f * s, m.y - 1.2f * s),
                       L.P(m.x - 2.8f * s, m.y + 2.4f * s)}),
              Flat(kWhite));
      cv.Draw(Polygon({L.P(m.x + 4 * s, m.y - 1.2f * s), L.P(m.x + 1.5f * s, m.y - 1.2f * s),
                       L.P(m.x + 2.8f * s, m.y + 2.4f * s)}),
              Flat(kWhite));
    }
  } else if (mouth == "line") {
    cv.Draw(Capsule(L.P(m.x - 4 * s, m.y + 1 * s), L.P(m.x + 4 * s, m.y + 1 * s), L.L(0.9f * s)), ink);
  } else if (mouth == "frown") {
    std::vector<Vec2> arc;
    AppendQuad(arc, L.P(m.x - 4.5f * s, m.y + 3 * s), L.P(m.x, m.y - 1.5f * s),
               L.P(m.x + 4.5f * s, m.y + 3 * s), 8);
    cv.Draw(Polyline(arc, L.L(1.2f * s)), ink);
  } else if (mouth == "cat") {
    // Two sagging curves that meet at the middle of the mouth, kept in one list so they are
    // stroked as a single line.
    std::vector<Vec2> w;
    AppendQuad(w, L.P(m.x - 5 * s, m.y), L.P(m.x - 2.5f * s, m.y + 3.5f * s), L.P(m.x, m.y), 5);
    AppendQuad(w, L.P(m.x, m.y), L.P(m.x + 2.5f * s, m.y + 3.5f * s), L.P(m.x + 5 * s, m.y), 5);
    cv.Draw(Polyline(w, L.L(1.1f * s)), ink);
  } else if (mouth == "beak") {
    Style b = Part({1.0f, 0.7f, 0.2f}, L.u, 1.0f);
    cv.Draw(Polygon({L.P(m.x - 5 * s, m.y - 3 * s), L.P(m.x + 5 * s, m.y - 3 * s), L.P(m.x, m.y + 5 * s)}),
            b);
  } else if (mouth == "wobble") {
    std::vector<Vec2> w;
    // Nine points 1.25 s apart cover x from -5 s to 5 s, alternately 1.4 s below and above the
    // middle line, which gives the zigzag.
    for (int i = 0; i <= 8; ++i)
      w.push_back(L.P(m.x - 5 * s + i * 1.25f * s, m.y + 2 * s + ((i % 2) ? -1.4f : 1.4f) * s));
    cv.Draw(Polyline(w, L.L(1.0f * s)), ink);
  }
}

void DrawTop(Canvas& cv, const Layout& L, const Anchors& a, const FigureSpec& sp, const Parts& pc,
             bool back) {
  const std::string& t = sp.top;
  Vec2 h = a.head;
  float r = a.headR;
  Style cloth = Part(pc.cloth, L.u);
  Style skin = Part(pc.skin, L.u);
  // DrawCharacter calls this twice: with back set before the legs, torso and head, so they cover
  // these pieces, and with back clear after the face. Bunny ears exist just in the back pass, the
  // hood and ponytail have a piece in both, and the other headwear belongs to the front pass.
  // Sizes follow the head radius, so headwear grows with a wide head.
  if (back) {
    if (t == "ears_bunny") {
      for (int side = -1; side <= 1; side += 2) {
        // The last argument is multiplied by side so the two ears lean in mirrored directions. The
        // pink inner ear repeats it, or it would stick out of the outer one.
        Shape e = Ellipse(L.P(h.x + side * r * 0.42f, h.y - r * 1.15f), L.L(r * 0.22f), L.L(r * 0.62f),
                          side * 0.18f);
        cv.Draw(e, skin);
        cv.Draw(
            Ellipse(L.P(h.x + side * r * 0.42f, h.y - r * 1.1f), L.L(r * 0.1f), L.L(r * 0.42f), side * 0.18f),
            Flat(Lighten({0.95f, 0.55f, 0.65f}, 0.2f)));
      }
    } else if (t == "hair_pony") {
      Style hair = Part(pc.accent, L.u);
      cv.Draw(Ellipse(L.P(h.x + r * 0.85f, h.y + r * 0.3f), L.L(r * 0.35f), L.L(r * 0.75f), -0.5f), hair);
    } else if (t == "hood") {
      cv.Draw(Circle(L.P(h.x, h.y + r * 0.05f), L.L(r * 1.18f)), cloth);
    }
    return;
  }
  if (t == "antenna") {
    cv.Draw(Capsule(L.P(h.x, h.y - r * 0.9f), L.P(h.x + r * 0.15f, h.y - r * 1.5f), L.L(1.3f)),
            Flat(pc.skinDark));
    Style ball = Part(Hsv(sp.hue2, 0.8f, 1.0f), L.u);
    ball.gloss = 0.7f;
    cv.Draw(Circle(L.P(h.x + r * 0.15f, h.y - r * 1.55f), L.L(r * 0.17f)), ball);
  } else if (t == "ears_cat") {
    for (int side = -1; side <= 1; side += 2) {
      cv.Draw(
          Polygon({L.P(h.x + side * r * 0.25f, h.y - r * 0.85f), L.P(h.x + side * r * 0.85f, h.y - r * 1.25f),
                   L.P(h.x + side * r * 0.9f, h.y - r * 0.35f)}),
          skin);
      cv.Draw(
          Polygon({L.P(h.x + side * r * 0.42f, h.y - r * 0.8f), L.P(h.x + side * r * 0.78f, h.y - r * 1.05f),
                   L.P(h.x + side * r * 0.8f, h.y - r * 0.55f)}),
          Flat({0.95f, 0.6f, 0.68f}));
    }
  } else if (t == "ears_round") {
    for (int side = -1; side <= 1; side += 2) {
      cv.Draw(Circle(L.P(h.x + side * r * 0.78f, h.y - r * 0.78f), L.L(r * 0.34f)), skin);
      cv.Draw(Circle(L.P(h.x + side * r * 0.78f, h.y - r * 0.78f), L.L(r * 0.17f)),
              Flat(Scale(pc.skin, 0.75f)));
    }
  } else if (t == "horns") {
    Style horn = Part({0.96f, 0.9f, 0.78f}, L.u);
    for (int side = -1; side <= 1; side += 2) {
      std::vector<Vec2> pts;
      // One edge of the horn runs from the head out to the tip at 1.1 r, -1.55 r; the next curve
      // comes back along the other edge. The polygon closes across the base.
      AppendQuad(pts, L.P(h.x + side * r * 0.35f, h.y - r * 0.75f),
                 L.P(h.x + side * r * 0.7f, h.y - r * 1.5f), L.P(h.x + side * r * 1.1f, h.y - r * 1.55f), 6);
      AppendQuad(pts, L.P(h.x + side * r * 1.1f, h.y - r * 1.55f),
                 L.P(h.x + side * r * 0.75f, h.y - r * 1.1f), L.P(h.x + side * r * 0.72f, h.y - r * 0.55f),
                 6);
      cv.Draw(Polygon(pts), horn);
    }
  } else if (t == "hat_wizard") {
    Style hat = Part(pc.cloth, L.u);
    cv.Draw(Ellipse(L.P(h.x, h.y - r * 0.72f), L.L(r * 1.25f), L.L(r * 0.26f)), hat);
    cv.Draw(Polygon({L.P(h.x - r * 0.75f, h.y - r * 0.8f), L.P(h.x + r * 0.75f, h.y - r * 0.8f),
                     L.P(h.x + r * 0.55f, h.y - r * 2.1f), L.P(h.x + r * 0.95f, h.y - r * 2.25f)}),
            hat);
    cv.Draw(Star(L.P(h.x + r * 0.05f, h.y - r * 1.2f), L.L(r * 0.22f), L.L(r * 0.09f), 5),
            Flat({1, 0.9f, 0.4f}));
  } else if (t == "hat_top") {
    Style hat = Part({0.16f, 0.14f, 0.2f}, L.u);
    cv.Draw(Ellipse(L.P(h.x, h.y - r * 0.78f), L.L(r * 1.05f), L.L(r * 0.2f)), hat);
    cv.Draw(Box(L.P(h.x, h.y - r * 1.3f), L.L(r * 0.62f), L.L(r * 0.55f), L.L(2)), hat);
    cv.Draw(Box(L.P(h.x, h.y - r * 0.98f), L.L(r * 0.62f), L.L(r * 0.1f)), Flat(pc.cloth));
  } else if (t == "cap") {
    Style cap = Part(pc.cloth, L.u);
    Shape dome = Ellipse(L.P(h.x, h.y - r * 0.45f), L.L(r * 0.98f), L.L(r * 0.72f));
    // The box spans -0.35 r to 0.75 r around the head centre, while the dome would reach down to
    // 0.27 r, so the crown ends in a straight line at -0.35 r. The peak sits along that line, on
    // the right.
    Shape cutBox = Box(L.P(h.x, h.y + r * 0.2f), L.L(r * 2), L.L(r * 0.55f));
    // cut holds the address of a local shape, so the box must stay in scope until the dome has
    // been drawn. The helmet, bob, hood, wrench and mask rely on the same rule.
    dome.cut = &cutBox;
    cv.Draw(dome, cap);
    cv.Draw(Ellipse(L.P(h.x + r * 0.65f, h.y - r * 0.33f), L.L(r * 0.62f), L.L(r * 0.14f), 0.1f), cap);
  } else if (t == "helmet") {
    Style metal = Part({0.72f, 0.74f, 0.8f}, L.u);
    metal.gloss = 0.6f;
    Shape dome = Circle(L.P(h.x, h.y - r * 0.1f), L.L(r * 1.08f));
    // The top of the box is 0.55 r - 0.7 r = -0.15 r, which is also the centre of the cloth band
    // below: the band covers the cut edge, so the two numbers move together.
    Shape cutBox = Box(L.P(h.x, h.y + r * 0.55f), L.L(r * 2), L.L(r * 0.7f));
    dome.cut = &cutBox;
    cv.Draw(dome, metal);
    cv.Draw(Box(L.P(h.x, h.y - r * 0.15f), L.L(r * 1.08f), L.L(r * 0.12f)), Part(pc.cloth, L.u, 1.0f));
    cv.Draw(Polygon({L.P(h.x - r * 0.1f, h.y - r * 1.15f), L.P(h.x + r * 0.1f, h.y - r * 1.15f),
                     L.P(h.x, h.y - r * 1.6f)}),
            Part(Hsv(sp.hue2, 0.8f, 0.9f), L.u, 1.0f));
  } else if (t == "crown") {
    Style gold = Part({1.0f, 0.82f, 0.25f}, L.u);
    gold.gloss = 0.7f;
    // Base line of the crown. The five upper points alternate between peaks and notches above it,
    // with the middle peak highest at 0.75 r.
    float y0 = h.y - r * 0.75f;
    cv.Draw(Polygon({L.P(h.x - r * 0.6f, y0), L.P(h.x - r * 0.7f, y0 - r * 0.6f),
                     L.P(h.x - r * 0.3f, y0 - r * 0.3f), L.P(h.x, y0 - r * 0.75f),
                     L.P(h.x + r * 0.3f, y0 - r * 0.3f), L.P(h.x + r * 0.7f, y0 - r * 0.6f),
                     L.P(h.x + r * 0.6f, y0)}),
            gold);
    cv.Draw(Circle(L.P(h.x, y0 - r * 0.18f), L.L(r * 0.1f)), Flat({0.9f, 0.15f, 0.3f}));
  } else if (t == "hair_spiky") {
    Style hair = Part(pc.accent, L.u);
    std::vector<Vec2> pts;
    // Seven points fan over the head from 1.05 to 1.95 pi, which is the upper side as y grows
    // downward. The odd ones lie at 1.55 r and form three spikes; the even ones at r are the
    // valleys between them.
    for (int i = 0; i <= 6; ++i) {
      float ang = float(M_PI) * (1.05f + i * 0.9f / 6.0f);
      float rr = (i % 2) ? r * 1.55f : r * 1.0f;
      pts.push_back(L.P(h.x + std::cos(ang) * rr, h.y - r * 0.1f + std::sin(ang) * rr));
    }
    for (int i = 0; i <= 6; ++i) {
      float ang = float(M_PI) * (1.05f + 0.9f) + i * 0.1f;
      (void)ang;
    }
    // These four points return from right to left across the forehead and close the outline as a
    // hairline, lower at the temples than in the middle.
    pts.push_back(L.P(h.x + r * 0.9f, h.y - r * 0.1f));
    pts.push_back(L.P(h.x + r * 0.5f, h.y - r * 0.55f));
    pts.push_back(L.P(h.x - r * 0.5f, h.y - r * 0.5f));
    pts.push_back(L.P(h.x - r * 0.95f, h.y - r * 0.05f));
    cv.Draw(Polygon(pts), hair);
  } else if (t == "hair_bob" || t == "hair_pony") {
    Style hair = Part(pc.accent, L.u);
    Shape cap = Circle(L.P(h.x, h.y - r * 0.12f), L.L(r * 1.06f));
    // The opening for the face reaches from -0.72 r to 0.92 r across and starts at -0.2 r. It is
    // off centre by 0.1 r, so the hair is thicker on the left than on the right.
    Shape cutBox = Box(L.P(h.x + r * 0.1f, h.y + r * 0.42f), L.L(r * 0.82f), L.L(r * 0.62f), L.L(r * 0.3f));
    cap.cut = &cutBox;
    cv.Draw(cap, hair);
  } else if (t == "leaf") {
    cv.Draw(Capsule(L.P(h.x, h.y - r * 0.9f), L.P(h.x, h.y - r * 1.3f), L.L(1.2f)), Flat({0.3f, 0.5f, 0.2f}));
    cv.Draw(Ellipse(L.P(h.x + r * 0.3f, h.y - r * 1.35f), L.L(r * 0.35f), L.L(r * 0.16f), -0.5f),
            Part({0.45f, 0.8f, 0.3f}, L.u));
    cv.Draw(Ellipse(L.P(h.x - r * 0.28f, h.y - r * 1.3f), L.L(r * 0.3f), L.L(r * 0.14f), 0.5f),
            Part({0.4f, 0.75f, 0.28f}, L.u));
  } else if (t == "halo") {
    Style g = Flat({1.0f, 0.92f, 0.45f});
    cv.Draw(Ring(L.P(h.x, h.y - r * 1.25f), L.L(r * 0.55f), L.L(r * 0.16f)), g);
  } else if (t == "goggles") {
    Style strap = Part({0.3f, 0.22f, 0.2f}, L.u, 1.0f);
    cv.Draw(Box(L.P(h.x, h.y - r * 0.55f), L.L(r * 0.98f), L.L(r * 0.13f)), strap);
    for (int side = -1; side <= 1; side += 2) {
      Style lens = Part({0.45f, 0.85f, 0.95f}, L.u, 1.2f);
      lens.gloss = 0.8f;
      cv.Draw(Circle(L.P(h.x + side * r * 0.36f, h.y - r * 0.6f), L.L(r * 0.26f)),
              Part({0.75f, 0.6f, 0.3f}, L.u, 1.2f));
      cv.Draw(Circle(L.P(h.x + side * r * 0.36f, h.y - r * 0.6f), L.L(r * 0.17f)), lens);
    }
  } else if (t == "bandana") {
    Style band = Part(pc.cloth, L.u);
    cv.Draw(Box(L.P(h.x, h.y - r * 0.55f), L.L(r * 1.0f), L.L(r * 0.17f), 0, -0.05f), band);
    cv.Draw(Polygon({L.P(h.x + r * 0.85f, h.y - r * 0.55f), L.P(h.x + r * 1.45f, h.y - r * 0.35f),
                     L.P(h.x + r * 1.3f, h.y - r * 0.05f)}),
            band);
  } else if (t == "tuft") {
    Style hair = Part(pc.accent, L.u);
    std::vector<Vec2> pts;
    // The first curve rises to the tip on the right and the second comes back underneath it, so
    // the tuft bends over to one side.
    AppendQuad(pts, L.P(h.x - r * 0.3f, h.y - r * 0.92f), L.P(h.x - r * 0.2f, h.y - r * 1.55f),
               L.P(h.x + r * 0.35f, h.y - r * 1.45f), 6);
    AppendQuad(pts, L.P(h.x + r * 0.35f, h.y - r * 1.45f), L.P(h.x + r * 0.05f, h.y - r * 1.25f),
               L.P(h.x + r * 0.3f, h.y - r * 0.9f), 6);
    cv.Draw(Polygon(pts), hair);
  } else if (t == "hood") {
    Style hood = Part(pc.cloth, L.u);
    // The front part of the hood: a ring around the face, with the box at 0.5 r and below opening
    // it under the chin. The filled disc behind the head comes from the back pass and is a little
    // larger.
    Shape rim = Ring(L.P(h.x, h.y + r * 0.05f), L.L(r * 1.06f), L.L(r * 0.22f));
    Shape cutBox = Box(L.P(h.x, h.y + r * 1.0f), L.L(r * 2), L.L(r * 0.5f));
    rim.cut = &cutBox;
    cv.Draw(rim, hood);
  } else if (t == "pudding") {
    // A little pudding worn as a hat.
    float y0 = h.y - r * 0.78f;
    // Built from the bottom up: plate, body, caramel and cherry, each drawn over the one below.
    // All heights hang on y0, so moving y0 moves the whole hat.
    cv.Draw(Ellipse(L.P(h.x, y0 + r * 0.08f), L.L(r * 0.62f), L.L(r * 0.14f)),
            Part({0.95f, 0.95f, 1.0f}, L.u, 1.2f));
    cv.Draw(Polygon({L.P(h.x - r * 0.45f, y0), L.P(h.x + r * 0.45f, y0), L.P(h.x + r * 0.32f, y0 - r * 0.55f),
                     L.P(h.x - r * 0.32f, y0 - r * 0.55f)}),
            Part({1.0f, 0.86f, 0.45f}, L.u, 1.2f));
    cv.Draw(Ellipse(L.P(h.x, y0 - r * 0.55f), L.L(r * 0.33f), L.L(r * 0.1f)), Flat({0.5f, 0.25f, 0.1f}));
    cv.Draw(Circle(L.P(h.x, y0 - r * 0.7f), L.L(r * 0.12f)), Part({0.95f, 0.15f, 0.25f}, L.u, 1.0f));
  } else if (t == "star") {
    Style st = Part({1.0f, 0.88f, 0.3f}, L.u);
    st.gloss = 0.7f;
    cv.Draw(Star(L.P(h.x, h.y - r * 1.25f), L.L(r * 0.45f), L.L(r * 0.2f), 5), st);
  } else if (t == "flame") {
    std::vector<Vec2> pts;
    // Four curves trace the flame from left to right: up to a tip at -1.9 r, down to a dip at
    // -1.25 r, up to a second tip at -2 r and down again. The polygon closes along the base at
    // -0.6 r.
    AppendQuad(pts, L.P(h.x - r * 0.7f, h.y - r * 0.6f), L.P(h.x - r * 0.8f, h.y - r * 1.4f),
               L.P(h.x - r * 0.2f, h.y - r * 1.9f), 6);
    AppendQuad(pts, L.P(h.x - r * 0.2f, h.y - r * 1.9f), L.P(h.x - r * 0.1f, h.y - r * 1.3f),
               L.P(h.x + r * 0.25f, h.y - r * 1.25f), 4);
    AppendQuad(pts, L.P(h.x + r * 0.25f, h.y - r * 1.25f), L.P(h.x + r * 0.5f, h.y - r * 1.7f),
               L.P(h.x + r * 0.45f, h.y - r * 2.0f), 4);
    AppendQuad(pts, L.P(h.x + r * 0.45f, h.y - r * 2.0f), L.P(h.x + r * 0.95f, h.y - r * 1.3f),
               L.P(h.x + r * 0.7f, h.y - r * 0.6f), 6);
    Style fire = Part({1.0f, 0.55f, 0.15f}, L.u);
    cv.Draw(Polygon(pts), fire);
    cv.Draw(Ellipse(L.P(h.x, h.y - r * 1.15f), L.L(r * 0.3f), L.L(r * 0.4f)), Flat({1.0f, 0.9f, 0.4f}));
  }
}

void DrawHeld(Canvas& cv, const Layout& L, const Anchors& a, const FigureSpec& sp, const Parts& pc) {
  const std::string& t = sp.hold;
  // Shield, book and bow go to the left hand, claws and gloves to both, and the rest to the right.
  // Offsets are plain figure units from the hand, so a held thing keeps its size whatever the head
  // or face scale. "none" matches no branch.
  Vec2 hd = a.handR, hl = a.handL;
  Style metal = Part({0.82f, 0.86f, 0.92f}, L.u);
  metal.gloss = 0.6f;
  Style wood = Part({0.62f, 0.42f, 0.24f}, L.u);
  Style accent = Part(Hsv(sp.hue2 + 40, 0.75f, 0.95f), L.u);
  if (t == "sword") {
    cv.Draw(Polygon({L.P(hd.x - 2.2f, hd.y - 4), L.P(hd.x + 2.2f, hd.y - 4), L.P(hd.x + 2.2f, hd.y - 34),
                     L.P(hd.x, hd.y - 40), L.P(hd.x - 2.2f, hd.y - 34)}),
            metal);
    cv.Draw(Box(L.P(hd.x, hd.y - 3), L.L(7), L.L(1.8f), L.L(1)), Part({0.95f, 0.75f, 0.25f}, L.u, 1.2f));
    cv.Draw(Capsule(L.P(hd.x, hd.y - 1), L.P(hd.x, hd.y + 6), L.L(1.8f)),
            Part({0.4f, 0.2f, 0.15f}, L.u, 1.0f));
  } else if (t == "staff" || t == "wand") {
    // Both share one rod whose upper end is len - 8 above the hand: 38 for the staff and 18 for
    // the wand. The gem or star is placed from len too, at 42 and 20, so it covers the rod's end.
    float len = t == "staff" ? 46.0f : 26.0f;
    cv.Draw(Capsule(L.P(hd.x, hd.y + (t == "staff" ? 14 : 4)), L.P(hd.x, hd.y - len + 8), L.L(1.8f)), wood);
    Style gem = Part(Hsv(sp.hue2, 0.7f, 1.0f), L.u);
    gem.gloss = 0.8f;
    if (t == "staff")
      cv.Draw(Circle(L.P(hd.x, hd.y - len + 4), L.L(5)), gem);
    else
      cv.Draw(Star(L.P(hd.x, hd.y - len + 6), L.L(6), L.L(2.6f), 5), Part({1, 0.9f, 0.35f}, L.u, 1.2f));
  } else if (t == "shield") {
    Style sh = Part(pc.cloth, L.u);
    std::vector<Vec2> pts;
    // Three curves run clockwise from the upper left: along the top, down the right side to the
    // point 16 below the hand, and up the left side to the start.
    AppendQuad(pts, L.P(hl.x - 11, hl.y - 12), L.P(hl.x, hl.y - 15), L.P(hl.x + 11, hl.y - 12), 4);
    AppendQuad(pts, L.P(hl.x + 11, hl.y - 12), L.P(hl.x + 11, hl.y + 8), L.P(hl.x, hl.y + 16), 6);
    AppendQuad(pts, L.P(hl.x, hl.y + 16), L.P(hl.x - 11, hl.y + 8), L.P(hl.x - 11, hl.y - 12), 6);
    cv.Draw(Polygon(pts), sh);
    cv.Draw(Star(L.P(hl.x, hl.y), L.L(5.5f), L.L(2.4f), 4), Flat({1, 0.88f, 0.4f}));
  } else if (t == "wrench") {
    cv.Draw(Capsule(L.P(hd.x, hd.y + 4), L.P(hd.x + 4, hd.y - 20), L.L(2.2f)), metal);
    Shape head = Circle(L.P(hd.x + 4.5f, hd.y - 23), L.L(5.5f));
    // The box reaches from 32 to 24 above the hand, past the head's upper edge at 28.5, so the
    // notch is open at the top and not a hole. It sits a unit to the right, following the slant of
    // the handle.
    Shape bite = Box(L.P(hd.x + 5.5f, hd.y - 28), L.L(2.2f), L.L(4));
    head.cut = &bite;
    cv.Draw(head, metal);
  } else if (t == "bag") {
    Style bag = Part({0.7f, 0.5f, 0.3f}, L.u);
    cv.Draw(Ring(L.P(hd.x + 2, hd.y + 4), L.L(5), L.L(1.5f)), Flat({0.4f, 0.28f, 0.18f}));
    cv.Draw(Box(L.P(hd.x + 2, hd.y + 14), L.L(9), L.L(7.5f), L.L(3)), bag);
    cv.Draw(Circle(L.P(hd.x + 2, hd.y + 13), L.L(2.2f)), Part({1, 0.85f, 0.3f}, L.u, 0.8f));
  } else if (t == "book") {
    Style cover = Part(Hsv(sp.hue2 + 180, 0.6f, 0.65f), L.u);
    cv.Draw(Box(L.P(hl.x + 3, hl.y - 2), L.L(8), L.L(10), L.L(1.5f), -0.15f), cover);
    cv.Draw(Box(L.P(hl.x + 4, hl.y - 2), L.L(5.5f), L.L(8), 0, -0.15f), Flat({0.97f, 0.94f, 0.85f}));
    cv.Draw(Star(L.P(hl.x + 4, hl.y - 3), L.L(3), L.L(1.3f), 5), Flat({0.9f, 0.7f, 0.2f}));
  } else if (t == "flask") {
    Style glass = Part({0.85f, 0.95f, 1.0f}, L.u);
    cv.Draw(Box(L.P(hd.x, hd.y - 12), L.L(2.5f), L.L(4)), glass);
    cv.Draw(Circle(L.P(hd.x, hd.y - 3), L.L(7)), glass);
    // An outline of 0.1 units is far below Part's lower limit, so at ordinary sizes the liquid has
    // the thinnest line Part allows, 1.5 pixels.
    Style liquid = Part(Hsv(sp.hue2 + 90, 0.8f, 0.95f), L.u, 0.1f);
    liquid.gloss = 0.6f;
    // Smaller than the bulb and centred 1.5 lower, so there is more clear glass above the liquid
    // than below it.
    cv.Draw(Circle(L.P(hd.x, hd.y - 1.5f), L.L(5)), liquid);
  } else if (t == "umbrella") {
    cv.Draw(Capsule(L.P(hd.x, hd.y + 6), L.P(hd.x, hd.y - 30), L.L(1.3f)), Flat({0.3f, 0.2f, 0.2f}));
    std::vector<Vec2> pts;
    AppendQuad(pts, L.P(hd.x - 20, hd.y - 26), L.P(hd.x, hd.y - 50), L.P(hd.x + 20, hd.y - 26), 10);
    // The canopy's lower edge: four scallops of 10 units going from right to left, from x = 20 to
    // -20, which ends where the dome's curve began. Each arches up 3 units at its control point.
    for (int i = 0; i < 4; ++i)
      AppendQuad(pts, L.P(hd.x + 20 - i * 10, hd.y - 26), L.P(hd.x + 15 - i * 10, hd.y - 29),
                 L.P(hd.x + 10 - i * 10, hd.y - 26), 3);
    cv.Draw(Polygon(pts), Part(pc.cloth, L.u));
  } else if (t == "lance") {
    cv.Draw(Capsule(L.P(hd.x - 6, hd.y + 14), L.P(hd.x + 6, hd.y - 34), L.L(1.8f)), wood);
    cv.Draw(Polygon({L.P(hd.x + 3.5f, hd.y - 32), L.P(hd.x + 11, hd.y - 30), L.P(hd.x + 9, hd.y - 48)}),
            metal);
    cv.Draw(Polygon({L.P(hd.x + 2, hd.y - 26), L.P(hd.x - 3, hd.y - 18), L.P(hd.x + 3, hd.y - 20)}), accent);
  } else if (t == "gun") {
    Style body = Part({0.35f, 0.38f, 0.45f}, L.u);
    body.gloss = 0.5f;
    cv.Draw(Box(L.P(hd.x + 8, hd.y - 6), L.L(12), L.L(4), L.L(2)), body);
    cv.Draw(Box(L.P(hd.x + 2, hd.y), L.L(3), L.L(6), L.L(1.5f), 0.2f), body);
    cv.Draw(Circle(L.P(hd.x + 20, hd.y - 6), L.L(2.6f)), accent);
  } else if (t == "orb") {
    Style orb = Part(Hsv(sp.hue2, 0.6f, 1.0f), L.u);
    orb.gloss = 0.9f;
    // Drawn before the orb so that it shows as a halo around it instead of washing over its
    // surface.
    Glow(cv.img, L.P(hd.x, hd.y - 10), L.L(16), Hsv(sp.hue2, 0.5f, 1.0f), 0.6f);
    cv.Draw(Circle(L.P(hd.x, hd.y - 10), L.L(8)), orb);
  } else if (t == "hammer") {
    cv.Draw(Capsule(L.P(hd.x, hd.y + 8), L.P(hd.x + 2, hd.y - 26), L.L(2)), wood);
    cv.Draw(Box(L.P(hd.x + 2.2f, hd.y - 30), L.L(11), L.L(7), L.L(2), 0.06f), metal);
  } else if (t == "fan") {
    std::vector<Vec2> pts = {L.P(hd.x, hd.y)};
    for (int i = 0; i <= 8; ++i) {
      // Nine points from -2.4 to -0.8 radians at radius 22, centred close to straight up, joined
      // to the hand as the fan's pivot.
      float ang = -2.4f + i * 0.2f;
      pts.push_back(L.P(hd.x + std::cos(ang) * 22, hd.y + std::sin(ang) * 22));
    }
    cv.Draw(Polygon(pts), Part(Hsv(sp.hue2, 0.5f, 1.0f), L.u));
    for (int i = 1; i < 8; i += 2) {
      // The same angle formula as the outline, so each rib ends just inside a corner of the fan;
      // change both together. The step of 2 gives four ribs, at i = 1, 3, 5 and 7.
      float ang = -2.4f + i * 0.2f;
      cv.Draw(Capsule(L.P(hd.x, hd.y), L.P(hd.x + std::cos(ang) * 20, hd.y + std::sin(ang) * 20), L.L(0.5f)),
              Flat(Scale(Hsv(sp.hue2, 0.5f, 1.0f), 0.6f)));
    }
  } else if (t == "claws") {
    for (Vec2 h : {hl, hd})
      for (int i = -1; i <= 1; ++i)
        cv.Draw(Polygon({L.P(h.x + i * 3 - 1.2f, h.y - 3), L.P(h.x + i * 3 + 1.2f, h.y - 3),
                         L.P(h.x + i * 4.5f, h.y - 11)}),
                Part({0.96f, 0.95f, 0.9f}, L.u, 0.8f));
  } else if (t == "gloves") {
    Style g = Part(Hsv(sp.hue2, 0.8f, 0.85f), L.u);
    g.gloss = 0.5f;
    for (Vec2 h : {hl, hd}) cv.Draw(Circle(L.P(h.x, h.y), L.L(7.5f)), g);
  } else if (t == "bow") {
    std::vector<Vec2> arc;
    // The control point to the left makes the bow bulge away from the body, while the string joins
    // the same two end points in a straight line.
    AppendQuad(arc, L.P(hl.x + 2, hl.y - 22), L.P(hl.x - 12, hl.y), L.P(hl.x + 2, hl.y + 22), 10);
    cv.Draw(Polyline(arc, L.L(1.8f)), wood);
    cv.Draw(Capsule(L.P(hl.x + 2, hl.y - 22), L.P(hl.x + 2, hl.y + 22), L.L(0.4f)),
            Flat({0.95f, 0.95f, 0.9f}));
  }
}

// A cut stone: an uneven polygon with a lit facet toward the light and a shadowed one
// opposite, each inset so a band of the base colour reads as the stone's bevel. The seed
// keeps every stone of a figure its own shape, the same on every bake.
void DrawRock(Canvas& cv, const Layout& L, Vec2 c, float rx, float ry, float tilt, Rgb col, int sides,
              uint64_t seed) {
  // A generator of its own, seeded by the caller, so a stone's shape depends just on its seed and
  // sides and not on what was drawn before it.
  Rng rng(seed);
  std::vector<float> radius(static_cast<size_t>(sides));
  for (auto& r : radius) r = rng.Range(0.86f, 1.04f);
  auto corner = [&](float ang, float k) {
    // Finds the corner nearest to an angle: with 6 sides and no tilt, 1.0 radian gives 0.955 +
    // 0.5, floored to 1, the corner at 60 degrees. The half also keeps rounding errors from
    // slipping to a neighbour when the angle is exactly on a corner.
    int i = int(std::floor((ang - tilt) / (2 * float(M_PI)) * sides + 0.5f));
    // Angles left of tilt give a negative index, and % keeps the sign in C++; adding sides wraps
    // it, so -1 of 6 becomes 5. k draws the point in toward the centre.
    float r = radius[size_t(((i % sides) + sides) % sides)] * k;
    return L.P(c.x + std::cos(ang) * rx * r, c.y + std::sin(ang) * ry * r);
  };
  std::vector<Vec2> pts;
  for (int i = 0; i < sides; ++i) pts.push_back(corner(tilt + i * 2 * float(M_PI) / sides, 1.0f));
  cv.Draw(Polygon(pts), Part(col, L.u));
  // Up and to the left, as y grows downward.
  const float lightAng = std::atan2(-0.8f, -0.6f);
  for (int f = 0; f < 2; ++f) {
    // The lit facet comes first and faces the light; the second is turned by half a circle and is
    // slightly narrower.
    float mid = f == 0 ? lightAng : lightAng + float(M_PI), half = f == 0 ? 1.35f : 1.1f;
    std::vector<Vec2> facet = {L.P(c.x + std::cos(mid) * rx * 0.12f, c.y + std::sin(mid) * ry * 0.12f)};
    // Five points spread evenly from mid - half to mid + half. They use the outline's own radii
    // scaled inward, so the bevel follows the stone's uneven edge instead of a regular ring.
    for (int k = 0; k <= 4; ++k) facet.push_back(corner(mid - half + k * half / 2, f == 0 ? 0.74f : 0.8f));
    Style st = Flat(f == 0 ? Lighten(col, 0.22f) : Scale(col, 0.76f));
    st.alpha = 0.9f;
    cv.Draw(Polygon(facet), st);
  }
}

void DrawAura(Canvas& cv, const Layout& L, const FigureSpec& sp) {
  if (sp.aura == "none") return;
  // "rainbow" has no case of its own and takes the last one, so its central glow has the figure's
  // hue; its colours come from the loop below.
  Rgb c = sp.aura == "gold"    ? Rgb{1.0f, 0.85f, 0.3f}
          : sp.aura == "fire"  ? Rgb{1.0f, 0.42f, 0.12f}
          : sp.aura == "ice"   ? Rgb{0.5f, 0.85f, 1.0f}
          : sp.aura == "dark"  ? Rgb{0.55f, 0.2f, 0.75f}
          : sp.aura == "leaf"  ? Rgb{0.45f, 0.95f, 0.4f}
          : sp.aura == "spark" ? Rgb{1.0f, 1.0f, 0.6f}
                               : Hsv(sp.hue, 0.6f, 1.0f);
  Glow(cv.img, L.P(0, 0), L.L(62), c, 0.55f);
  // Flickers around the outline: a ring of soft tongues.
  for (int i = 0; i < 12; ++i) {
    // The cast is needed, since i / 12 in integers would be 0 for every tongue. Each tongue runs
    // from an ellipse of 36 by 44 units to one of 52 by 58, and its inner end is later covered
    // wherever the body reaches that far.
    float ang = float(i) / 12 * 2 * float(M_PI);
    // Twelve steps of 30 degrees take the rainbow once around the colour circle.
    Rgb ci = sp.aura == "rainbow" ? Hsv(i * 30.0f, 0.7f, 1.0f) : c;
    Style s = Flat(Lighten(ci, 0.2f));
    s.alpha = 0.45f;
    Vec2 base = L.P(std::cos(ang) * 36, std::sin(ang) * 44);
    Vec2 tip = L.P(std::cos(ang) * 52, std::sin(ang) * 58);
    cv.Draw(Capsule(base, tip, L.L(3.5f)), s);
  }
}

// The body plan: where the head, face, torso and hands sit, in figure units.
Anchors AnchorsFor(const FigureSpec& sp) {
  // Fields a plan does not set keep the kid values, and some are still used: a blob has no torso,
  // yet its cape, wings and jetpack are placed by the default torso numbers. A body without a
  // branch, "item" included, throws at the end. DrawCharacter and FigureHead both ask here, so a
  // reported head matches the drawn one.
  Anchors a;
  const std::string& b = sp.body;
  if (b == "adult" || b == "dwarf") {
    bool dwarf = b == "dwarf";
    a.head = dwarf ? Vec2{0, -14} : Vec2{0, -26};
    a.headR = a.headRy = dwarf ? 18 : 15;
    // Derived from the head just set, so the face follows it: y is -24 for an adult and -12 for a
    // dwarf.
    a.face = {0, a.head.y + 2};
    a.faceScale = dwarf ? 0.85f : 0.7f;
    a.torso = dwarf ? Vec2{0, 18} : Vec2{0, 6};
    a.torsoW = dwarf ? 22 : 16, a.torsoH = dwarf ? 15 : 19;
    a.handL = dwarf ? Vec2{-28, 24} : Vec2{-24, 20};
    a.handR = dwarf ? Vec2{28, 24} : Vec2{24, 20};
  } else if (b == "blob" || b == "ghost") {
    a.head = {0, 6}, a.headR = 34, a.headRy = 30;
    a.face = {0, 0}, a.faceScale = 1.15f;
    a.handL = {-36, 14}, a.handR = {36, 14};
    a.hasTorso = false;
  } else if (b == "beast") {
    a.head = {0, -12}, a.headR = 22, a.headRy = 20;
    a.face = {0, -8}, a.faceScale = 0.95f;
    a.torso = {0, 22}, a.torsoW = 28, a.torsoH = 18;
    a.handL = {-22, 38}, a.handR = {22, 38};
  } else if (b == "bird") {
    a.head = {0, -2}, a.headR = 30, a.headRy = 34;
    a.face = {0, -10}, a.faceScale = 1.0f;
    a.handL = {-34, 6}, a.handR = {34, 6};
    a.hasTorso = false;
  } else if (b == "robot") {
    a.head = {0, -20}, a.headR = 20, a.headRy = 16;
    a.face = {0, -20}, a.faceScale = 0.95f;
    a.torso = {0, 16}, a.torsoW = 22, a.torsoH = 18;
    a.handL = {-32, 24}, a.handR = {32, 24};
  } else if (b == "ball") {
    a.head = {0, 4}, a.headR = 36, a.headRy = 36;
    a.face = {0, -2}, a.faceScale = 1.1f;
    a.handL = {-38, 18}, a.handR = {38, 18};
    a.hasTorso = false;
  } else if (b == "golem") {
    a.head = {0, -26}, a.headR = 13, a.headRy = 12;
    a.face = {0, -25}, a.faceScale = 0.65f;
    a.torso = {0, 10}, a.torsoW = 30, a.torsoH = 26;
    a.handL = {-40, 28}, a.handR = {40, 28};
  } else if (b == "dragon") {
    a.head = {0, -20}, a.headR = 21, a.headRy = 19;
    a.face = {2, -18}, a.faceScale = 0.9f;
    a.torso = {0, 18}, a.torsoW = 19, a.torsoH = 19;
    a.handL = {-24, 16}, a.handR = {24, 16};
  } else if (b == "fairy") {
    a.head = {0, -20}, a.headR = 20, a.headRy = 20;
    a.face = {0, -18}, a.faceScale = 0.85f;
    a.torso = {0, 12}, a.torsoW = 11, a.torsoH = 12;
    a.handL = {-20, 14}, a.handR = {20, 14};
  } else if (b == "kid") {
    // defaults
  } else {
    throw BakeError("body=" + b + " cannot be drawn as a character");
  }
  // Applied after the plan, so it scales any body's head, including the round plans where the head
  // is the whole body. For the kid plan "wide" turns 24 by 24 into 27.6 by 21.6. "square" leaves
  // the radii alone and just changes the shape drawn later.
  if (sp.head == "wide") a.headR *= 1.15f, a.headRy *= 0.9f;
  if (sp.head == "tall") a.headRy *= 1.15f, a.headR *= 0.92f;
  a.top = {a.head.x, a.head.y - a.headRy};
  return a;
}

void DrawCharacter(Canvas& cv, const FigureSpec& sp, float cx, float cy, float height, bool hurt) {
  // The order of drawing in this function is the depth order, from back to front: aura, cape,
  // wings and other back pieces, legs, torso and arms, clothing, head, face, headwear, held thing,
  // sweat. Moving a step changes what hides what. 100 units make up the given height, and (cx, cy)
  // is the figure's centre, not its feet.
  Layout L{height / 100.0f, {cx, cy}};
  Parts pc;
  pc.skin = Hsv(sp.hue, sp.sat, sp.val);
  pc.skinDark = Scale(pc.skin, 0.55f);
  pc.cloth = Hsv(sp.hue2, 0.62f, 0.78f);
  pc.clothDark = Scale(pc.cloth, 0.6f);
  pc.accent = Hsv(sp.hue2 + 25, 0.55f, 0.45f);
  const std::string& b = sp.body;
  Anchors a = AnchorsFor(sp);
  // Stones differ between figures, so two rock cards never share a silhouette.
  const uint64_t figureSeed =
      uint64_t(std::llround(sp.hue * 7919 + sp.hue2 * 104729 + sp.sat * 1299709 + sp.val * 15485863));
  // Gives each stone its own seed. Left and right stones pass base - 1 and base + 1, and the bases
  // are ten apart, so none of the part numbers used below coincide. A new stone needs an unused
  // number, or it repeats another one's outline. The figure's part comes from its colours, so two
  // golems with equal colours get equal stones.
  auto seedOf = [&](int part) { return figureSeed * 31 + uint64_t(part + 100); };

  Style skin = Part(pc.skin, L.u);
  skin.gloss = 0.15f;
  Style cloth = Part(pc.cloth, L.u);
  Style dark = Part(pc.skinDark, L.u);

  DrawAura(cv, L, sp);

  // Behind the body: cape, wings, tail, jetpack, back parts of headwear.
  if (sp.wear == "cape" || sp.wear == "robe") {
    // The robe shares the cloth colour so it reads as one garment with the torso, while the cape
    // takes the hue opposite hue2 to stand out behind it.
    Style cape = Part(sp.wear == "robe" ? pc.cloth : Hsv(sp.hue2 + 180, 0.65f, 0.6f), L.u);
    // Starts at the top of the torso at 0.8 of its half-width and widens to twice that at a fixed
    // hem 46 units below the centre. For the kid plan that is from 12 to 24 units on each side.
    cv.Draw(Polygon({L.P(-a.torsoW * 0.8f, a.torso.y - a.torsoH), L.P(a.torsoW * 0.8f, a.torso.y - a.torsoH),
                     L.P(a.torsoW * 1.6f, 46), L.P(-a.torsoW * 1.6f, 46)}),
            cape);
  }
  if (sp.extra == "wings" || b == "fairy" || b == "dragon") {
    // Fairies and dragons come here without extra=wings. The body decides the kind: a pointed
    // polygon in darkened skin for a dragon, two rounded lobes for the others, see-through for a
    // fairy.
    bool leathery = b == "dragon";
    for (int side = -1; side <= 1; side += 2) {
      Rgb wc = leathery ? Scale(pc.skin, 0.8f)
                        : (b == "fairy" ? Rgb{0.8f, 0.95f, 1.0f} : Rgb{0.98f, 0.97f, 0.95f});
      Style ws = Part(wc, L.u);
      if (b == "fairy") ws.alpha = 0.85f;
      // Wings start near the spine, 6 units above the torso's middle, so their inner ends vanish
      // behind the body drawn later.
      Vec2 root{side * 8.0f, a.torso.y - 6};
      if (leathery) {
        cv.Draw(Polygon({L.P(root.x, root.y), L.P(side * 44.0f, root.y - 30), L.P(side * 40.0f, root.y - 4),
                         L.P(side * 34.0f, root.y + 2), L.P(side * 26.0f, root.y + 6)}),
                ws);
      } else {
        cv.Draw(Ellipse(L.P(side * 28.0f, root.y - 12), L.L(18), L.L(10), side * -0.6f), ws);
        cv.Draw(Ellipse(L.P(side * 24.0f, root.y + 4), L.L(13), L.L(7), side * -0.2f), ws);
      }
    }
  }
  if (sp.extra == "tail" || b == "dragon" || b == "beast") {
    // Dragons and beasts have a tail even without extra=tail. It is a thick stroked curve to the
    // right side; the dragon's has the skin colour and is thicker.
    Style ts = Part(b == "dragon" ? pc.skin : pc.skinDark, L.u);
    std::vector<Vec2> pts;
    AppendQuad(pts, L.P(14, 30), L.P(42, 36), L.P(40, 12), 10);
    cv.Draw(Polyline(pts, L.L(b == "dragon" ? 5.0f : 3.5f)), ts);
    // Sits over the end of the tail's curve at (40, 12), so the two places have to move together.
    if (b == "beast") cv.Draw(Circle(L.P(40, 11), L.L(5.5f)), Part(Lighten(pc.skin, 0.4f), L.u));
  }
  if (sp.extra == "jetpack") {
    Style jp = Part({0.55f, 0.58f, 0.65f}, L.u);
    for (int side = -1; side <= 1; side += 2) {
      // The tanks stand 2 units outside the torso's edge, so they still show on both sides once
      // the torso covers the middle.
      cv.Draw(Box(L.P(side * (a.torsoW + 2), a.torso.y - 2), L.L(5), L.L(11), L.L(3)), jp);
      cv.Draw(Polygon({L.P(side * (a.torsoW + 2) - 4, a.torso.y + 9),
                       L.P(side * (a.torsoW + 2) + 4, a.torso.y + 9),
                       L.P(side * (a.torsoW + 2), a.torso.y + 22)}),
              Flat({1.0f, 0.6f, 0.15f}));
    }
  }
  // Has to come before the head is drawn, so the head hides where the ponytail and bunny ears
  // begin, and after the cape and wings, so these pieces lie in front of them.
  DrawTop(cv, L, a, sp, pc, true);

  // Legs and feet.
  Style shoe = Part(Scale(pc.cloth, 0.55f), L.u);
  if (b == "kid" || b == "adult" || b == "dwarf" || b == "fairy" || b == "dragon") {
    // Legs begin inside the torso so that it covers the joint: for the kid plan the hip is at 18 +
    // 9.8 = 27.8, while the torso reaches down to 32.
    float hipY = a.torso.y + a.torsoH * 0.7f;
    // A fairy's feet end higher than the others' at 36, which leaves room beneath and makes it
    // seem to float.
    float footY = b == "adult" ? 46.0f : (b == "fairy" ? 36.0f : 44.0f);
    float spread = b == "dwarf" ? 10.0f : 7.0f;
    Style legStyle = (b == "dragon") ? skin : Part(Scale(pc.cloth, 0.75f), L.u);
    for (int side = -1; side <= 1; side += 2) {
      cv.Draw(Capsule(L.P(side * spread, hipY), L.P(side * (spread + 1), footY - 3),
                      L.L(b == "dwarf" ? 6.5f : 5.2f)),
              legStyle);
      cv.Draw(Ellipse(L.P(side * (spread + 2), footY), L.L(7), L.L(4)), b == "dragon" ? dark : shoe);
    }
  } else if (b == "beast") {
    for (int i = 0; i < 4; ++i) {
      float x = -20 + i * 13.3f;
      // i % 3 is 0 for i = 0 and 3, so the two outer legs are dark and the two inner ones have the
      // skin colour.
      cv.Draw(Capsule(L.P(x, 30), L.P(x, 44), L.L(5.5f)), i % 3 ? skin : dark);
    }
  } else if (b == "blob" || b == "bird" || b == "ball") {
    for (int side = -1; side <= 1; side += 2) {
      if (b == "bird") {
        Style leg = Part({1.0f, 0.65f, 0.2f}, L.u, 1.0f);
        cv.Draw(Capsule(L.P(side * 9.0f, 34), L.P(side * 9.0f, 44), L.L(1.6f)), leg);
        cv.Draw(Ellipse(L.P(side * 11.0f, 45), L.L(6), L.L(2.2f)), leg);
      } else if (b == "blob") {
        cv.Draw(Ellipse(L.P(side * 15.0f, 36), L.L(9), L.L(5)), dark);
      } else {
        Style jet = Part({0.5f, 0.52f, 0.6f}, L.u);
        cv.Draw(Box(L.P(side * 14.0f, 42), L.L(6), L.L(5), L.L(2)), jet);
        // The flame's base lies on the lower edge of the jet box, 42 + 5 = 47, and its tip 6 units
        // below.
        cv.Draw(Polygon({L.P(side * 14.0f - 4, 47), L.P(side * 14.0f + 4, 47), L.P(side * 14.0f, 53)}),
                Flat({0.5f, 0.9f, 1.0f}));
      }
    }
  } else if (b == "golem") {
    // Stubby stone legs on flat boulder feet.
    for (int side = -1; side <= 1; side += 2) {
      DrawRock(cv, L, {side * 13.0f, 40}, 10, 9, 0.3f, Scale(pc.skin, 0.82f), 6, seedOf(20 + side));
      DrawRock(cv, L, {side * 15.0f, 47}, 12, 5, 0, Scale(pc.skin, 0.68f), 6, seedOf(30 + side));
    }
  } else if (b == "robot") {
    Style leg = Part({0.55f, 0.58f, 0.65f}, L.u);
    for (int side = -1; side <= 1; side += 2) {
      // The leg box starts 3 units above the torso's lower edge, so no gap shows when the torso is
      // drawn over it.
      cv.Draw(Box(L.P(side * 11.0f, a.torso.y + a.torsoH + 6), L.L(7), L.L(9), L.L(2)), leg);
      cv.Draw(Box(L.P(side * 12.0f, 46), L.L(9), L.L(3.5f), L.L(2)), shoe);
    }
  } else if (b == "ghost") {
    // no legs: the body ends in a wavy hem
  }

  // Arms behind the torso for the bulky plans.
  auto drawArms = [&] {
    if (!a.hasHands) return;
    if (b == "golem") {
      // Arms of stacked stones, heavy fists with knuckle cuts, boulder shoulders on top.
      for (int side = -1; side <= 1; side += 2) {
        Vec2 hand = side < 0 ? a.handL : a.handR;
        Vec2 shoulder{side * 30.0f, -12}, elbow{side * 39.0f, 8};
        // Stones are placed part way along the lines from shoulder to elbow to hand. The later
        // ones overlap the earlier ones: upper arm, forearm, fist, then the shoulder last, so it
        // caps the upper arm.
        DrawRock(cv, L, Lerp(shoulder, elbow, 0.55f), 9, 11, 0.4f, Scale(pc.skin, 0.9f), 6,
                 seedOf(40 + side));
        DrawRock(cv, L, Lerp(elbow, hand, 0.45f), 8.5f, 9, 0.1f, pc.skin, 6, seedOf(50 + side));
        DrawRock(cv, L, hand, 11.5f, 10, 0.2f, Lighten(pc.skin, 0.06f), 7, seedOf(60 + side));
        for (int k = -1; k <= 1; k += 2)
          cv.Draw(Capsule(L.P(hand.x + side * 2.0f + k * 3.5f, hand.y + 1),
                          L.P(hand.x + side * 3.0f + k * 3.5f, hand.y + 7), L.L(0.8f)),
                  Flat(Scale(pc.skin, 0.45f)));
        DrawRock(cv, L, shoulder, 14, 11.5f, 0.25f, Lighten(pc.skin, 0.04f), 7, seedOf(70 + side));
      }
      return;
    }
    Style sleeve = (b == "robot") ? Part({0.6f, 0.63f, 0.7f}, L.u)
                                  : (b == "golem" || b == "dragon" || !a.hasTorso ? skin : cloth);
    // Armor overrides whatever sleeve the body would have, so the arms match the plate drawn over
    // the torso later.
    if (sp.wear == "armor") sleeve = Part({0.7f, 0.72f, 0.8f}, L.u);
    float armR = b == "golem" ? 8.0f : (b == "robot" ? 4.5f : 4.2f);
    for (int side = -1; side <= 1; side += 2) {
      Vec2 hand = side < 0 ? a.handL : a.handR;
      // With a torso the arm starts just inside its upper corner: (13, 8) on the right for the kid
      // plan. Without one it starts inside the edge of the round body: (26, 14) for a blob.
      Vec2 shoulder = a.hasTorso ? Vec2{side * (a.torsoW - 2), a.torso.y - a.torsoH + 4}
                                 : Vec2{side * (a.headR - 8), a.head.y + 8};
      cv.Draw(Capsule(L.P(shoulder.x, shoulder.y), L.P(hand.x, hand.y), L.L(armR)), sleeve);
      // The hand is 1.4 units wider than the arm and drawn after it, so it covers the sleeve's
      // rounded end.
      cv.Draw(Circle(L.P(hand.x, hand.y), L.L(armR + 1.4f)),
              b == "robot" ? Part({0.45f, 0.47f, 0.55f}, L.u) : skin);
    }
  };

  // Torso.
  if (a.hasTorso) {
    Style torso =
        (b == "robot") ? Part(pc.skin, L.u) : (b == "golem" || b == "dragon" || b == "beast" ? skin : cloth);
    if (b == "robot") torso.gloss = 0.4f;
    if (b == "golem") {
      // One great boulder: cut facets, cracks, stones set into it, moss where it grows.
      DrawRock(cv, L, {0, 7}, 34, 30, 0.2f, pc.skin, 9, seedOf(1));
      Style crack = Flat(Scale(pc.skin, 0.42f));
      cv.Draw(Polyline({L.P(-5, -14), L.P(-1, -5), L.P(-8, 4), L.P(-4, 13)}, L.L(1.0f)), crack);
      cv.Draw(Polyline({L.P(-1, -5), L.P(7, -1)}, L.L(0.8f)), crack);
      cv.Draw(Polyline({L.P(15, 12), L.P(21, 18), L.P(18, 27)}, L.L(0.9f)), crack);
      DrawRock(cv, L, {-16, 20}, 6, 5, 0.5f, Scale(pc.skin, 0.85f), 5, seedOf(2));
      DrawRock(cv, L, {12, -8}, 4.5f, 4, 0.1f, Lighten(pc.skin, 0.1f), 5, seedOf(3));
      // Brings the hue into 0 to 360 before the test. fmod keeps the sign, hence the added 360 and
      // the second fmod: -270 and 450 both become 90. Moss then appears just for hues from 60 to
      // 170.
      float h2 = std::fmod(std::fmod(sp.hue2, 360.0f) + 360.0f, 360.0f);
      if (h2 >= 60 && h2 <= 170) {
        Style moss = Part(Hsv(sp.hue2, 0.6f, 0.62f), L.u, 1.0f);
        cv.Draw(Ellipse(L.P(-22, -19), L.L(9), L.L(3.5f), -0.35f), moss);
        cv.Draw(Ellipse(L.P(-6, 33), L.L(7), L.L(2.8f)), moss);
      }
    } else if (b == "beast") {
      cv.Draw(Ellipse(L.P(a.torso.x, a.torso.y), L.L(a.torsoW), L.L(a.torsoH)), torso);
      cv.Draw(Ellipse(L.P(a.torso.x, a.torso.y + 4), L.L(a.torsoW * 0.55f), L.L(a.torsoH * 0.6f)),
              Flat(Lighten(pc.skin, 0.45f)));
    } else {
      // Drawn before the torso, so the box hides where the arms begin.
      drawArms();
      float round = b == "robot" ? 4.0f : 8.0f;
      // Dragon belly and robot panel follow this box because they lie on it; the clothing comes
      // later and may cover them.
      cv.Draw(Box(L.P(a.torso.x, a.torso.y), L.L(a.torsoW), L.L(a.torsoH), L.L(round)), torso);
      if (b == "dragon")
        cv.Draw(Ellipse(L.P(a.torso.x, a.torso.y + 3), L.L(a.torsoW * 0.6f), L.L(a.torsoH * 0.75f)),
                Flat(Lighten({1.0f, 0.9f, 0.6f}, 0.1f)));
      if (b == "robot") {
        cv.Draw(Box(L.P(0, a.torso.y), L.L(10), L.L(7), L.L(2)), Part({0.2f, 0.22f, 0.3f}, L.u, 1.0f));
        cv.Draw(Circle(L.P(-4, a.torso.y), L.L(2)), Flat({1.0f, 0.35f, 0.3f}));
        cv.Draw(Circle(L.P(4, a.torso.y), L.L(2)), Flat({0.3f, 1.0f, 0.5f}));
      }
    }
    // These two bodies have their arms in front: the golem's shoulder stones have to lie on its
    // boulder, and the beast's forelegs on its chest.
    if (b == "golem" || b == "beast") drawArms();
  }

  // Clothing over the torso.
  if (a.hasTorso && b != "beast" && b != "golem") {
    // Clothing is fitted to the box-shaped torso, so beasts, golems and the round plans skip it.
    // Cape, robe and scarf are drawn elsewhere and still show on them.
    float tx = a.torso.x, ty = a.torso.y, tw = a.torsoW, th = a.torsoH;
    if (sp.wear == "coat" || sp.wear == "jacket" || sp.wear == "vest") {
      Rgb cc = sp.wear == "coat"
                   ? Rgb{0.96f, 0.96f, 0.98f}
                   : (sp.wear == "vest" ? Hsv(sp.hue2 + 150, 0.5f, 0.55f) : Hsv(sp.hue2 + 200, 0.55f, 0.45f));
      Style coat = Part(cc, L.u);
      // Width of each front panel, measured inward from the torso's edge. At full width the two
      // panels meet in the middle; for a vest on the kid plan each is 8.25 wide, which leaves 13.5
      // units of shirt between them.
      float w = sp.wear == "vest" ? tw * 0.55f : tw;
      // The coat moves its centre down by 4 and grows its half-height by 4, so the upper edge
      // stays in place and the lower one drops by 8.
      cv.Draw(Box(L.P(tx - tw + w * 0.5f, ty + (sp.wear == "coat" ? 4 : 0)), L.L(w * 0.5f),
                  L.L(th + (sp.wear == "coat" ? 4 : 0)), L.L(4)),
              coat);
      cv.Draw(Box(L.P(tx + tw - w * 0.5f, ty + (sp.wear == "coat" ? 4 : 0)), L.L(w * 0.5f),
                  L.L(th + (sp.wear == "coat" ? 4 : 0)), L.L(4)),
              coat);
    } else if (sp.wear == "armor") {
      Style plate = Part({0.75f, 0.78f, 0.86f}, L.u);
      plate.gloss = 0.6f;
      // Centred a little above the torso's middle, so the lower part of the cloth stays visible.
      // The shoulder plates come after it and cover the upper ends of the arms.
      cv.Draw(Box(L.P(tx, ty - th * 0.2f), L.L(tw * 0.95f), L.L(th * 0.75f), L.L(5)), plate);
      for (int side = -1; side <= 1; side += 2)
        cv.Draw(Ellipse(L.P(tx + side * tw, ty - th + 3), L.L(7), L.L(5)), plate);
      cv.Draw(Star(L.P(tx, ty - th * 0.2f), L.L(5), L.L(2.2f), 4), Flat(Hsv(sp.hue2, 0.8f, 1.0f)));
    } else if (sp.wear == "belt") {
      cv.Draw(Box(L.P(tx, ty + th * 0.45f), L.L(tw), L.L(2.6f)), Part({0.3f, 0.2f, 0.15f}, L.u, 1.0f));
      cv.Draw(Box(L.P(tx, ty + th * 0.45f), L.L(3.2f), L.L(3.2f), L.L(1)),
              Part({1.0f, 0.85f, 0.3f}, L.u, 1.0f));
    } else if (sp.wear == "tie") {
      cv.Draw(Polygon({L.P(tx - 2.5f, ty - th + 1), L.P(tx + 2.5f, ty - th + 1), L.P(tx + 3.5f, ty + 4),
                       L.P(tx, ty + 8), L.P(tx - 3.5f, ty + 4)}),
              Part(Hsv(sp.hue2 + 160, 0.8f, 0.8f), L.u, 1.0f));
    } else if (sp.wear == "apron") {
      cv.Draw(Box(L.P(tx, ty + 4), L.L(tw * 0.7f), L.L(th * 0.9f), L.L(3)), Part({0.97f, 0.95f, 0.88f}, L.u));
      cv.Draw(Box(L.P(tx, ty + 8), L.L(tw * 0.35f), L.L(3.5f), L.L(1)),
              Part({0.9f, 0.85f, 0.75f}, L.u, 0.8f));
    }
  }

  // Head (or the whole body for round plans).
  if (b == "blob") {
    // A copy, because skin itself is used again for the side lobes and the arms and should keep
    // its low gloss.
    Style body = skin;
    body.gloss = 0.35f;
    cv.Draw(Ellipse(L.P(a.head.x, a.head.y), L.L(a.headR), L.L(a.headRy)), body);
    for (int side = -1; side <= 1; side += 2)
      cv.Draw(Ellipse(L.P(side * (a.headR - 1), a.head.y + 8), L.L(6), L.L(8), side * 0.5f), skin);
  } else if (b == "ghost") {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 16; ++i) {
      // From pi to 2 pi, which passes over the top as y grows downward: 17 points from the left
      // side to the right one.
      float ang = float(M_PI) + float(M_PI) * i / 16;
      pts.push_back(L.P(std::cos(ang) * a.headR, a.head.y - 6 + std::sin(ang) * a.headR));
    }
    pts.push_back(L.P(a.headR, 36));
    // The hem goes from right to left in four waves, each half a head radius wide: with 34 they
    // end at x = 17, 0, -17 and -34. The polygon then closes up the left side to its first point.
    for (int i = 0; i < 4; ++i) {
      float x0 = a.headR - i * a.headR * 0.5f;
      AppendQuad(pts, L.P(x0, 36), L.P(x0 - a.headR * 0.25f, 28), L.P(x0 - a.headR * 0.5f, 40), 4);
    }
    Style gs = skin;
    gs.alpha = 0.95f;
    gs.gloss = 0.3f;
    cv.Draw(Polygon(pts), gs);
    for (int side = -1; side <= 1; side += 2)
      cv.Draw(Ellipse(L.P(side * (a.headR + 2), a.head.y + 10), L.L(7), L.L(5), side * -0.6f), skin);
  } else if (b == "bird") {
    Style body = skin;
    body.gloss = 0.3f;
    cv.Draw(Ellipse(L.P(0, a.head.y), L.L(a.headR), L.L(a.headRy)), body);
    // The pale belly goes over the body and the wings over both, so the wings overlap the body's
    // edges.
    cv.Draw(Ellipse(L.P(0, a.head.y + 14), L.L(a.headR * 0.6f), L.L(a.headRy * 0.5f)),
            Flat(Lighten(pc.skin, 0.55f)));
    for (int side = -1; side <= 1; side += 2)
      cv.Draw(Ellipse(L.P(side * (a.headR - 2), a.head.y + 6), L.L(9), L.L(17), side * -0.35f),
              Part(Scale(pc.skin, 0.8f), L.u));
  } else if (b == "ball") {
    Style body = Part(pc.skin, L.u);
    body.gloss = 0.6f;
    cv.Draw(Circle(L.P(0, a.head.y), L.L(a.headR)), body);
    // A band slightly narrower than the ball, because the ball is no longer at full width 14 units
    // below its centre.
    cv.Draw(Ellipse(L.P(0, a.head.y + 14), L.L(a.headR * 0.93f), L.L(4)), Part(pc.cloth, L.u, 1.0f));
    for (int side = -1; side <= 1; side += 2)
      cv.Draw(Circle(L.P(side * a.headR * 0.99f, a.head.y + 4), L.L(6)), Part({0.55f, 0.58f, 0.66f}, L.u));
  } else if (b == "golem") {
    // A squared-off stone head under a heavy brow.
    DrawRock(cv, L, a.head, a.headR + 1.5f, a.headRy + 1, 0.15f, Lighten(pc.skin, 0.05f), 7, seedOf(4));
    cv.Draw(Polygon({L.P(-12, a.head.y - 7), L.P(12, a.head.y - 8), L.P(10, a.head.y - 4.5f),
                     L.P(-10, a.head.y - 3.5f)}),
            Part(Scale(pc.skin, 0.72f), L.u, 1.0f));
  } else if (b == "robot") {
    Style head = Part(pc.skin, L.u);
    head.gloss = 0.45f;
    cv.Draw(Box(L.P(a.head.x, a.head.y), L.L(a.headR), L.L(a.headRy), L.L(5)), head);
    // A dark screen for the face, so it has to be down before the eyes and mouth are drawn.
    cv.Draw(Box(L.P(a.head.x, a.head.y + 2), L.L(a.headR * 0.8f), L.L(a.headRy * 0.55f), L.L(3)),
            Flat({0.12f, 0.14f, 0.2f}));
    for (int side = -1; side <= 1; side += 2)
      cv.Draw(Circle(L.P(side * (a.headR + 1), a.head.y), L.L(4)), Part(pc.cloth, L.u, 1.0f));
  } else {
    Style head = skin;
    // Just the plans without a head of their own above get here: kid, adult, dwarf, beast, dragon
    // and fairy. For the others "square" has no effect.
    if (sp.head == "square")
      cv.Draw(Box(L.P(a.head.x, a.head.y), L.L(a.headR), L.L(a.headRy * 0.95f), L.L(a.headR * 0.45f)), head);
    else
      cv.Draw(Ellipse(L.P(a.head.x, a.head.y), L.L(a.headR), L.L(a.headRy)), head);
    if (b == "beast" || b == "dragon") {
      // The muzzle is paler than the skin and drawn before the mouth, which lands on its centre;
      // the nose sits 3 scaled units higher.
      Rgb snout = b == "dragon" ? Lighten(pc.skin, 0.25f) : Lighten(pc.skin, 0.5f);
      cv.Draw(
          Ellipse(L.P(a.face.x, a.face.y + 8 * a.faceScale), L.L(10 * a.faceScale), L.L(6.5f * a.faceScale)),
          Part(snout, L.u, 1.0f));
      cv.Draw(Ellipse(L.P(a.face.x, a.face.y + 5 * a.faceScale), L.L(3 * a.faceScale), L.L(2 * a.faceScale)),
              Flat(kInk));
    }
  }
  if (sp.extra == "fins") {
    for (int side = -1; side <= 1; side += 2)
      cv.Draw(Polygon({L.P(side * a.headR * 0.9f, a.head.y - 6), L.P(side * (a.headR + 10), a.head.y - 12),
                       L.P(side * (a.headR + 6), a.head.y + 6)}),
              Part(Hsv(sp.hue + 30, 0.6f, 0.9f), L.u));
  }
  if (sp.extra == "spikes") {
    for (int i = 0; i < 5; ++i) {
      // Five directions from 1.15 to 1.85 pi, fanned over the top of the head; the third, at 1.5
      // pi, points straight up.
      float ang = float(M_PI) * (1.15f + i * 0.175f);
      Vec2 base{a.head.x + std::cos(ang) * a.headR * 0.9f, a.head.y + std::sin(ang) * a.headRy * 0.9f};
      Vec2 tip{a.head.x + std::cos(ang) * (a.headR + 10), a.head.y + std::sin(ang) * (a.headRy + 10)};
      // A step of 4 units at right angles to the spike's direction, giving the base its two
      // corners.
      Vec2 n{-std::sin(ang) * 4, std::cos(ang) * 4};
      cv.Draw(Polygon({L.P(base.x - n.x, base.y - n.y), L.P(tip.x, tip.y), L.P(base.x + n.x, base.y + n.y)}),
              Part({0.96f, 0.92f, 0.85f}, L.u, 1.0f));
    }
  }
  // Without a torso the head shape is the body, so the arms wait until it is drawn; before it,
  // most of each arm would be covered.
  if (!a.hasTorso) drawArms();
  if (sp.wear == "scarf") {
    Style sc = Part(Hsv(sp.hue2 + 10, 0.8f, 0.85f), L.u);
    // The scarf goes around the top of the torso, or a little below the middle of a round body: 6
    // + 0.45 * 30 = 19.5 for a blob. It follows the head in drawing order, so it lies over the
    // chin.
    float ny = a.hasTorso ? a.torso.y - a.torsoH : a.head.y + a.headRy * 0.45f;
    float nw = a.hasTorso ? a.torsoW + 2 : a.headR * 0.85f;
    cv.Draw(Box(L.P(0, ny), L.L(nw), L.L(4), L.L(3.5f)), sc);
    cv.Draw(Polygon({L.P(nw * 0.4f, ny), L.P(nw * 0.4f + 8, ny + 2), L.P(nw * 0.4f + 10, ny + 18),
                     L.P(nw * 0.4f + 2, ny + 16)}),
            sc);
  }

  // Face.
  if (sp.extra == "blush" || hurt) {
    // A hurt figure gets bluish cheeks whatever its extra is; they replace the pink of "blush"
    // rather than adding to it.
    Rgb cheek = hurt ? Rgb{0.55f, 0.6f, 0.95f} : Rgb{1.0f, 0.5f, 0.55f};
    for (int side = -1; side <= 1; side += 2) {
      Style bl = Flat(cheek);
      bl.alpha = 0.5f;
      cv.Draw(Ellipse(L.P(a.face.x + side * 14 * a.faceScale, a.face.y + 5 * a.faceScale),
                      L.L(4.5f * a.faceScale), L.L(2.5f * a.faceScale)),
              bl);
    }
  }
  if (sp.extra == "freckles") {
    // Three dots on each cheek, spaced outward from the face, with the middle one 2 units lower so
    // that they do not form a line.
    for (int side = -1; side <= 1; side += 2)
      for (int i = 0; i < 3; ++i)
        cv.Draw(Circle(L.P(a.face.x + side * (11 + i * 2.5f) * a.faceScale,
                           a.face.y + (4 + (i % 2) * 2) * a.faceScale),
                       L.L(0.9f * a.faceScale)),
                Flat({0.6f, 0.35f, 0.25f}));
  }
  DrawEyes(cv, L, a, sp, hurt);
  // A beard takes the mouth's place: its upper edge covers that area, so no mouth is drawn, not
  // even the hurt one.
  if (sp.extra == "beard") {
    Style beard = Part(Lighten(pc.accent, 0.55f), L.u);
    std::vector<Vec2> pts;
    float s = a.faceScale;
    // Goes down the left side to the chin and up the right side; the last curve returns across the
    // face and dips in the middle.
    AppendQuad(pts, L.P(a.face.x - 16 * s, a.face.y + 1 * s), L.P(a.face.x - 14 * s, a.face.y + 26 * s),
               L.P(a.face.x, a.face.y + 32 * s), 8);
    AppendQuad(pts, L.P(a.face.x, a.face.y + 32 * s), L.P(a.face.x + 14 * s, a.face.y + 26 * s),
               L.P(a.face.x + 16 * s, a.face.y + 1 * s), 8);
    AppendQuad(pts, L.P(a.face.x + 16 * s, a.face.y + 1 * s), L.P(a.face.x, a.face.y + 12 * s),
               L.P(a.face.x - 16 * s, a.face.y + 1 * s), 6);
    cv.Draw(Polygon(pts), beard);
  } else {
    DrawMouth(cv, L, a, sp, hurt);
  }
  if (sp.extra == "mustache") {
    Style m = Part(sp.extra == "mustache" ? Scale(pc.accent, 0.9f) : pc.accent, L.u, 1.0f);
    float s = a.faceScale;
    // Comes after DrawMouth and sits 2.5 scaled units above the mouth's middle, so it overlaps the
    // upper lip.
    for (int side = -1; side <= 1; side += 2)
      cv.Draw(Ellipse(L.P(a.face.x + side * 4.5f * s, a.face.y + 5.5f * s), L.L(5 * s), L.L(2.2f * s),
                      side * 0.25f),
              m);
  }
  if (sp.extra == "mask") {
    // A cloth over the lower face.
    float s = a.faceScale;
    Style m = Part(Hsv(sp.hue2, 0.35f, 0.3f), L.u, 1.2f);
    Shape cloth = Ellipse(L.P(a.face.x, a.face.y + 12 * s), L.L(a.headR * 0.92f), L.L(11 * s));
    // This box ends 3 s below the face point, while the ellipse would begin at 1 s, so the cloth
    // gets a straight upper edge under the eyes. It is drawn after the mouth in order to hide it.
    Shape above = Box(L.P(a.face.x, a.face.y - 2 * s), L.L(a.headR * 2), L.L(5 * s));
    cloth.cut = &above;
    cv.Draw(cloth, m);
  }
  if (sp.extra == "scar") {
    float s = a.faceScale;
    cv.Draw(Capsule(L.P(a.face.x + 6 * s, a.face.y - 10 * s), L.P(a.face.x + 12 * s, a.face.y + 2 * s),
                    L.L(0.9f * s)),
            Flat({0.7f, 0.25f, 0.3f}));
  }
  // Follows the face so that brims, goggles and hoods can overlap it. The held thing comes
  // afterwards and covers even the headwear, as a raised sword or staff should.
  DrawTop(cv, L, a, sp, pc, false);
  DrawHeld(cv, L, a, sp, pc);

  if (hurt) {
    // Sweat drops and a wince mark.
    Style drop = Part({0.6f, 0.85f, 1.0f}, L.u, 1.0f);
    drop.gloss = 0.8f;
    for (int i = 0; i < 2; ++i) {
      // The first drop is inside the head's upper right, the second further out and lower: (19.2,
      // -30) and (25.2, -19.2) for the kid plan.
      Vec2 d{a.head.x + a.headR * (0.8f + 0.25f * i), a.head.y - a.headRy * (0.5f - 0.45f * i)};
      std::vector<Vec2> pts;
      // Down the right side and back up the left, both meeting in a point at the top, 6 units
      // above d.
      AppendQuad(pts, L.P(d.x, d.y - 6), L.P(d.x + 4, d.y), L.P(d.x, d.y + 3), 5);
      AppendQuad(pts, L.P(d.x, d.y + 3), L.P(d.x - 4, d.y), L.P(d.x, d.y - 6), 5);
      cv.Draw(Polygon(pts), drop);
    }
  }
}

}  // namespace

// Changes just the fields that words names and leaves the rest, which is how a row inherits from
// another. Words apply in order, so a later one wins over an earlier one. After a throw, look may
// already hold some of the changes.
void ApplyFigureWords(FigureSpec& look, const std::vector<std::string>& words, size_t first) {
  for (size_t i = first; i < words.size(); ++i) {
    const std::string& w = words[i];
    size_t eq = w.find('=');
    // The first '=' splits the word. An empty value passes this test but is refused further on: by
    // the number parser, by the word list, or by the group count.
    if (eq == std::string::npos || eq == 0) throw BakeError("\"" + w + "\" is not key=value");
    std::string key = w.substr(0, eq), value = w.substr(eq + 1);
    if (key == "hue")
      look.hue = float(ParseNumberField(value, "hue"));
    else if (key == "hue2")
      look.hue2 = float(ParseNumberField(value, "hue2"));
    else if (key == "sat")
      look.sat = float(std::clamp(ParseNumberField(value, "sat"), 0.0, 1.0));
    else if (key == "val")
      look.val = float(std::clamp(ParseNumberField(value, "val"), 0.0, 1.0));
    else if (key == "size")
      look.size = float(std::clamp(ParseNumberField(value, "size"), 0.4, 1.3));
    else if (key == "group") {
      // A new group= replaces the list instead of adding to it.
      look.group.clear();
      size_t p = 0;
      // The bound is <= so the last name, which has no comma after it, and an empty value both end
      // the loop cleanly. Empty pieces are dropped, so "a,,b" counts as two names.
      while (p <= value.size()) {
        size_t c = value.find(',', p);
        if (c == std::string::npos) c = value.size();
        if (c > p) look.group.push_back(value.substr(p, c - p));
        p = c + 1;
      }
      if (look.group.size() < 2 || look.group.size() > 3)
        throw BakeError("group= names two or three identifiers");
    } else if (Vocab().count(key)) {
      CheckWord(key, value);
      // Each key in Vocab needs a branch here, since a key without one would pass the check and
      // then be ignored. item= also sets the body to "item", so a row needs no body= for it; a
      // body= after it switches back to a character.
      if (key == "body")
        look.body = value;
      else if (key == "head")
        look.head = value;
      else if (key == "eyes")
        look.eyes = value;
      else if (key == "mouth")
        look.mouth = value;
      else if (key == "top")
        look.top = value;
      else if (key == "hold")
        look.hold = value;
      else if (key == "wear")
        look.wear = value;
      else if (key == "extra")
        look.extra = value;
      else if (key == "aura")
        look.aura = value;
      else if (key == "item")
        look.item = value, look.body = "item";
    } else {
      throw BakeError("unknown figure key \"" + key + "\"");
    }
  }
}

FigureSpec FigureOfCardRow(const std::vector<std::string>& fields,
                           const std::map<std::string, FigureSpec>& earlier) {
  FigureSpec f;
  // A row starting with '@' holds figure words from its second field on and takes no base. Other
  // rows have three leading fields that are not figure words and are not looked at here; with
  // fewer than four fields the result is the default figure.
  if (!fields.empty() && fields[0].starts_with("@")) {
    ApplyFigureWords(f, fields, 1);
    if (!f.group.empty()) throw BakeError("a figure row cannot be a group");
    return f;
  }
  size_t first = 3;
  if (fields.size() > 3 && fields[3].starts_with("like=")) {
    // Skips the five characters of "like=". It is recognised just as the fourth field; anywhere
    // later it reaches ApplyFigureWords and is refused as an unknown key.
    std::string base = fields[3].substr(5);
    auto it = earlier.find(base);
    if (it == earlier.end()) throw BakeError("like=" + base + " names no earlier row");
    // Takes a copy, so the words that follow change this row and not the one it is based on. The
    // group is cleared because it belongs to the base row; this row has to name its own.
    f = it->second;
    f.group.clear();
    first = 4;
  }
  ApplyFigureWords(f, fields, first);
  // Members have to be in the map already. As long as the caller adds a row after this call and
  // not before, a group cannot contain itself or form a loop.
  for (const auto& g : f.group)
    if (!earlier.count(g)) throw BakeError("group member " + g + " names no earlier row");
  return f;
}

void FigureHead(const FigureSpec& look, Vec2* centre, float* radiusX, float* radiusY) {
  // Results are in figure units from the figure's centre, not in pixels: (0, -18) with radii 24
  // and 24 for the plain kid plan. To match PaintFigure, scale them by height * look.size / 100.
  // The tilt of a hurt figure is not included, and a look whose body is "item" throws.
  Anchors a = AnchorsFor(look);
  *centre = a.head;
  *radiusX = a.headR, *radiusY = a.headRy;
}

void PaintFigure(Canvas& cv, const FigureSpec& look, float cx, float cy, float height, bool hurt) {
  // The figure is painted on its own layer of the canvas's size, so a hurt one can be tilted as a
  // whole, aura and held thing included, without touching what the canvas already shows.
  Canvas layer(cv.img.w, cv.img.h);
  // Copied so that shading on the layer follows the same light as the canvas.
  layer.light = cv.light;
  if (look.body == "item")
    PaintItem(layer, look, cx, cy, height * look.size, hurt);
  else
    DrawCharacter(layer, look, cx, cy, height * look.size, hurt);
  // The point handed over lies 0.4 of height below the centre, near the feet. These distances use
  // height without look.size, so small and large figures are pushed equally far: at height 200, 10
  // pixels left and 4 down.
  if (hurt) {
    // Knocked back: tilted away and pushed aside.
    PasteTransformed(cv, layer.img, {cx, cy + height * 0.4f}, -0.16f, {-height * 0.05f, height * 0.02f});
  } else {
    cv.Paste(layer.img, 0, 0);
  }
}
