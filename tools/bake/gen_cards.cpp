// Card pictures: for every card identifier two pictures, the card as it stands and the card
// taking a blow, and where the recipe asks, the same two as faces to be drawn mirrored. A card
// is a rounded frame whose material shows the rarity, a background whose palette shows the
// type, the figure with a rarity badge, a name plate and rarity stars.
#include <algorithm>
#include <cmath>
#include <map>

#include "bake_font.h"
#include "bake_generators.h"
#include "bake_paint.h"
#include "card_figure.h"
#include "data/character_table.h"
#include "platform/os/os.h"

namespace {

struct CardRow {
  std::string id;
  int type = 0;    // 0 none, 1 power, 2 speed, 3 technique
  int rarity = 1;  // 1 C .. 5 UR
  FigureSpec figure;
  std::string name;
};

int TypeFromWord(const std::string& w) {
  if (w == "power" || w == "パワー") return 1;
  if (w == "speed" || w == "スピード") return 2;
  if (w == "technique" || w == "テクニック") return 3;
  if (w == "none" || w == "なし") return 0;
  return -1;
}

int RarityFromWord(const std::string& w) {
  static const char* words[] = {"C", "UC", "R", "SR", "UR"};
  for (int i = 0; i < 5; ++i)
    if (w == words[i]) return i + 1;
  return -1;
}

// Display names, types and rarities from the game's own card table (data/, linked into the
// bake), in the words the table is written in.
struct TableRow {
  std::string name, type, rarity;
};

std::map<std::string, TableRow> ReadCardTable() {
  std::map<std::string, TableRow> out;
  for (const CCharacterRow& row : g_BuiltInCharacters) {
    out.emplace(WideToUtf8(row.id),
                TableRow{WideToUtf8(row.name), WideToUtf8(row.type), WideToUtf8(row.rarity)});
  }
  return out;
}

// ---- frame and background -------------------------------------------------------------

struct Material {
  Rgb base, light, dark;
  bool prismatic = false;
};

Material MaterialFor(int rarity) {
  switch (rarity) {
    case 1:
      return {FromHex(0x9A6B45), FromHex(0xE0B58A), FromHex(0x4A2C1A)};
    case 2:
      return {FromHex(0xAEB7C4), FromHex(0xF2F6FF), FromHex(0x4A5260)};
    case 3:
      return {FromHex(0xE2AE3C), FromHex(0xFFF0B0), FromHex(0x7A4E10)};
    case 4:
      return {FromHex(0xD2648E), FromHex(0xFFD0E4), FromHex(0x5E1834)};
    default:
      return {FromHex(0xC8C8FF), FromHex(0xFFFFFF), FromHex(0x40306A), true};
  }
}

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

void PaintBackground(Canvas& cv, int type, int rarity, bool hurt, uint64_t seed) {
  Image& img = cv.img;
  const int W = img.w, H = img.h;
  Vec2 c{W * 0.5f, H * 0.44f};
  Rng rng(seed);
  Rgb inner, outer;
  switch (type) {
    case 1:
      inner = FromHex(0xFFB347), outer = FromHex(0x8E1B1B);
      break;
    case 2:
      inner = FromHex(0x8FE9FF), outer = FromHex(0x163C8C);
      break;
    case 3:
      inner = FromHex(0xA8F0B0), outer = FromHex(0x0F5448);
      break;
    default:
      inner = FromHex(0xFFF3C8), outer = FromHex(0x9C6A2A);
      break;
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      float d = Length(p - c) / (W * 0.72f);
      Rgb col = Mix(inner, outer, Clamp01(d));
      float ang = std::atan2(p.y - c.y, p.x - c.x);
      if (type == 1) {
        // Sunburst wedges.
        float w = 0.5f + 0.5f * std::cos(ang * 14);
        col = Mix(col, Lighten(col, 0.25f), w > 0.6f ? 0.6f * Clamp01(1.2f - d) : 0);
      } else if (type == 2) {
        // Diagonal bands.
        float band = std::fmod((x + y * 0.6f) / 22.0f + 100, 2.0f);
        if (band < 0.35f) col = Lighten(col, 0.12f);
      } else if (type == 3) {
        // A faint hexagon lattice.
        float hx = std::fmod(x + 1000.0f, 24.0f) - 12,
              hy = std::fmod(y + (int(x / 24) % 2) * 12 + 1000.0f, 24.0f) - 12;
        float hd = std::max(std::fabs(hx) * 0.866f + std::fabs(hy) * 0.5f, std::fabs(hy));
        if (hd > 10.5f && hd < 11.5f) col = Lighten(col, 0.12f);
      } else {
        float ring = std::fmod(d * 12, 1.0f);
        if (ring < 0.08f) col = Lighten(col, 0.15f);
      }
      if (hurt) col = Mix(col, FromHex(0xE0203A), 0.35f + 0.25f * Clamp01(d));
      img.at(x, y) = WithAlpha(col, 1);
    }
  if (type == 2) {
    for (int i = 0; i < 14; ++i) {
      float y = rng.Range(10, float(H - 10)), x = rng.Range(-40, float(W));
      Style s = Flat({1, 1, 1});
      s.alpha = 0.35f;
      cv.Draw(Capsule({x, y}, {x + rng.Range(30, 80), y - rng.Range(10, 30)}, rng.Range(0.8f, 2.0f)), s);
    }
  } else if (type == 3) {
    Style ring = Flat(FromHex(0xDFFFE6));
    ring.alpha = 0.45f;
    cv.Draw(Ring(c, W * 0.36f, 2.5f), ring);
    cv.Draw(Ring(c, W * 0.30f, 1.5f), ring);
    for (int i = 0; i < 12; ++i) {
      float a = i * float(M_PI) / 6;
      Vec2 p = c + Vec2{std::cos(a), std::sin(a)} * (W * 0.33f);
      cv.Draw(Box(p, 3, 3, 0, a + float(M_PI) / 4), ring);
    }
  } else if (type == 0) {
    for (int i = 0; i < 16; ++i) {
      Style s = Flat({1, 1, 0.9f});
      s.alpha = rng.Range(0.3f, 0.8f);
      cv.Draw(Star({rng.Range(0, float(W)), rng.Range(0, float(H))}, rng.Range(2.5f, 6), 1.2f, 4), s);
    }
    Style pedestal = Toon(FromHex(0xB08A5A), 2);
    pedestal.alpha = 0.9f;
    cv.Draw(Ellipse({c.x, H * 0.8f}, W * 0.32f, H * 0.06f), pedestal);
  }
  if (rarity >= 4) {
    // Higher cards shine: a light sweep across the background.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        float t = std::fabs((x - y * 0.7f) - W * 0.25f);
        if (t < 18) cv.Add(x, y, {1, 1, 1}, 0.12f * (1 - t / 18));
      }
  }
  if (hurt) {
    // Impact: white streaks bursting from behind the figure.
    for (int i = 0; i < 16; ++i) {
      float a = i * 2 * float(M_PI) / 16 + rng.Range(-0.1f, 0.1f);
      Vec2 dir{std::cos(a), std::sin(a)};
      Style s = Flat({1, 0.95f, 0.9f});
      s.alpha = 0.6f;
      cv.Draw(Polygon({c + dir * (W * 0.22f) + Vec2{-dir.y, dir.x} * 3, c + dir * (W * 0.9f),
                       c + dir * (W * 0.22f) - Vec2{-dir.y, dir.x} * 3}),
              s);
    }
  }
}

