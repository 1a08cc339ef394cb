/*
 * Turns UTF-8 text into images through FreeType. A string is first rasterised into a single
 * coverage mask with a face cached per thread, and the mask is then painted in layers: shadow,
 * outline, gradient fill. Measuring runs the same rasteriser and keeps only the advance, so
 * measured and drawn widths agree. Whichever way a font is obtained, it ends up in the context's
 * inputs.
 */
#include "bake_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>

namespace {

// FreeType objects are not shared between threads: every worker keeps its own.
struct FontCache {
  FT_Library lib = nullptr;
  struct Entry {
    // FreeType reads a memory face from this buffer without copying it, so the bytes must live as
    // long as the face.
    std::unique_ptr<Bytes> bytes;
    FT_Face face;
    uint64_t hash;
  };
  std::map<std::string, Entry> faces;
  FontCache() { FT_Init_FreeType(&lib); }
  ~FontCache() {
    // Faces go before the library, and the map with the font bytes is destroyed only after this
    // body has run.
    for (auto& f : faces) FT_Done_Face(f.second.face);
    FT_Done_FreeType(lib);
  }
};

// The cache keeps ownership of the returned face. Looks with the same font path share one face, so
// its pixel size holds only until the next call on this thread.
FT_Face FaceFor(BakeContext& ctx, const TextLook& look) {
  thread_local FontCache cache;
  auto it = cache.faces.find(look.font);
  if (it == cache.faces.end()) {
    auto owned = std::make_unique<Bytes>(ctx.ReadInput(look.font, look.package));
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(cache.lib, owned->data(), FT_Long(owned->size()), 0, &face))
      throw BakeError("cannot read the font " + look.font);
    uint64_t hash = HashBytes(owned->data(), owned->size());
    it = cache.faces.emplace(look.font, FontCache::Entry{std::move(owned), face, hash}).first;
  } else if (!ctx.HasInput(look.font)) {
    // A cache hit skips ReadInput, which normally does the recording; the thread may have loaded
    // the font for another context.
    ctx.inputs.emplace_back(look.font, it->second.hash);  // recorded for the stamp
  }
  FT_Set_Pixel_Sizes(it->second.face, 0, FT_UInt(look.size));
  return it->second.face;
}

// Row-major glyph coverage from 0 to 1; the advance leaves out the padding that w includes.
struct Mask {
  int w = 0, h = 0, baseline = 0, advance = 0;
  std::vector<float> a;
};

Mask Rasterise(BakeContext& ctx, const TextLook& look, const std::string& utf8) {
  FT_Face face = FaceFor(ctx, look);
  std::u32string text;
  size_t bad;
  if (!DecodeUtf8(utf8, text, &bad)) throw BakeError("text \"" + utf8 + "\" is not UTF-8");
  // FreeType metrics are in 1/64 pixel and the descender is normally negative: -256 becomes a
  // descent of 4 rows.
  int ascent = int(face->size->metrics.ascender >> 6), descent = int(-(face->size->metrics.descender >> 6));
  // Room for outline and shadow on every side: an edge of 1.5 and a shadow of 2 give ceil(3.5) + 1
  // = 5.
  int pad = int(std::ceil(look.edgeWidth + look.shadow)) + 1;
  // First pass: total advance.
  int pen = 0;
  for (char32_t c : text) {
    // A character that fails to load is skipped here and in the drawing pass, adding no width.
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT)) continue;
    pen += int(face->glyph->advance.x >> 6);
  }
  Mask m;
  m.advance = pen;
  m.w = pen + 2 * pad + 2;
  m.h = ascent + descent + 2 * pad;
  m.baseline = pad + ascent;
  m.a.assign(size_t(m.w) * m.h, 0);
  pen = pad;
  for (char32_t c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x) {
        int tx = pen + g->bitmap_left + int(x), ty = m.baseline - g->bitmap_top + int(y);
        if (tx < 0 || ty < 0 || tx >= m.w || ty >= m.h) continue;
        float v = bm.buffer[y * bm.pitch + x] / 255.0f;
        float& d = m.a[size_t(ty) * m.w + tx];
        // Keeps the stronger coverage where neighbouring glyph boxes overlap, so an empty corner
        // cannot erase the previous letter.
        d = std::max(d, v);
      }
    pen += int(g->advance.x >> 6);
  }
  return m;
}

}  // namespace

int MeasureText(BakeContext& ctx, const TextLook& look, const std::string& utf8) {
  return Rasterise(ctx, look, utf8).advance;
}

Image RenderText(BakeContext& ctx, const TextLook& look, const std::string& utf8, int* baseline) {
  Mask m = Rasterise(ctx, look, utf8);
  Image out(m.w, m.h);
  auto at = [&](int x, int y) {
    return (x < 0 || y < 0 || x >= m.w || y >= m.h) ? 0.0f : m.a[size_t(y) * m.w + x];
  };
  Canvas cv(m.w, m.h);
  // Edge: the glyph coverage grown by a disc of the edge radius.
  if (look.edgeWidth > 0 || look.shadow > 0) {
    int r = int(std::ceil(look.edgeWidth));
    std::vector<float> edge(m.a.size(), 0);
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) {
        float best = 0;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            float dist = std::sqrt(float(dx * dx + dy * dy));
            // The disc has a soft rim: with an edge of 2, a neighbour at (1,1) counts fully, one
            // at (2,0) by 0.5 and one at (2,1) by about 0.26.
            float w = std::clamp(look.edgeWidth + 0.5f - dist, 0.0f, 1.0f);
            if (w > 0) best = std::max(best, at(x + dx, y + dy) * w);
          }
        edge[size_t(y) * m.w + x] = best;
      }
    if (look.shadow > 0) {
      int s = int(std::lround(look.shadow));
      for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
          // The shadow is the grown outline shape moved by s, painted first so that edge and fill
          // cover it.
          int sx = x - s, sy = y - s;
          float v = (sx < 0 || sy < 0) ? 0 : edge[size_t(sy) * m.w + sx];
          cv.Blend(x, y, WithAlpha({0, 0, 0}, v * 0.55f));
        }
    }
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) cv.Blend(x, y, WithAlpha(look.edge, edge[size_t(y) * m.w + x]));
  }
  // The gradient spans three quarters of the size above the baseline. At size 16 it starts 12 rows
  // up and is halfway at 6; rows outside keep the end colours.
  int top = m.baseline - look.size * 3 / 4, bottom = m.baseline;
  for (int y = 0; y < m.h; ++y) {
    float t = std::clamp(float(y - top) / std::max(1, bottom - top), 0.0f, 1.0f);
    Rgb c = Mix(look.top, look.bottom, t);
    for (int x = 0; x < m.w; ++x) cv.Blend(x, y, WithAlpha(c, at(x, y)));
  }
  out = cv.img;
  if (baseline) *baseline = m.baseline;
  return out;
}

// Shrinks its own copy of the look one pixel at a time. At minSize it stops even if the text is
// still wider than maxWidth.
Image RenderTextFitting(BakeContext& ctx, TextLook look, const std::string& utf8, int maxWidth, int minSize) {
  while (look.size > minSize && MeasureText(ctx, look, utf8) > maxWidth) --look.size;
  return RenderText(ctx, look, utf8);
}
