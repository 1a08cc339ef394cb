// Battle art and data: the card back, the die faces, the starry texture of the field disc,
// the HP bar, the popup words and digits, the guide's portrait and the battle scripts.
#include <algorithm>
#include <cmath>

#include "bake_font.h"
#include "bake_generators.h"
#include "bake_noise.h"
#include "bake_paint.h"
#include "bake_text.h"
#include "card_figure.h"
#include "platform/kit/kit_model_format.h"

namespace {

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

const char* const kBoldFont = "/usr/share/fonts/opentype/mplus/Mplus1-ExtraBold.otf";
const char* const kFontPackage = "fonts-mplus";

// ---- card back -----------------------------------------------------------------------

// The face-down card: a night-blue field with a fine diamond lattice, a gold compass star in
// a double ring at its centre and small stars in the corners, inside a gold bevelled band.
// The shape matches the card pictures (same corner radius), so a flip shows no jump.
void GenerateCardBack(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  if (W < 64 || H < 64 || W > 512 || H > 512) throw BakeError("size is 64x64 to 512x512");
  Rgb field = ColourOr(r, "field", 0x1F2A6B), gold = ColourOr(r, "gold", 0xE2AE3C);
  const float k = W / 256.0f, corner = 18 * k, band = 9 * k;
  Canvas cv(W, H);
  Vec2 c{W * 0.5f, H * 0.5f};
  Shape outer = Box(c, W * 0.5f, H * 0.5f, corner);
  // Field: radial shading from a lighter centre, with a lattice of thin lines.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      float d = Length(p - c) / (W * 0.7f);
      Rgb col = Mix(Lighten(field, 0.22f), Scale(field, 0.45f), Clamp01(d));
      float u = (p.x - c.x + p.y - c.y) / (18 * k), v = (p.x - c.x - p.y + c.y) / (18 * k);
      float lu = std::fabs(u - std::round(u)), lv = std::fabs(v - std::round(v));
      float line = Clamp01(1.2f - std::min(lu, lv) * 18 * k / 1.1f);
      col = Mix(col, Mix(field, gold, 0.45f), line * 0.35f);
      cv.img.at(x, y) = WithAlpha(col, 1);
    }
  Glow(cv.img, c, W * 0.42f, Mix(field, {0.7f, 0.8f, 1.0f}, 0.5f), 0.35f);
  Style ringSt = Toon(gold, 2.5f * k);
  ringSt.shade = 0.25f;
  cv.Draw(Ring(c, 76 * k, 7 * k), ringSt);
  cv.Draw(Ring(c, 62 * k, 2.5f * k), Flat(Lighten(gold, 0.3f)));
  // Twelve small marks on the outer ring, like a dial.
  for (int i = 0; i < 12; ++i) {
    float a = i * float(M_PI) / 6;
    Vec2 p = c + Vec2{std::cos(a), std::sin(a)} * (90 * k);
    Style dot = Toon(Lighten(gold, 0.2f), 1.5f * k);
    dot.gloss = 0.6f;
    cv.Draw(Circle(p, (i % 3 == 0 ? 5.0f : 3.0f) * k), dot);
  }
  Style star = Toon(gold, 2.5f * k);
  star.gloss = 0.7f, star.shade = 0.3f;
  cv.Draw(Star(c, 56 * k, 14 * k, 4, float(M_PI) / 4), Toon(Scale(gold, 0.7f), 2 * k));
  cv.Draw(Star(c, 70 * k, 16 * k, 4), star);
  Style gem = Toon(FromHex(0x4FD8FF), 2 * k);
  gem.gloss = 0.9f;
  Glow(cv.img, c, 34 * k, FromHex(0x8FE8FF), 0.5f);
  cv.Draw(Box(c, 12 * k, 12 * k, 2 * k, float(M_PI) / 4), gem);
  for (Vec2 q : {Vec2{34, 34}, Vec2{222, 34}, Vec2{34, 222}, Vec2{222, 222}}) {
    Vec2 p = q * k;
    Glow(cv.img, p, 22 * k, Lighten(gold, 0.4f), 0.3f);
    cv.Draw(Star(p, 13 * k, 4 * k, 4), star);
  }
  // The gold band: a bevel lit on its outer half, a bright line, a dark inner lip.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float d = -outer.Distance({x + 0.5f, y + 0.5f});
      if (d < 0 || d > band + 1.5f) continue;
      float t = d / band;
      Rgb col = Mix(Scale(gold, 0.35f), gold, 0.45f + 0.55f * std::sin(Clamp01(t) * float(M_PI)));
      if (t > 0.25f && t < 0.4f) col = Mix(col, Lighten(gold, 0.7f), 0.7f);
      if (t > 0.88f) col = Mix(col, Scale(gold, 0.3f), 0.8f);
      col = Scale(col, 1.12f - 0.24f * y / H);
      cv.Blend(x, y, WithAlpha(col, Clamp01(band + 1.0f - d)));
    }
  MaskWith(cv.img, outer);
  ctx.Emit(r.Get("output"), EncodeBmp24(cv.img));
}