void PaintFrame(Canvas& cv, int rarity, float band) {
  Image& img = cv.img;
  const int W = img.w, H = img.h;
  Material m = MaterialFor(rarity);
  Shape outer = Box({W * 0.5f, H * 0.5f}, W * 0.5f, H * 0.5f, 18);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float d = -outer.Distance({x + 0.5f, y + 0.5f});  // depth inside the card
      if (d < 0 || d > band + 1.5f) continue;
      float t = d / band;
      Rgb base = m.base;
      if (m.prismatic) base = Hsv(std::atan2(y - H * 0.5f, x - W * 0.5f) * 57.3f + 200, 0.45f, 1.0f);
      // Bevel: lit outer half, dark inner lip, a bright line between.
      float bevel = std::sin(Clamp01(t) * float(M_PI));
      Rgb col = Mix(m.dark, base, 0.45f + 0.55f * bevel);
      if (t > 0.25f && t < 0.4f) col = Mix(col, m.light, 0.7f);
      if (t > 0.88f) col = Mix(col, m.dark, 0.8f);
      col = Scale(col, 1.12f - 0.24f * y / H);
      float a = Clamp01(band + 1.0f - d);
      cv.Blend(x, y, WithAlpha(col, a));
    }
  if (rarity >= 3) {
    Rgb gem = rarity == 3 ? FromHex(0xFFF2C0) : rarity == 4 ? FromHex(0x4FD8FF) : FromHex(0xFF5AA0);
    const Vec2 corners[4] = {{14, 14}, {W - 14.0f, 14}, {14, H - 14.0f}, {W - 14.0f, H - 14.0f}};
    for (int i = 0; i < 4; ++i) {
      Vec2 p = corners[i];
      if (rarity == 3) {
        Style stud = Toon(m.base, 2);
        stud.gloss = 0.8f;
        cv.Draw(Circle(p, 6), stud);
      } else {
        Rgb g = rarity == 5 ? Hsv(i * 90.0f + 300, 0.7f, 1.0f) : gem;
        Glow(img, p, 16, g, 0.5f);
        Style gs = Toon(g, 2);
        gs.gloss = 0.9f;
        cv.Draw(Box(p, 7, 7, 1.5f, float(M_PI) / 4), gs);
      }
    }
  }
}

