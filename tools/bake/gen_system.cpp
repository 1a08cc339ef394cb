// System art: the frame sheet of the panels, the type and skill-kind emblems, the cursor
// arrows and the window icon.
#include <algorithm>
#include <cmath>

#include "bake_generators.h"
#include "bake_paint.h"

namespace {

// Distance from p to a polyline.
float PathDistance(Vec2 p, const std::vector<Vec2>& pts) {
  // A path with fewer than two points has no segment to measure, so the result stays at 1e9, far
  // beyond every band width in PaintBand, and nothing is drawn for it.
  float best = 1e9f;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[i + 1], pa = p - a, ba = b - a;
    // h is how far along the segment the nearest point lies, from 0 at a to 1 at b. From {-0.5, 8}
    // to {16.5, 8}, the point {20, 8} gives 20.5 / 17 = 1.2, clamped to 1, so its distance is 3.5
    // from the end point. The 1e-6 floor keeps a segment of zero length from dividing by zero.
    float h = std::clamp(Dot(pa, ba) / std::max(1e-6f, Dot(ba, ba)), 0.0f, 1.0f);
    best = std::min(best, Length(pa - ba * h));
  }
  return best;
}

// The metal band of the panel border: bright core, a darker rim, a near-black outline.
// Tiles are drawn at 4x and reduced so the curves stay smooth.
void PaintBand(Image& tile, int ox, int oy, const std::vector<Vec2>& path, Rgb core, Rgb rim, Rgb outline) {
  const int S = 4;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      Rgba acc;
      for (int sy = 0; sy < S; ++sy)
        for (int sx = 0; sx < S; ++sx) {
          // Samples sit at the centres of a 4x4 grid inside the pixel, at offsets 0.125, 0.375,
          // 0.625 and 0.875.
          Vec2 p{x + (sx + 0.5f) / S, y + (sy + 0.5f) / S};
          float d = PathDistance(p, path);
          Rgba c{0, 0, 0, 0};
          // The limits are distances from the centre line and must be tested in rising order. They
          // give a core 3 pixels wide with 1.1 of rim and 1.1 of outline on each side, 7.4 in all,
          // so a line at 8 covers 4.3 to 11.7 of its tile.
          if (d < 1.5f)
            c = WithAlpha(core, 1);
          else if (d < 2.6f)
            c = WithAlpha(rim, 1);
          else if (d < 3.7f)
            c = WithAlpha(outline, 1);
          // Colours are summed weighted by alpha so that clear samples don't darken the edge with
          // their black.
          acc.r += c.r * c.a, acc.g += c.g * c.a, acc.b += c.b * c.a, acc.a += c.a;
        }
      // The colour has to be divided by the summed alpha before that sum is turned into coverage.
      // With 4 of 16 samples covered, the colour is divided by 4 and the alpha becomes 4 / 16 =
      // 0.25. A pixel with no cover skips the division by zero.
      if (acc.a > 0) acc.r /= acc.a, acc.g /= acc.a, acc.b /= acc.a;
      acc.a /= S * S;
      // The pixel is replaced, not blended, so anything already in this tile is lost; the band
      // must go down before the gem.
      tile.at(ox + x, oy + y) = acc;
    }
}