// ---- dice ----------------------------------------------------------------------------

// One die face per row: an ivory rounded square seen from the front with its pips; a lone
// pip is large and red, the rest dark, so every face reads at a glance.
void GenerateDice(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  if (W != H || W < 32 || W > 256) throw BakeError("a die face is square, 32 to 256 pixels");
  Rgb body = ColourOr(r, "body", 0xFBF4E4), pip = ColourOr(r, "pip", 0x1C2240),
      ace = ColourOr(r, "ace", 0xD8312B);
  if (r.rows.empty()) throw BakeError("the dice recipe lists no face");
  // Pip layouts on a 3x3 grid (column, row).
  static const std::vector<std::vector<std::pair<int, int>>> layouts = {
      {{1, 1}},
      {{0, 0}, {2, 2}},
      {{0, 0}, {1, 1}, {2, 2}},
      {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
      {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
  };
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.size() != 2) throw BakeError(where + ": expected output pips");
    int pips = ParseIntField(row.fields[1], where + " pips");
    if (pips < 1 || pips > 6) throw BakeError(where + ": pips is 1 to 6");
    const int S = 256;  // painted large, then reduced
    Canvas cv(S, S);
    Vec2 c{S * 0.5f, S * 0.5f};
    Style face = Toon(body, 9);
    face.line = FromHex(0x2A2230), face.autoLine = false, face.shade = 0.22f, face.rim = 0.3f,
    face.gloss = 0.35f;
    cv.Draw(Box(c, 118, 118, 40), face);
    // A soft inner bevel: the face's flat top sits a little inside its rounded edge.
    Style top = Flat(Lighten(body, 0.35f));
    top.alpha = 0.45f;
    cv.Draw(Box(c - Vec2{4, 4}, 92, 92, 30), top);
    for (auto [col, rw] : layouts[pips - 1]) {
      Vec2 p{S * 0.5f + (col - 1) * 66.0f, S * 0.5f + (rw - 1) * 66.0f};
      bool lone = pips == 1;
      float rad = lone ? 40.0f : 24.0f;
      Rgb colour = lone ? ace : pip;
      // A pip is a hollow: dark rim on the lit side, a light lip on the far side.
      cv.Draw(Circle(p + Vec2{2.5f, 2.5f}, rad), Flat(Lighten(body, 0.6f)));
      Style ps = Toon(colour, 0);
      ps.shade = 0, ps.rim = 0;
      cv.Draw(Circle(p, rad), ps);
      Style inner = Flat(Lighten(colour, 0.25f));
      cv.Draw(Circle(p + Vec2{2.5f, 3.5f}, rad * 0.72f), inner);
      Style spot = Flat(Lighten(colour, 0.55f));
      spot.alpha = 0.6f;
      cv.Draw(Circle(p + Vec2{rad * 0.25f, rad * 0.35f}, rad * 0.2f), spot);
    }
    ctx.Emit(row.fields[0], EncodeBmp24(Resample(cv.img, W, H)));
  }
}