// ---- the card ------------------------------------------------------------------------

struct CardLooks {
  TextLook name, badge;
};

// Rarity stars in a row centred on cx.
void PaintStars(Canvas& cv, int rarity, float cx, float cy) {
  float gap = 14;
  for (int i = 0; i < rarity; ++i) {
    Style st = Toon(rarity == 5 ? Hsv(i * 60.0f + 20, 0.55f, 1.0f) : FromHex(0xFFD84A), 2.0f);
    st.line = FromHex(0x3A2008), st.autoLine = false, st.gloss = 0.6f;
    cv.Draw(Star({cx + gap * (i - (rarity - 1) * 0.5f), cy}, 7.5f, 3.3f, 5), st);
  }
}

// The art window of a W x H card: its top-left corner, and its size. Under it the name plate
// and a footer with the stars. The plate and the rarity badge stand in the card's middle rows,
// which no screen covers: small faces keep their top-left corner for their labels and a column
// of them hides the lower ones' bottom rows, and in battle the status panels stand over the
// far card's top and the menus' first boxes over its bottom.
constexpr int kArtLeft = 10, kArtTop = 10, kArtRightMargin = 10;
// The art window's bottom, the name plate's middle row and the stars' row, up from the card's
// bottom edge, as parts of its height (96, 76 and 36 pixels of a 256-pixel card).
constexpr float kArtBottomPart = 0.375f, kPlateRisePart = 0.296875f, kStarsRisePart = 0.140625f;

// The picture inside the art window: background, figures, the spark of a blow. Badges and text
// come on top of it in PaintCardFace.
Image PaintCardArt(const CardRow& row, const std::map<std::string, const CardRow*>& byId, int W, int H,
                   bool hurt) {
  uint64_t seed = HashString(row.id);
  Canvas art(W - kArtRightMargin - kArtLeft, H - int(H * kArtBottomPart) - kArtTop);
  PaintBackground(art, row.type, row.rarity, hurt, seed);
  float fw = float(art.img.w), fh = float(art.img.h);
  std::vector<const CardRow*> members;
  for (const auto& g : row.figure.group) members.push_back(byId.at(g));
  if (members.empty()) {
    PaintFigure(art, row.figure, fw * 0.5f, fh * 0.52f, fh * 0.86f, hurt);
  } else if (members.size() == 2) {
    PaintFigure(art, members[1]->figure, fw * 0.68f, fh * 0.56f, fh * 0.7f, hurt);
    PaintFigure(art, members[0]->figure, fw * 0.32f, fh * 0.56f, fh * 0.7f, hurt);
  } else {
    PaintFigure(art, members[0]->figure, fw * 0.22f, fh * 0.58f, fh * 0.58f, hurt);
    PaintFigure(art, members[2]->figure, fw * 0.78f, fh * 0.58f, fh * 0.58f, hurt);
    PaintFigure(art, members[1]->figure, fw * 0.5f, fh * 0.52f, fh * 0.66f, hurt);
  }
  if (row.figure.aura != "none" && !members.empty()) {
    // A pair or trio in a special form shares one glow.
    Glow(art.img, {fw * 0.5f, fh * 0.5f}, fw * 0.6f, Hsv(row.figure.hue, 0.5f, 1.0f), 0.3f);
  }
  if (hurt) {
    // The blow itself: a jagged spark where it lands, with a smaller one beside it.
    Rng rng(seed ^ 0x5A17ull);
    auto spark = [&](Vec2 c, float r, float turn) {
      std::vector<Vec2> outer, inner;
      for (int i = 0; i < 18; ++i) {
        float ang = turn + i * float(M_PI) / 9;
        float k = i % 2 ? rng.Range(0.38f, 0.5f) : rng.Range(0.8f, 1.1f);
        outer.push_back(c + Vec2{std::cos(ang), std::sin(ang)} * (r * k));
        inner.push_back(c + Vec2{std::cos(ang), std::sin(ang)} * (r * k * 0.55f));
      }
      Glow(art.img, c, r * 1.4f, {1.0f, 0.8f, 0.35f}, 0.45f);
      Style burst = Toon(FromHex(0xFFC83A), 2.0f);
      burst.line = FromHex(0x7A2A08), burst.autoLine = false, burst.shade = 0.15f;
      art.Draw(Polygon(outer), burst);
      art.Draw(Polygon(inner), Flat(FromHex(0xFFFBE8)));
    };
    spark({fw * 0.76f, fh * 0.3f}, fw * 0.13f, rng.Range(0.0f, 0.35f));
    spark({fw * 0.86f, fh * 0.5f}, fw * 0.06f, rng.Range(0.0f, 0.35f));
  }
  return art.img;
}

