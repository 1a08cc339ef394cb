/*
 * Builds PNG contact sheets from BMP images of the data tree. Both public functions sort a copy of
 * the path list, size a sheet of square cells, and then read, fit and paint the images one at a
 * time, so only one source image is held beside the sheet. They share the cell painter, which
 * scales an image, centres it and composites it over a checker board. A cell is always the inner
 * size plus 8 pixels, and the painter relies on the callers using that same step. An unreadable
 * image or a failed PNG write ends the run with BakeError.
 */
#include "bake_contact.h"

#include <algorithm>

#include "bake_image.h"
#include "bake_util.h"

namespace {

// Box-filtered down or nearest-neighbour up, to fit kInner, keeping the aspect ratio.
Image FitToCell(const Image& src, int kInner) {
  double s = std::min(double(kInner) / src.w, double(kInner) / src.h);
  // Enlarging uses whole factors up to 4 so every source pixel stays an equal square: a 48x32
  // image in a 128 cell could grow 2.67 times but is drawn at 2, as 96x64.
  if (s > 1) s = std::min(4.0, double(int(s)));  // small icons: whole-number zoom
  int w = std::max(1, int(src.w * s)), h = std::max(1, int(src.h * s));
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each output pixel covers a source range of at least one pixel. At s = 0.5, x = 3 averages
      // columns 6 and 7; at s = 2, x = 2 and x = 3 both read column 1.
      int x0 = int(x / s), x1 = std::max(x0 + 1, int((x + 1) / s));
      int y0 = int(y / s), y1 = std::max(y0 + 1, int((y + 1) / s));
      x1 = std::min(x1, src.w), y1 = std::min(y1, src.h);
      Rgba acc;
      int n = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          const Rgba& p = src.at(xx, yy);
          // Colours are summed weighted by alpha, so the hidden colour of transparent pixels does
          // not bleed into the edges.
          acc.r += p.r * p.a, acc.g += p.g * p.a, acc.b += p.b * p.a, acc.a += p.a;
          ++n;
        }
      // Undoes the weighting; a fully transparent block is skipped because it would divide by
      // zero.
      if (acc.a > 0) acc.r /= acc.a, acc.g /= acc.a, acc.b /= acc.a;
      acc.a = n ? acc.a / n : 0;
      out.at(x, y) = acc;
    }
  return out;
}

// A panel laid out from the frame sheet the way the game's framed windows are (the dark box
// inset by 8, tiles around it), so the sheet shows the border as players see it.
Image PanelPreview(const Image& sheet, int w, int h) {
  Image out(w + 16, h + 16, {0.30f, 0.38f, 0.55f, 1});
  auto put = [&](int dx, int dy, int sx, int sy) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const Rgba& p = sheet.at(sx + x, sy + y);
        if (p.a > 0.5f) out.at(8 + dx + x, 8 + dy + y) = p;
      }
  };
  // The box is darkened before the tiles are drawn, so they keep their full brightness on top of
  // it.
  for (int y = 8; y < h - 8; ++y)
    for (int x = 8; x < w - 8; ++x) {
      Rgba& d = out.at(8 + x, 8 + y);
      d.r *= 0.25f, d.g *= 0.25f, d.b *= 0.25f;
    }
  // Only whole 16-pixel tiles are laid, so w and h should be multiples of 16: 112x64 gives 7 by 4
  // tiles.
  int cols = w / 16, rows = h / 16;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      int x = 16 * c, y = 16 * r;
      // Corners are tested first because a corner cell also meets the edge conditions below.
      if (r == 0 && c == 0)
        put(x, y, 0, 0);
      else if (r == rows - 1 && c == cols - 1)
        put(x, y, 16, 16);
      else if (r == rows - 1 && c == 0)
        put(x, y, 0, 16);
      else if (r == 0 && c == cols - 1)
        put(x, y, 16, 0);
      else if (r == 0 || r == rows - 1)
        put(x, y, 32, 0);
      else if (c == 0 || c == cols - 1)
        put(x, y, 32, 16);
    }
  return out;
}