// ---- the field disc's texture --------------------------------------------------------

// Deep space: drifting nebulae in violet and teal, a dust of faint stars and some bright ones
// with glints. Everything wraps at the edges, so the disc (u around it, v out from its
// centre, scrolling) shows no seam. The sky is painted at `size` and may be stored smaller
// (`stored`, a whole fraction of it, each texel the average of the ones it covers): the disc
// shows fewer pixels than the painted sky has texels, and a smaller texture stays in the
// processor's cache from frame to frame.
void GenerateStarField(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  if (W < 64 || H < 64 || W > 2048 || H > 2048 || W % H != 0)
    throw BakeError("size is 64 to 2048 pixels a side, the width a whole multiple of the height");
  int storedW = W, storedH = H;
  if (r.Has("stored")) r.GetSize("stored", &storedW, &storedH);
  if (storedW < 16 || storedH < 16 || W % storedW != 0 || H % storedH != 0 || W / storedW != H / storedH)
    throw BakeError("stored is the size reduced by a whole factor, the same both ways, at least 16 a side");
  const int aspect = W / H;
  uint64_t seed = uint64_t(r.GetIntOr("seed", 1));
  Rgb deep = ColourOr(r, "deep", 0x070A24), nebula = ColourOr(r, "nebula", 0x5A2C9A),
      nebula2 = ColourOr(r, "nebula2", 0x1C7A9C);
  Image img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
      float a = Fbm(u, v, 3 * aspect, 3, seed, 5), b = Fbm(u, v, 2 * aspect, 2, seed + 101, 5);
      float wisp = Fbm(u, v, 6 * aspect, 6, seed + 202, 4);
      Rgb col = deep;
      col = Mix(col, nebula, Clamp01((a - 0.42f) * 2.6f) * 0.75f);
      col = Mix(col, nebula2, Clamp01((b - 0.48f) * 2.8f) * 0.6f);
      col = Mix(col, Lighten(nebula, 0.5f), Clamp01((wisp - 0.62f) * 4.0f) * Clamp01((a - 0.4f) * 3) * 0.5f);
      img.at(x, y) = WithAlpha(col, 1);
    }
  Rng rng(seed * 31 + 7);
  // A star is added at its place and at its wrapped copies, so stars on an edge tile too.
  auto addWrapped = [&](Vec2 p, float radius, Rgb colour, float strength) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        Vec2 q = p + Vec2{float(dx * W), float(dy * H)};
        if (q.x + radius < 0 || q.y + radius < 0 || q.x - radius > W || q.y - radius > H) continue;
        Glow(img, q, radius, colour, strength);
      }
  };
  const int dust = W * H / 90, bright = W * H / 2600;
  for (int i = 0; i < dust; ++i) {
    Vec2 p{rng.Range(0, float(W)), rng.Range(0, float(H))};
    Rgb tint = Hsv(rng.Range(190, 250), rng.Range(0.0f, 0.35f), 1.0f);
    addWrapped(p, rng.Range(1.2f, 2.2f), tint, rng.Range(0.25f, 0.8f));
  }
  for (int i = 0; i < bright; ++i) {
    Vec2 p{rng.Range(0, float(W)), rng.Range(0, float(H))};
    Rgb tint = Hsv(rng.Range(20, 260), rng.Range(0.0f, 0.3f), 1.0f);
    float size = rng.Range(2.5f, 4.5f);
    addWrapped(p, size * 4, tint, 0.25f);
    addWrapped(p, size, {1, 1, 1}, 1.0f);
    if (i % 3 == 0) {
      // A four-pointed glint: thin glows along the axes.
      for (int s = 1; s <= 6; ++s) {
        float off = s * size * 0.9f, str = 0.5f * (1 - s / 7.0f);
        for (Vec2 d : {Vec2{off, 0}, Vec2{-off, 0}, Vec2{0, off}, Vec2{0, -off}})
          addWrapped(p + d, 1.6f, tint, str);
      }
    }
  }
  ctx.Emit(r.Get("output"), EncodeBmp24(storedW == W ? img : Resample(img, storedW, storedH)));
}

