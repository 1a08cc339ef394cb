// Fonts and text on SDL2_ttf. Glyphs are hinted and rendered for one-bit output, so the M+
// faces keep the sharp pixel look of the game's pixel fonts at every size. Each string is
// rendered once into an image and drawn through DrawImage (blend and brightness apply); the
// images are kept in a bounded LRU cache, so unchanged text renders no glyph when redrawn.
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/kit/kit_internal.h"
#include "platform/os/os.h"

namespace {

constexpr const wchar_t* kDefaultFace = L"PixelMplus12 Regular";
constexpr int kDefaultSize = 16;
constexpr int kMaxFontSize = 256;
constexpr size_t kCacheMaxEntries = 2048;
// Every plane of every cached image counts: its picture and its straight copy, borders included.
constexpr size_t kCacheMaxBytes = 16u << 20;

// One opened font file at one size, shared by every font handle that uses it.
struct Face {
  TTF_Font* ttf = nullptr;
  std::shared_ptr<std::vector<uint8_t>> bytes;  // TTF reads the file from here while open
  ~Face() {
    if (ttf) TTF_CloseFont(ttf);
  }
};

struct Font {
  std::shared_ptr<Face> primary;
  // Glyphs the primary face lacks. The fallback file is large, so it is opened the first time
  // a text needs a glyph the primary face lacks, not when the font is made; null until then,
  // and for good when the file cannot be opened.
  std::shared_ptr<Face> fallback;
  bool fallbackTried = false;
  int size = 0;
  int edge = 0;    // outline width in pixels
  int height = 0;  // of a line without the outline
  int ascent = 0;
};

// A run of characters drawn with one face.
struct Run {
  TTF_Font* ttf;
  std::string utf8;
  int x;
  int width;
  int glyphs;
};

struct CacheKey {
  int font;
  unsigned colour;
  unsigned edgeColour;
  std::wstring text;
  bool operator==(const CacheKey& o) const {
    return font == o.font && colour == o.colour && edgeColour == o.edgeColour && text == o.text;
  }
};

struct CacheKeyHash {
  size_t operator()(const CacheKey& k) const {
    size_t h = std::hash<std::wstring>()(k.text);
    h ^= (static_cast<size_t>(k.font) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
    h ^= (static_cast<size_t>(k.colour) << 32 | k.edgeColour) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
  }
};

struct CacheEntry {
  CacheKey key;
  int image;  // -1: the text has no visible pixel
  size_t bytes;
};

struct TextState {
  bool ttfStarted = false;
  std::map<int, Font> fonts;
  std::map<std::pair<std::string, int>, std::weak_ptr<Face>> faces;
  std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files;
  std::list<CacheEntry> lru;  // most recent first
  std::unordered_map<CacheKey, std::list<CacheEntry>::iterator, CacheKeyHash> cache;
  size_t cachedBytes = 0;
  int glyphRenders = 0;
  int defaultFont = -1;
  bool warnedFallback = false;
};

TextState& Text() {
  static TextState state;
  return state;
}

bool StartTtf() {
  TextState& t = Text();
  if (t.ttfStarted) return true;
  if (TTF_Init() != 0) {
    OsLog("kit: fonts unavailable: %s", TTF_GetError());
    return false;
  }
  t.ttfStarted = true;
  return true;
}

std::shared_ptr<Face> OpenFace(const std::string& file, int size) {
  TextState& t = Text();
  const auto key = std::make_pair(file, size);
  if (auto it = t.faces.find(key); it != t.faces.end()) {
    if (auto face = it->second.lock()) return face;
  }
  auto& bytes = t.files[file];
  if (!bytes) {
    auto loaded = std::make_shared<std::vector<uint8_t>>();
    if (!ReadDataFile(Utf8ToWide(file).c_str(), *loaded) || loaded->empty()) {
      t.files.erase(file);
      return nullptr;
    }
    bytes = loaded;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  TTF_Font* ttf = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
  if (!ttf) {
    OsLog("kit: font %s cannot be opened: %s", file.c_str(), TTF_GetError());
    return nullptr;
  }
  // One-bit hinting and rendering: crisp stems at 10 to 24 pixels.
  TTF_SetFontHinting(ttf, TTF_HINTING_MONO);
  auto face = std::make_shared<Face>();
  face->ttf = ttf;
  face->bytes = bytes;
  t.faces[key] = face;
  return face;
}

Font* FindFont(int handle) {
  auto it = Text().fonts.find(handle);
  return it == Text().fonts.end() ? nullptr : &it->second;
}

// The face that draws c: the primary one unless it lacks the glyph and the fallback has it.
TTF_Font* FaceFor(Font& font, char32_t c) {
  TTF_Font* primary = font.primary->ttf;
  if (TTF_GlyphIsProvided32(primary, c)) return primary;
  if (!font.fallbackTried) {
    font.fallbackTried = true;
    font.fallback = OpenFace(OsFallbackFontFile(), font.size);
  }
  if (font.fallback && TTF_GlyphIsProvided32(font.fallback->ttf, c)) return font.fallback->ttf;
  return primary;
}

void AppendUtf8(std::string& out, char32_t c) {
  out += WideToUtf8(std::wstring(1, static_cast<wchar_t>(c)));
}

// The characters of a text split into runs by the face that has their glyphs. Surrogate pairs
// (typed characters arrive as UTF-16 units) are joined; control characters draw nothing.
std::vector<Run> LayOut(Font& font, const wchar_t* text, size_t length) {
  std::vector<Run> runs;
  std::u32string chars;
  for (size_t i = 0; i < length; ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      c = 0xFFFD;
    }
    if (c < 0x20 || c == 0x7F) continue;
    chars += c;
  }
  for (char32_t c : chars) {
    TTF_Font* ttf = FaceFor(font, c);
    if (runs.empty() || runs.back().ttf != ttf) runs.push_back(Run{ttf, "", 0, 0, 0});
    AppendUtf8(runs.back().utf8, c);
    ++runs.back().glyphs;
  }
  int x = 0;
  for (Run& run : runs) {
    int w = 0, h = 0;
    TTF_SizeUTF8(run.ttf, run.utf8.c_str(), &w, &h);
    run.x = x;
    run.width = w;
    x += w;
  }
  return runs;
}

int LaidOutWidth(const std::vector<Run>& runs) {
  return runs.empty() ? 0 : runs.back().x + runs.back().width;
}

// The text as an image: ink in the colour, a one-pixel outline in the edge colour for edged
// fonts. -1 when nothing would be visible.
int RenderText(Font& font, const std::wstring& text, unsigned colour, unsigned edgeColour, size_t* bytes) {
  *bytes = 0;
  std::vector<Run> runs = LayOut(font, text.data(), text.size());
  const int inkW = LaidOutWidth(runs), inkH = font.height;
  if (inkW <= 0 || inkH <= 0) return -1;
  std::vector<uint8_t> ink(static_cast<size_t>(inkW) * inkH, 0);
  bool any = false;
  for (const Run& run : runs) {
    SDL_Surface* glyphs = TTF_RenderUTF8_Solid(run.ttf, run.utf8.c_str(), SDL_Color{255, 255, 255, 255});
    Text().glyphRenders += run.glyphs;
    if (!glyphs) continue;
    // Runs of the fallback face stand on the primary face's baseline.
    const int dy = font.ascent - TTF_FontAscent(run.ttf);
    if (SDL_LockSurface(glyphs) == 0) {
      const auto* src = static_cast<const uint8_t*>(glyphs->pixels);
      for (int y = 0; y < glyphs->h; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= inkH) continue;
        for (int x = 0; x < std::min(glyphs->w, run.width); ++x) {
          const int tx = run.x + x;
          if (tx >= inkW || src[static_cast<size_t>(y) * glyphs->pitch + x] == 0) continue;
          ink[static_cast<size_t>(ty) * inkW + tx] = 1;
          any = true;
        }
      }
      SDL_UnlockSurface(glyphs);
    }
    SDL_FreeSurface(glyphs);
  }
  if (!any) return -1;