Image MirroredLeftToRight(const Image& src) {
  Image out(src.w, src.h);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) out.at(x, y) = src.at(src.w - 1 - x, y);
  return out;
}

// The card around its art: the window's inner shadow, the frame, the name plate, the rarity
// badge in the art's bottom-left corner and the rarity stars.
Image PaintCardFace(BakeContext& ctx, const CardRow& row, const Image& artImage, int W, int H,
                    const CardLooks& looks) {
  Canvas card(W, H);
  const float band = 9;
  const int ax0 = kArtLeft, ay0 = kArtTop;
  Canvas art(artImage.w, artImage.h);
  art.img = artImage;
  const float fw = float(art.img.w), fh = float(art.img.h);
  // Inner shadow of the window edge.
  for (int y = 0; y < art.img.h; ++y)
    for (int x = 0; x < art.img.w; ++x) {
      float e = std::min({float(x), float(y), fw - 1 - x, fh - 1 - y});
      if (e < 6) {
        Rgba& p = art.img.at(x, y);
        float k = 0.55f + 0.45f * e / 6;
        p.r *= k, p.g *= k, p.b *= k;
      }
    }
  // Card body: dark plate behind everything.
  Style plate = Flat(FromHex(0x1B1424));
  card.Draw(Box({W * 0.5f, H * 0.5f}, W * 0.5f - 0.5f, H * 0.5f - 0.5f, 18), plate);
  card.Paste(art.img, ax0, ay0);
  // Name plate.
  Material m = MaterialFor(row.rarity);
  Style np = Toon(Mix(FromHex(0x2A2236), m.base, 0.18f), 2);
  np.line = m.dark, np.autoLine = false, np.shade = 0.2f;
  card.Draw(Box({W * 0.5f, H - H * kPlateRisePart}, W * 0.5f - 16, 14, 6), np);
  std::string name = row.name.empty() ? row.id : row.name;
  Image text = RenderTextFitting(ctx, looks.name, name, W - 44, 10);
  card.Paste(text, (W - text.w) / 2, int(H - H * kPlateRisePart - text.h / 2.0f));
  PaintFrame(card, row.rarity, band);
  PaintStars(card, row.rarity, W * 0.5f, H - H * kStarsRisePart);
  // Rarity badge in the bottom-left corner of the art.
  static const char* words[] = {"C", "UC", "R", "SR", "UR"};
  Image badge = RenderText(ctx, looks.badge, words[row.rarity - 1]);
  // Dark like the name plate, edged in the rarity's colour: its letters stand out on any art.
  Style bs = Toon(Mix(FromHex(0x2A2236), m.base, 0.3f), 2);
  bs.line = m.light, bs.autoLine = false, bs.gloss = 0.3f;
  float bw = std::max(32.0f, badge.w * 0.5f + 10);
  const float badgeY = ay0 + fh - 18.0f;
  card.Draw(Box({ax0 + 6 + bw * 0.5f, badgeY}, bw * 0.5f, 13, 5), bs);
  card.Paste(badge, int(ax0 + 6 + bw * 0.5f - badge.w / 2.0f), int(badgeY - badge.h / 2.0f));
  // Outside the rounded corners is transparent.
  MaskWith(card.img, Box({W * 0.5f, H * 0.5f}, W * 0.5f, H * 0.5f, 18));
  return card.img;
}