// ---- HP bar --------------------------------------------------------------------------

// Two parts in one image: the fill (rows 0..7, cut to the HP's width where it is drawn) and
// the frame (rows 10..29): a rounded metal capsule with "HP" on its left cap and a dark
// trough at x 20..219, rows 16..23, where the fill lands.
void GenerateGaugeBar(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  if (W < 240 || H < 30 || W > 512 || H > 64)
    throw BakeError("size is at least 240x30 (frame 240x20 at row 10)");
  Rgb fill = ColourOr(r, "fill", 0x3FD65A), rim = ColourOr(r, "rim", 0xD9B25A);
  Image img(W, H);
  // Fill: a lit top line, the colour, a darker foot.
  for (int y = 0; y < 8; ++y) {
    Rgb c = y == 0   ? Lighten(fill, 0.55f)
            : y == 1 ? Lighten(fill, 0.3f)
                     : Mix(fill, Scale(fill, 0.55f), (y - 2) / 5.0f);
    for (int x = 0; x < W; ++x) img.at(x, y) = WithAlpha(c, 1);
  }
  const int S = 4;  // the frame is painted at 4x and reduced
  Canvas cv(240 * S, 20 * S);
  Style metal = Toon(rim, 1.5f * S);
  metal.line = FromHex(0x1A1018), metal.autoLine = false, metal.shade = 0.35f, metal.rim = 0.4f;
  cv.Draw(Box({120.0f * S, 10.0f * S}, 119.5f * S, 9.5f * S, 9.5f * S), metal);
  Style trough = Flat(FromHex(0x15101E), 1.0f * S);
  trough.line = Scale(rim, 0.4f), trough.autoLine = false;
  cv.Draw(Box({120.0f * S, 10.0f * S}, 101.0f * S, 5.0f * S, 2.0f * S), trough);
  Style jewel = Toon(FromHex(0xE8493A), 1.0f * S);
  jewel.gloss = 0.8f;
  cv.Draw(Box({230.0f * S, 10.0f * S}, 4.0f * S, 4.0f * S, 1.0f * S, float(M_PI) / 4), jewel);
  Image frame = Resample(cv.img, 240, 20);
  TextLook label;
  label.font = kBoldFont, label.package = kFontPackage, label.size = 9;
  label.top = FromHex(0xFFFFFF), label.bottom = FromHex(0xFFE6A0), label.edge = FromHex(0x2A1808),
  label.edgeWidth = 1;
  Image hp = RenderText(ctx, label, "HP");
  Canvas fc(240, 20);
  fc.img = frame;
  fc.Paste(hp, 11 - (hp.w + 1) / 2, 10 - hp.h / 2);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 240; ++x) img.at(x, 10 + y) = fc.img.at(x, y);
  ctx.Emit(r.Get("output"), EncodeBmp24(img));
}

// ---- popup words and digits ----------------------------------------------------------

TextLook PopupLook(Rgb colour, int size) {
  TextLook t;
  t.font = kBoldFont, t.package = kFontPackage, t.size = size;
  t.top = Lighten(colour, 0.65f), t.bottom = colour;
  t.edge = Mix(Scale(colour, 0.25f), {0.05f, 0.02f, 0.08f}, 0.5f);
  t.edgeWidth = 2, t.shadow = 1;
  return t;
}

// The ink box of an image: columns and rows holding any pixel at least half opaque.
void InkBox(const Image& img, int* x0, int* y0, int* x1, int* y1) {
  *x0 = img.w, *y0 = img.h, *x1 = -1, *y1 = -1;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (img.at(x, y).a >= 0.5f)
        *x0 = std::min(*x0, x), *y0 = std::min(*y0, y), *x1 = std::max(*x1, x), *y1 = std::max(*y1, y);
}