  const int e = font.edge, w = inkW + 2 * e, h = inkH + 2 * e;
  const uint32_t fill = 0xFF000000u | (colour & 0xFFFFFFu), outline = 0xFF000000u | (edgeColour & 0xFFFFFFu);
  std::vector<uint32_t> argb(static_cast<size_t>(w) * h, 0);
  auto inkAt = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < inkW && y < inkH && ink[static_cast<size_t>(y) * inkW + x];
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& out = argb[static_cast<size_t>(y) * w + x];
      if (inkAt(x - e, y - e)) {
        out = fill;
        continue;
      }
      for (int dy = -e; dy <= e && !out; ++dy) {
        for (int dx = -e; dx <= e && !out; ++dx) {
          if (inkAt(x - e + dx, y - e + dy)) out = outline;
        }
      }
    }
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return -1;
  const int image = KitImageFromSurface(surface, false);
  SDL_FreeSurface(surface);
  // Two planes of (w + 2) x (h + 2) words, whether or not the straight one is made yet.
  *bytes = 2 * static_cast<size_t>(w + 2) * static_cast<size_t>(h + 2) * sizeof(uint32_t);
  return image;
}

void DropCacheEntry(std::list<CacheEntry>::iterator it, bool freeImage) {
  TextState& t = Text();
  if (freeImage && it->image != -1) FreeGraphic(it->image);
  t.cachedBytes -= it->bytes;
  t.cache.erase(it->key);
  t.lru.erase(it);
}

void DropCache(bool freeImages) {
  TextState& t = Text();
  while (!t.lru.empty()) DropCacheEntry(t.lru.begin(), freeImages);
}