// Builds the sheet tile by tile: each tile gets its band from PaintBand, and the corner tiles then
// get a gem on top. The size is fixed because the tile offsets below are written for 48x32.
void GenerateFrameSheet(const Recipe& r, BakeContext& ctx) {
  int w, h;
  r.GetSize("size", &w, &h);
  if (w != 48 || h != 32) throw BakeError("the frame sheet is 48x32 (six 16x16 tiles)");
  Rgb core = ColourOr(r, "core", 0xF4E3A1), rim = ColourOr(r, "rim", 0xB07F3A),
      outline = ColourOr(r, "outline", 0x1C1020);
  Rgb gem = ColourOr(r, "gem", 0x3FC6E8);
  Image sheet(48, 32);
  // Every border line runs through the middle of its tile, where the dark box begins.
  struct TileDef {
    int x, y;
    // Points are in the tile's own 0 to 16 coordinates. Ends that leave the tile run half a pixel
    // past its edge, so the band keeps its full width up to the border and meets the next tile
    // without a rounded end.
    std::vector<Vec2> path;
    Vec2 corner;
    bool ornament;
  };
  const std::vector<TileDef> tiles = {
      {0, 0, {{16.5f, 8}, {8, 8}, {8, 16.5f}}, {8, 8}, true},    // top-left
      {16, 0, {{-0.5f, 8}, {8, 8}, {8, 16.5f}}, {8, 8}, true},   // top-right
      {0, 16, {{8, -0.5f}, {8, 8}, {16.5f, 8}}, {8, 8}, true},   // bottom-left
      {16, 16, {{8, -0.5f}, {8, 8}, {-0.5f, 8}}, {8, 8}, true},  // bottom-right
      {32, 0, {{-0.5f, 8}, {16.5f, 8}}, {}, false},              // top and bottom edge
      {32, 16, {{8, -0.5f}, {8, 16.5f}}, {}, false},             // left and right edge
  };
  for (const auto& t : tiles) {
    PaintBand(sheet, t.x, t.y, t.path, core, rim, outline);
    if (!t.ornament) continue;
    // A small cut gem where the two lines meet.
    Canvas cv(64, 64);
    // Drawn at four times the tile's scale: the diamond's 8 to 56 becomes 2 to 14 after the
    // reduction to 16x16, and its centre {32, 32} lands on {8, 8}, where the band turns.
    Shape diamond = Polygon({{32, 8}, {56, 32}, {32, 56}, {8, 32}});
    Style ds = Toon(gem, 8);
    ds.line = outline, ds.autoLine = false, ds.gloss = 0.7f;
    cv.Draw(diamond, ds);
    Style facet = Flat(Lighten(gem, 0.55f));
    cv.Draw(Polygon({{32, 16}, {44, 30}, {32, 30}}), facet);
    Image small = Resample(cv.img, 16, 16);
    Canvas dst(16, 16);
    dst.img = Image(16, 16);
    // The finished band is copied into a canvas, the gem pasted over it and the result copied
    // back, so the band still shows around the gem.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) dst.img.at(x, y) = sheet.at(t.x + x, t.y + y);
    dst.Paste(small, 0, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) sheet.at(t.x + x, t.y + y) = dst.img.at(x, y);
  }
  ctx.Emit(r.Get("output"), EncodeBmp24(sheet));
}

// ---- emblems -------------------------------------------------------------------------