// Words drawn into regions of one image. Rows: x y width height align colour words...
void GeneratePopupWords(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  if (W < 16 || H < 16 || W > 1024 || H > 1024) throw BakeError("size is 16 to 1024 pixels a side");
  Canvas cv(W, H);
  if (r.rows.empty()) throw BakeError("the recipe lists no word");
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.size() < 7) throw BakeError(where + ": expected x y width height align colour words");
    int x = ParseIntField(row.fields[0], where + " x"), y = ParseIntField(row.fields[1], where + " y");
    int w = ParseIntField(row.fields[2], where + " width"),
        h = ParseIntField(row.fields[3], where + " height");
    if (x < 0 || y < 0 || w < 8 || h < 8 || x + w > W || y + h > H)
      throw BakeError(where + ": the region leaves the image");
    const std::string& align = row.fields[4];
    if (align != "left" && align != "centre" && align != "right")
      throw BakeError(where + ": align is left, centre or right");
    Rgb colour = ParseColour(row.fields[5], where + " colour");
    std::string words;
    for (size_t i = 6; i < row.fields.size(); ++i) words += (words.empty() ? "" : " ") + row.fields[i];
    // The largest size whose ink fits the region.
    Image text;
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    for (int size = h + 4; size >= 8; --size) {
      text = RenderText(ctx, PopupLook(colour, size), words);
      InkBox(text, &ix0, &iy0, &ix1, &iy1);
      if (ix1 - ix0 + 1 <= w && iy1 - iy0 + 1 <= h) break;
    }
    int inkW = ix1 - ix0 + 1, inkH = iy1 - iy0 + 1;
    int ox = align == "left" ? x : align == "right" ? x + w - inkW : x + (w - inkW) / 2;
    int oy = y + (h - inkH) / 2;
    // Pasted clipped to the region, so no word bleeds into its neighbour.
    for (int yy = 0; yy < inkH; ++yy)
      for (int xx = 0; xx < inkW; ++xx) cv.Blend(ox + xx, oy + yy, text.at(ix0 + xx, iy0 + yy));
  }
  ctx.Emit(r.Get("output"), EncodeBmp24(cv.img));
}

// Ten digit images per row, each centred on the middle of its cell and standing on one
// baseline; "1" is narrower, as the drawing code spaces it. Rows: pattern(%d) colour.
void GeneratePopupDigits(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  if (W < 16 || H < 16 || W > 128 || H > 128) throw BakeError("size is 16 to 128 pixels a side");
  int wide = r.GetIntOr("digit_width", 20), narrow = r.GetIntOr("one_width", 14);
  if (wide < 4 || wide > W || narrow < 4 || narrow > W) throw BakeError("digit widths must fit the cell");
  if (r.rows.empty()) throw BakeError("the recipe lists no digit set");
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.size() != 2) throw BakeError(where + ": expected pattern colour");
    const std::string& pattern = row.fields[0];
    size_t pct = pattern.find("%d");
    if (pct == std::string::npos || pattern.find('%', pct + 1) != std::string::npos)
      throw BakeError(where + ": the pattern holds one %d");
    Rgb colour = ParseColour(row.fields[1], where + " colour");
    // One size for all ten, the largest at which every digit's ink fits its width (edge
    // included, less two pixels so neighbours' edges only touch) and the cell's height.
    int size = H + 8;
    for (; size > 8; --size) {
      bool fits = true;
      for (int d = 0; d < 10 && fits; ++d) {
        Image t = RenderText(ctx, PopupLook(colour, size), std::to_string(d));
        int x0, y0, x1, y1;
        InkBox(t, &x0, &y0, &x1, &y1);
        fits = x1 - x0 + 1 <= (d == 1 ? narrow : wide) + 2 && y1 - y0 + 1 <= H - 2;
      }
      if (fits) break;
    }
    int baseline = 0;
    for (int d = 0; d < 10; ++d) {
      Image t = RenderText(ctx, PopupLook(colour, size), std::to_string(d), &baseline);
      int x0, y0, x1, y1;
      InkBox(t, &x0, &y0, &x1, &y1);
      Canvas cell(W, H);
      // Ink centred across; the baseline one pixel above the cell's foot, the same for all.
      int ox = W / 2 - (x0 + x1 + 1) / 2;
      Image zero = RenderText(ctx, PopupLook(colour, size), "0");
      int zx0, zy0, zx1, zy1;
      InkBox(zero, &zx0, &zy0, &zx1, &zy1);
      int oy = (H - 1) - zy1;
      cell.Paste(t, ox, oy);
      std::string out = pattern.substr(0, pct) + std::to_string(d) + pattern.substr(pct + 2);
      ctx.Emit(out, EncodeBmp24(cell.img));
    }
  }
}