// The cached image of a text, rendering it on a miss; -1 when there is nothing to draw.
int CachedText(int handle, Font& font, const wchar_t* text, unsigned colour, unsigned edgeColour) {
  TextState& t = Text();
  CacheKey key{handle, colour & 0xFFFFFFu, font.edge ? edgeColour & 0xFFFFFFu : 0u, text};
  if (auto it = t.cache.find(key); it != t.cache.end()) {
    t.lru.splice(t.lru.begin(), t.lru, it->second);
    return it->second->image;
  }
  size_t bytes = 0;
  const int image = RenderText(font, key.text, key.colour, key.edgeColour, &bytes);
  t.lru.push_front(CacheEntry{key, image, bytes});
  t.cache[key] = t.lru.begin();
  t.cachedBytes += bytes;
  // The entry just made stays even when it alone is over the budget: it is being drawn.
  while (t.lru.size() > 1 && (t.lru.size() > kCacheMaxEntries || t.cachedBytes > kCacheMaxBytes)) {
    DropCacheEntry(std::prev(t.lru.end()), true);
  }
  return image;
}

int DefaultFont() {
  TextState& t = Text();
  if (t.defaultFont == -1 || !FindFont(t.defaultFont)) t.defaultFont = MakeFont(kDefaultFace, kDefaultSize);
  return t.defaultFont;
}

}  // namespace

// ---- kit internals -----------------------------------------------------------------------

void KitTextInit() {
  StartTtf();
}

void KitTextShutdown() {
  TextState& t = Text();
  DropCache(true);
  t.fonts.clear();
  t.faces.clear();
  t.files.clear();
  t.defaultFont = -1;
  if (t.ttfStarted) TTF_Quit();
  t.ttfStarted = false;
}

bool KitReleaseFont(int handle) {
  TextState& t = Text();
  if (!t.fonts.count(handle)) return false;
  for (auto it = t.lru.begin(); it != t.lru.end();) {
    auto next = std::next(it);
    if (it->key.font == handle) DropCacheEntry(it, true);
    it = next;
  }
  t.fonts.erase(handle);
  if (handle == t.defaultFont) t.defaultFont = -1;
  return true;
}

void KitOnAllGraphicsDeleted() {
  DropCache(false);
}

// ---- kit.h -------------------------------------------------------------------------------

int MakeFont(const wchar_t* face, int size, int /*thickness*/, int fontType) {
  // Thickness is not applied: each face is drawn at the weight it was made in.
  if (!StartTtf()) return -1;
  TextState& t = Text();
  if (size <= 0) size = kDefaultSize;
  size = std::min(size, kMaxFontSize);
  std::string file = face ? OsFontFileForFace(face, size) : "";
  if (file.empty()) {
    if (!t.warnedFallback) OsLog("kit: unknown font face, using the default face");
    t.warnedFallback = true;
    file = OsFontFileForFace(kDefaultFace, size);
  }
  Font font;
  font.primary = OpenFace(file, size);
  if (!font.primary) return -1;
  font.size = size;
  font.edge = fontType == 1 ? 1 : 0;
  font.height = TTF_FontHeight(font.primary->ttf);
  font.ascent = TTF_FontAscent(font.primary->ttf);
  const int handle = KitNewHandle();
  t.fonts[handle] = std::move(font);
  return handle;
}

int DrawTextWithFont(int x, int y, const wchar_t* text, unsigned colour, int font, unsigned edgeColour) {
  Font* f = FindFont(font);
  if (!f || !text) return -1;
  const int image = CachedText(font, *f, text, colour, edgeColour);
  if (image == -1) return 0;
  if (g_KitRecordingDraws) KitRecordingText(text);
  return DrawImage(x, y, image, 1);
}

int MeasureStringWidth(const wchar_t* text, int length, int font) {
  Font* f = FindFont(font);
  if (!f || !text) return -1;
  size_t n = 0;
  while (text[n] && (length < 0 || n < static_cast<size_t>(length))) ++n;
  const int width = LaidOutWidth(LayOut(*f, text, n));
  return width > 0 ? width + 2 * f->edge : 0;
}

int GetFontLineHeight(int font) {
  Font* f = FindFont(font);
  return f ? f->height + 2 * f->edge : -1;
}

int DrawTextFormatted(int x, int y, unsigned colour, const char* format, ...) {
  if (!format) return -1;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const int font = DefaultFont();
  if (font == -1) return -1;
  return DrawTextWithFont(x, y, Utf8ToWide(buffer).c_str(), colour, font);
}

int GetKitGlyphRenderCount() {
  return Text().glyphRenders;
}

size_t KitTextCacheBytes() {
  return Text().cachedBytes;
}
size_t KitTextCacheBudget() {
  return kCacheMaxBytes;
}