void DrawSymbol(Canvas& cv, const std::string& symbol, float S) {
  // Symbols are drawn on a 128-unit grid scaled by S/128, centred on (64, 64).
  auto P = [&](float x, float y) { return Vec2{x * S / 128, y * S / 128}; };
  // P scales positions and k scales lengths such as radii; a new symbol needs both, or its parts
  // drift out of proportion when S is not 128.
  float k = S / 128;
  Style white = Toon(FromHex(0xFFF8EC), 5 * k);
  white.line = FromHex(0x20141C), white.autoLine = false, white.shade = 0.22f, white.rim = 0;
  if (symbol == "flame") {
    std::vector<Vec2> pts;
    // Each curve starts on the point where the one before ended, and the last returns to (64, 18),
    // so the outline closes. Moving a joint means changing it in both calls.
    AppendQuad(pts, P(64, 18), P(92, 52), P(90, 76));
    AppendQuad(pts, P(90, 76), P(88, 104), P(64, 108));
    AppendQuad(pts, P(64, 108), P(38, 106), P(38, 78));
    AppendQuad(pts, P(38, 78), P(40, 60), P(54, 48));
    AppendQuad(pts, P(54, 48), P(52, 64), P(62, 70));
    AppendQuad(pts, P(62, 70), P(54, 40), P(64, 18));
    cv.Draw(Polygon(pts), white);
    std::vector<Vec2> inner;
    AppendQuad(inner, P(66, 60), P(80, 80), P(76, 92));
    AppendQuad(inner, P(76, 92), P(64, 102), P(54, 92));
    AppendQuad(inner, P(54, 92), P(52, 80), P(66, 60));
    cv.Draw(Polygon(inner), Flat(FromHex(0xFFC24A)));
  } else if (symbol == "bolt") {
    cv.Draw(Polygon({P(74, 14), P(36, 70), P(60, 70), P(48, 114), P(94, 52), P(68, 52), P(84, 14)}), white);
  } else if (symbol == "sparkle") {
    // One bright four-point star with two small ones: skill and finesse.
    cv.Draw(Star(P(58, 68), 46 * k, 12 * k, 4), white);
    cv.Draw(Star(P(98, 30), 18 * k, 5 * k, 4), white);
    cv.Draw(Star(P(100, 96), 12 * k, 4 * k, 4), white);
  } else if (symbol == "strike") {
    // A single heavy impact: a jagged burst with a bright core.
    cv.Draw(Star(P(64, 64), 52 * k, 22 * k, 8, 0.2f), white);
    cv.Draw(Star(P(64, 64), 26 * k, 12 * k, 8, 0.6f), Flat(FromHex(0xFFD36A)));
  } else if (symbol == "barrage") {
    const Vec2 orbs[5] = {{34, 36}, {70, 26}, {98, 50}, {48, 76}, {84, 92}};
    for (const Vec2& o : orbs) {
      // The trail runs from 16 units up and left to the orb's centre and is drawn first, so the
      // orb covers its end. The orb table holds unscaled grid units, which P converts here.
      cv.Draw(Capsule(P(o.x - 16, o.y - 16), P(o.x, o.y), 6 * k), Flat(FromHex(0xD9C6FF), 0));
      Style orb = white;
      orb.gloss = 0.5f;
      cv.Draw(Circle(P(o.x, o.y), 11 * k), orb);
    }
  } else if (symbol == "fist") {
    Style sk = white;
    cv.Draw(Box(P(64, 70), 34 * k, 30 * k, 12 * k), sk);
    // The four boxes are centred at x = 42, 57, 72 and 87 and are drawn after the larger box, so
    // their outlines stay visible over it.
    for (int i = 0; i < 4; ++i) cv.Draw(Box(P(42 + 15 * i, 46), 8 * k, 12 * k, 7 * k), sk);
    cv.Draw(Box(P(40, 82), 18 * k, 10 * k, 8 * k, -0.3f), sk);
    cv.Draw(Box(P(64, 106), 26 * k, 8 * k, 3 * k), sk);
  } else {
    throw BakeError("unknown emblem symbol \"" + symbol + "\"");
  }
}

// Each row becomes a file of its own, emitted as soon as it is drawn, so an error in a later row
// comes after the earlier rows have been emitted.
void GenerateEmblems(const Recipe& r, BakeContext& ctx) {
  // Rows: output  symbol  badge(round|diamond)  colour  size
  if (r.rows.empty()) throw BakeError("the emblem recipe lists no emblem");
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    // The exact count is what lets the fixed indexes 0 to 4 be read below without further checks.
    if (row.fields.size() != 5) throw BakeError(where + ": expected output symbol badge colour size");
    Rgb base = ParseColour(row.fields[3], where + " colour");
    int size = ParseIntField(row.fields[4], where + " size");
    if (size < 8 || size > 128) throw BakeError(where + ": size out of range");
    // Every emblem is painted at 128 whatever its final size; with size capped at 128 the
    // resampling never enlarges.
    const int S = 128;
    Canvas cv(S, S);
    float c = S / 2.0f;
    Style badge = Toon(base, 7);
    badge.line = FromHex(0x1A0F18), badge.autoLine = false, badge.gloss = 0.35f;
    Style inner = Flat(Scale(base, 0.78f));
    if (row.fields[2] == "round") {
      cv.Draw(Circle({c, c}, 58), badge);
      cv.Draw(Ring({c, c}, 48, 3), Flat(Lighten(base, 0.45f)));
    } else if (row.fields[2] == "diamond") {
      Shape d = Box({c, c}, 46, 46, 10, float(M_PI) / 4);
      cv.Draw(d, badge);
      cv.Draw(Box({c, c}, 36, 36, 6, float(M_PI) / 4), inner);
    } else {
      throw BakeError(where + ": badge is round or diamond");
    }
    // The symbol goes on last so that it lies over the badge.
    DrawSymbol(cv, row.fields[1], S);
    ctx.Emit(row.fields[0], EncodeBmp24(Resample(cv.img, size, size)));
  }
}