// ---- the guide's portrait ------------------------------------------------------------

// Head and shoulders of the guide over a soft round backdrop, filling the square.
void GenerateGuidePortrait(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  if (W != H || W < 32 || W > 512) throw BakeError("the portrait is square, 32 to 512 pixels");
  FigureSpec look;
  ApplyFigureWords(look, SplitFields(r.Get("figure")), 0);
  Rgb back = ColourOr(r, "backdrop", 0x3A7BC8);
  const int S = 512;  // painted large, then reduced
  Canvas cv(S, S);
  FillGradient(cv.img, 0, 0, S, S, Lighten(back, 0.45f), Scale(back, 0.6f));
  Glow(cv.img, {S * 0.5f, S * 0.42f}, S * 0.55f, Lighten(back, 0.7f), 0.5f);
  Rng rng(uint64_t(HashString(r.Get("output"))));
  for (int i = 0; i < 14; ++i) {
    Vec2 p{rng.Range(0, float(S)), rng.Range(0, S * 0.6f)};
    Style sp = Flat(Lighten(back, 0.85f));
    sp.alpha = 0.5f;
    cv.Draw(Star(p, rng.Range(6, 14), rng.Range(2, 4), 4), sp);
  }
  float height = float(r.GetNumberOr("figure_height", 1.5)) * S;
  PaintFigure(cv, look, S * 0.5f, S * float(r.GetNumberOr("figure_centre", 0.78)), height, false);
  // Inner shadow along the edge, like a framed photograph.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float e = float(std::min({x, y, S - 1 - x, S - 1 - y}));
      if (e < 24) {
        Rgba& p = cv.img.at(x, y);
        float k = 0.6f + 0.4f * e / 24;
        p.r *= k, p.g *= k, p.b *= k;
      }
    }
  ctx.Emit(r.Get("output"), EncodeBmp24(Resample(cv.img, W, H)));
}

// ---- the card shadow ------------------------------------------------------------------

// The soft black disc under each card in play, in the game's mesh format. The battle draws it
// scaled by 2.5, so `radius` is the model's own size.
void GenerateShadowModel(const Recipe& r, BakeContext& ctx) {
  const double radius = r.GetNumberOr("radius", 44.0);
  const int alpha = r.GetIntOr("alpha", 150);
  if (!(radius > 0.0 && radius <= 1000.0)) throw BakeError("radius is above 0 and at most 1000");
  if (alpha < 1 || alpha > 255) throw BakeError("alpha is 1 to 255");
  std::vector<uint8_t> bytes =
      EncodeKitModel(MakeKitShadowDisc(6, 32, static_cast<uint8_t>(alpha), static_cast<float>(radius)));
  ctx.Emit(r.Get("output"), bytes);
}

}  // namespace

void RegisterBattleGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"card_back", GenerateCardBack});
  table.push_back({"shadow_model", GenerateShadowModel});
  table.push_back({"dice", GenerateDice});
  table.push_back({"star_field", GenerateStarField});
  table.push_back({"gauge_bar", GenerateGaugeBar});
  table.push_back({"popup_words", GeneratePopupWords});
  table.push_back({"popup_digits", GeneratePopupDigits});
  table.push_back({"guide_portrait", GenerateGuidePortrait});
}