// One image fitted into a cell of the sheet at (cx, cy), transparent pixels as a checker board.
void PutInCell(Image& sheet, const Image& img, int kInner, int left, int top) {
  Image fit = FitToCell(img, kInner);
  // The cell is kInner + 8 wide, which leaves at least 4 pixels on each side: a 96-pixel image in
  // a 128 cell starts (136 - 96) / 2 = 20 pixels in.
  int cx = left + (kInner + 8 - fit.w) / 2, cy = top + (kInner + 8 - fit.h) / 2;
  for (int y = 0; y < fit.h; ++y)
    for (int x = 0; x < fit.w; ++x) {
      const Rgba& p = fit.at(x, y);
      float check = (((x / 6) + (y / 6)) & 1) ? 0.32f : 0.24f;
      Rgba& d = sheet.at(cx + x, cy + y);
      d.r = p.r * p.a + check * (1 - p.a);
      d.g = p.g * p.a + check * (1 - p.a);
      d.b = p.b * p.a + check * (1 - p.a);
    }
}

Image ReadTreeImage(const std::string& treeDir, const std::string& rel) {
  Bytes bytes;
  Image img;
  if (!ReadWholeFile(treeDir + "/" + rel, bytes) || !DecodeBmp24(bytes, img))
    throw BakeError("cannot read the image " + rel);
  return img;
}

}  // namespace

void WriteContactSheet(const std::string& treeDir, const std::vector<std::string>& images,
                       const std::string& pngPath, int kInner, int kColumns) {
  const int kCell = kInner + 8;
  // System images first, then the cards, each group in path order.
  std::vector<std::string> order = images;
  std::stable_sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
    // When just one of the two paths holds the marker, returning cb puts the path without it
    // first.
    bool ca = a.find("キャラクター") != std::string::npos, cb = b.find("キャラクター") != std::string::npos;
    return ca != cb ? cb : a < b;
  });
  // Rounds up, so 17 images in 16 columns take 2 rows; an empty list still gets one row of
  // background.
  int rows = std::max(1, int((order.size() + kColumns - 1) / kColumns));
  Image sheet(kColumns * kCell, rows * kCell, {0.13f, 0.13f, 0.15f, 1});
  for (size_t i = 0; i < order.size(); ++i) {
    Image img = ReadTreeImage(treeDir, order[i]);
    // The preview comes out as 128x80 with its margin, so it fills the default cell's width
    // unscaled.
    if (order[i].ends_with("frame.bmp") && img.w == 48 && img.h == 32) img = PanelPreview(img, 112, 64);
    PutInCell(sheet, img, kInner, int(i % kColumns) * kCell, int(i / kColumns) * kCell);
  }
  if (!WritePng(pngPath, sheet)) throw BakeError("cannot write " + pngPath);
}

void WriteContactRows(const std::string& treeDir, const std::vector<std::string>& images,
                      const std::string& pngPath, int kInner) {
  const int kCell = kInner + 8;
  std::vector<std::string> order = images;
  // Frames follow text order, so numbers need equal digit counts: "x10.bmp" sorts before "x2.bmp".
  std::sort(order.begin(), order.end());
  std::vector<std::vector<std::string>> rows;
  std::string lastStem;
  for (const auto& rel : order) {
    std::string stem = rel.substr(0, rel.size() - 4);  // without ".bmp"
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
    // Compares only with the previous path, relying on the sort. The empty test is needed because
    // a first name made only of digits has an empty stem, equal to the initial lastStem.
    if (rows.empty() || stem != lastStem) rows.emplace_back();
    rows.back().push_back(rel);
    lastStem = stem;
  }
  size_t columns = 1;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  Image sheet(int(columns) * kCell, std::max<int>(1, int(rows.size())) * kCell, {0.13f, 0.13f, 0.15f, 1});
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      PutInCell(sheet, ReadTreeImage(treeDir, rows[r][c]), kInner, int(c) * kCell, int(r) * kCell);
  if (!WritePng(pngPath, sheet)) throw BakeError("cannot write " + pngPath);
}