// ---- cursors -------------------------------------------------------------------------

void GenerateCursors(const Recipe& r, BakeContext& ctx) {
  // Rows: output  direction(right|down)  size
  Rgb fill = ColourOr(r, "fill", 0xFFE27A);
  // A recipe without rows emits nothing and raises no error.
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    if (row.fields.size() != 3) throw BakeError(where + ": expected output direction size");
    int size = ParseIntField(row.fields[2], where + " size");
    if (size < 8 || size > 64) throw BakeError(where + ": size out of range");
    const int S = 128;
    Canvas cv(S, S);
    // A rounded arrow head with a short tail, pointing right; rotated for "down".
    std::vector<Vec2> pts = {{18, 42}, {62, 42}, {62, 12}, {118, 64}, {62, 116}, {62, 86}, {18, 86}};
    // The points stay within 54 units of the centre {64, 64} on both axes, so a quarter turn about
    // it keeps the arrow inside the canvas and the same drawing serves both directions.
    Shape arrow = Polygon(pts);
    if (row.fields[1] == "down")
      arrow = Rotated(arrow, float(M_PI) / 2, {64, 64});
    else if (row.fields[1] != "right")
      throw BakeError(where + ": direction is right or down");
    Style st = Toon(fill, 12);
    st.line = FromHex(0x2A1606), st.autoLine = false, st.gloss = 0.5f, st.shade = 0.4f;
    cv.Draw(arrow, st);
    ctx.Emit(row.fields[0], EncodeBmp24(Resample(cv.img, size, size)));
  }
}

// ---- window icon ---------------------------------------------------------------------

void GenerateWindowIcon(const Recipe& r, BakeContext& ctx) {
  int w, h;
  r.GetSize("size", &w, &h);
  // The coordinates below are written for a 256 square, so this number can't change alone. The
  // drawing is resampled to w by h, and a size that isn't square stretches it.
  const int S = 256;
  Canvas cv(S, S);
  // Two fanned cards with a star: the game in one picture.
  Style back = Toon(FromHex(0x3B5BA8), 12);
  back.line = FromHex(0x101020), back.autoLine = false;
  // Drawing order makes the stack: back card, front card, its inner panel, then the star. The last
  // three share the tilt of 0.18, so turning the front card means changing all three.
  cv.Draw(Box({110, 130}, 62, 86, 16, -0.28f), back);
  Style front = Toon(FromHex(0xE8493A), 12);
  front.line = FromHex(0x101020), front.autoLine = false, front.gloss = 0.3f;
  cv.Draw(Box({146, 126}, 62, 86, 16, 0.18f), front);
  cv.Draw(Box({146, 126}, 46, 70, 10, 0.18f), Flat(FromHex(0xF6D36B)));
  Style star = Toon(FromHex(0xFFFFFF), 8);
  star.line = FromHex(0x6A3A10), star.autoLine = false;
  cv.Draw(Star({146, 124}, 40, 17, 5, 0.18f), star);
  ctx.Emit(r.Get("output"), EncodeBmp24(Resample(cv.img, w, h)));
}

}  // namespace

// The generators are local to this file, so these entries are how the rest of the program reaches
// them. Entries are appended, leaving what is already in the table in place.
void RegisterSystemGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"frame_sheet", GenerateFrameSheet});
  table.push_back({"emblems", GenerateEmblems});
  table.push_back({"cursors", GenerateCursors});
  table.push_back({"window_icon", GenerateWindowIcon});
}