void GenerateCardPictures(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  const std::string picture = r.Get("picture"), hurtPicture = r.Get("hurt_picture");
  // The battle draws side 0's card mirrored, so that the two figures face each other. Its face
  // for that is the mirror image of a card whose art alone is mirrored: drawn mirrored, the
  // figure turns round while the name, badge and stars read and stand as on any other card.
  const std::string mirroredPicture = r.GetOr("mirrored_picture", ""),
                    mirroredHurtPicture = r.GetOr("mirrored_hurt_picture", "");
  if (mirroredPicture.empty() != mirroredHurtPicture.empty())
    throw BakeError("mirrored_picture and mirrored_hurt_picture come together");
  CardLooks looks;
  looks.name.font = r.Get("name_font");
  looks.name.package = r.GetOr("font_package", "");
  looks.name.size = r.GetIntOr("name_size", 20);
  looks.name.top = FromHex(0xFFFFFF), looks.name.bottom = FromHex(0xFFE7A8);
  looks.name.edge = FromHex(0x140C18), looks.name.edgeWidth = 2.2f;
  looks.badge = looks.name;
  looks.badge.size = 19, looks.badge.edgeWidth = 2.0f,
  looks.badge.top = looks.badge.bottom = FromHex(0xFFFFFF);
  std::map<std::string, TableRow> table;
  if (r.Has("names_from")) {
    if (r.Get("names_from") != "data")
      throw BakeError("names_from names the card table of \"data\", the only one");
    table = ReadCardTable();
  }

  std::vector<CardRow> rows;
  std::map<std::string, size_t> index;
  std::map<std::string, FigureSpec> extras;   // "@NAME" rows: figures that only stand in groups
  std::map<std::string, FigureSpec> figures;  // every row so far, for like= and group=
  for (const auto& rr : r.rows) {
    const std::string where = "row at line " + std::to_string(rr.line);
    try {
      if (!rr.fields.empty() && index.count(rr.fields[0])) throw BakeError(rr.fields[0] + " is listed twice");
      if (!rr.fields.empty() && rr.fields[0].starts_with("@")) {
        CardRow row;
        row.id = rr.fields[0];
        row.figure = FigureOfCardRow(rr.fields, figures);
        index[row.id] = rows.size();
        rows.push_back(row);
        figures[row.id] = row.figure;
        extras[row.id] = row.figure;
        continue;
      }
      if (rr.fields.size() < 3) throw BakeError("expected ID type rarity figure...");
      CardRow row;
      row.id = rr.fields[0];
      row.type = TypeFromWord(rr.fields[1]);
      row.rarity = RarityFromWord(rr.fields[2]);
      if (row.type < 0) throw BakeError("type \"" + rr.fields[1] + "\" is power, speed, technique or none");
      if (row.rarity < 0) throw BakeError("rarity \"" + rr.fields[2] + "\" is C, UC, R, SR or UR");
      row.figure = FigureOfCardRow(rr.fields, figures);
      figures[row.id] = row.figure;
      // The game's table, where it has the card, decides the name, type and rarity.
      auto t = table.find(row.id);
      if (t != table.end()) {
        row.name = t->second.name;
        if (TypeFromWord(t->second.type) >= 0) row.type = TypeFromWord(t->second.type);
        if (RarityFromWord(t->second.rarity) >= 0) row.rarity = RarityFromWord(t->second.rarity);
      }
      index[row.id] = rows.size();
      rows.push_back(row);
    } catch (const BakeError& e) {
      throw BakeError(where + ": " + e.what());
    }
  }
  std::map<std::string, const CardRow*> byId;
  for (const auto& row : rows) byId[row.id] = &row;
  std::vector<const CardRow*> cards;
  for (const auto& row : rows)
    if (!extras.count(row.id)) cards.push_back(&row);

  // Every picture is independent: paint them on all cores, emit in row order.
  std::vector<BakeContext> parts(cards.size() * 2);
  ParallelFor(parts.size(), [&](size_t i) {
    const CardRow& row = *cards[i / 2];
    bool hurt = i % 2;
    const Image art = PaintCardArt(row, byId, W, H, hurt);
    parts[i].Emit(ExpandPattern(hurt ? hurtPicture : picture, row.id),
                  EncodeBmp24(PaintCardFace(parts[i], row, art, W, H, looks)));
    if (mirroredPicture.empty()) return;
    const Image face = PaintCardFace(parts[i], row, MirroredLeftToRight(art), W, H, looks);
    parts[i].Emit(ExpandPattern(hurt ? mirroredHurtPicture : mirroredPicture, row.id),
                  EncodeBmp24(MirroredLeftToRight(face)));
  });
  for (auto& p : parts) ctx.Merge(std::move(p));
}

}  // namespace

void RegisterCardGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"card_pictures", GenerateCardPictures});
}
