// Images: the handle table, loading BMP and PNG files of the data tree, screens (draw targets)
// and the back buffer, and reading, saving and capturing their pixels.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "platform/kit/kit_asset_limits.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_state.h"
#include "platform/os/os.h"

namespace {

// Keeps pictures in a table under integer handles, with the back buffer held apart from it, and
// turns files, surfaces and raw pixels into pictures and back into files. Both the PNG and the BMP
// route end in KitImageFromPixels, which takes straight ARGB words, stores them premultiplied,
// adds a straight plane where one is needed, and files the result under a new handle. Saving an
// image goes the other way: ReadArea flushes recorded draws and yields straight words, which
// EncodePng or EncodeBmp packs. Draws are recorded and run later, so the order of flushing,
// reading and erasing matters throughout. Functions that return a handle report failure as -1.
constexpr int kMaxImageSide = 16384;

// Shared so that recorded draws keep the images they draw from until they have run.
std::map<int, std::shared_ptr<KitImage>>& Images() {
  static std::map<int, std::shared_ptr<KitImage>> images;
  return images;
}

// Lives outside the table, so clearing Images() leaves it in place and KitLiveImageCount does not
// count it. Null until KitMakeBackBuffer has run.
std::shared_ptr<KitImage>& BackBuffer() {
  static std::shared_ptr<KitImage> back;
  return back;
}

// The limit also keeps the size arithmetic in range: 16384 x 16384 at 3 bytes a pixel is
// 805,306,368 bytes, which still fits the 32-bit sizes of EncodeBmp.
bool AcceptableSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

int AddImage(std::shared_ptr<KitImage> image) {
  const int handle = KitNewHandle();
  Images()[handle] = std::move(image);
  return handle;
}

// The length is tested first, so a file shorter than the signature is never compared past its end.
bool LooksLikePng(const std::vector<uint8_t>& bytes) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

int LoadPng(const std::vector<uint8_t>& bytes) {
  png_image image;
  // libpng's simplified API requires a zeroed struct with its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return -1;
  // A width or height too large for an int turns negative in the cast and is refused here, before
  // the pixel vector is sized from it.
  if (!AcceptableSize(static_cast<int>(image.width), static_cast<int>(image.height))) {
    png_image_free(&image);
    return -1;
  }
  image.format = PNG_FORMAT_BGRA;  // in memory B, G, R, A: an ARGB8888 word on this machine
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  // A row stride of 0 tells libpng that rows are packed without gaps, which matches the vector of
  // width * height words.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return -1;
  }
  // The pixels decide, not the file's format: a PNG with an alpha channel that is 255 everywhere
  // still gets the colour key, while a single pixel below 255 turns it off.
  const bool anyAlpha =
      std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 255; });
  // A picture without alpha gets the colour key, as a BMP does.
  return KitImageFromPixels(pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                            static_cast<int>(image.width), !anyAlpha);
}

// Straight ARGB words of an area, alpha kept (255 for opaque pictures).
void ReadArea(KitImage& image, int x1, int y1, int x2, int y2, std::vector<uint32_t>& out) {
  // Draws recorded for this image have to run first, or the copy would show it as it was before
  // them.
  KitFlushFor(&image);
  const KitPlane& plane = image.pixels;
  // x2 and y2 are exclusive. The caller must pass an area inside the image with x1 <= x2 and y1 <=
  // y2, as nothing is clipped here.
  out.resize(static_cast<size_t>(x2 - x1) * (y2 - y1));
  size_t i = 0;
  for (int y = y1; y < y2; ++y) {
    const uint32_t* row = plane.Origin() + y * plane.Stride();
    for (int x = x1; x < x2; ++x) out[i++] = image.allOpaque ? row[x] : KitUnpremultiply(row[x]);
  }
}

// Without alpha the words are repacked to three bytes a pixel and their top byte is ignored; with
// alpha libpng reads the words directly.
bool EncodePng(const std::vector<uint32_t>& argb, int width, int height, bool withAlpha,
               std::vector<uint8_t>& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = withAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<uint8_t> packed;
  const void* rows = argb.data();
  if (!withAlpha) {
    packed.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < argb.size(); ++i) {
      packed[i * 3] = argb[i] & 255;
      packed[i * 3 + 1] = (argb[i] >> 8) & 255;
      packed[i * 3 + 2] = (argb[i] >> 16) & 255;
    }
    rows = packed.data();
  }
  png_alloc_size_t size = 0;
  // The first call writes nothing and only reports the size needed. The second takes that size as
  // its capacity and sets it to the bytes written, hence the second resize.
  if (!png_image_write_get_memory_size(image, size, 0, rows, 0, nullptr)) return false;
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rows, 0, nullptr)) return false;
  out.resize(size);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const std::vector<uint32_t>& rgb, int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t dataSize = static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(height);
  // The zero fill supplies the row padding and the header fields that are not set below.
  std::vector<uint8_t> out(54 + dataSize, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = v & 255;
    out[at + 1] = (v >> 8) & 255;
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 255;
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + dataSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));  // positive: rows bottom-up
  put16(26, 1);
  put16(28, 24);
  put32(34, dataSize);
  put32(38, 2835);  // 72 dots per inch
  put32(42, 2835);
  for (int y = 0; y < height; ++y) {
    // The top row of the picture goes last: with a height of 3, y = 0 lands in file row 2.
    uint8_t* row = out.data() + 54 + static_cast<size_t>(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      uint32_t p = rgb[static_cast<size_t>(y) * width + x];
      row[x * 3] = p & 255;
      row[x * 3 + 1] = (p >> 8) & 255;
      row[x * 3 + 2] = (p >> 16) & 255;
    }
  }
  return out;
}

// ---- shared with the other kit files ----------------------------------------------------

KitImage* KitFindImage(int handle) {
  if (handle == KIT_BACK_BUFFER) return BackBuffer().get();
  auto it = Images().find(handle);
  return it == Images().end() ? nullptr : it->second.get();
}

KitImage* KitBackBufferImage() {
  return BackBuffer().get();
}

size_t KitLiveImageCount() {
  return Images().size();
}

// The returned owner keeps the image alive even after FreeGraphic has erased its handle.
std::shared_ptr<KitImage> KitShareImage(int handle) {
  if (handle == KIT_BACK_BUFFER) return BackBuffer();
  auto it = Images().find(handle);
  return it == Images().end() ? nullptr : it->second;
}

void KitMakeBackBuffer(int width, int height) {
  // Recorded draws run while the old buffer is still in place, before it is replaced.
  KitFlushDraws();
  KitDropKeptBack();
  auto image = std::make_shared<KitImage>();
  // An unusable size is clamped rather than refused, so a width of 0 gives a buffer 1 pixel wide.
  image->width = std::clamp(width, 1, kMaxImageSide);
  image->height = std::clamp(height, 1, kMaxImageSide);
  image->screen = true;
  image->pixels.Allocate(image->width, image->height, 0xFF000000u);
  BackBuffer() = std::move(image);
}

// Recorded draws are discarded here, not run as in DeleteAllGraphics, and the back buffer goes
// too.
void KitFreeAllImages() {
  KitDiscardDraws();
  Images().clear();
  BackBuffer().reset();
}

// pitch counts pixels, not bytes, and the words are straight ARGB. The pixels are copied, so the
// caller keeps its buffer.
int KitImageFromPixels(const uint32_t* argb, int width, int height, int pitch, bool colourKey) {
  if (!argb || !AcceptableSize(width, height) || pitch < width) return -1;
  const KitDrawState& draw = KitDraw();
  // The key is the one set at the time of loading; 255, 0, 255 becomes 0xFF00FF. Changing it later
  // does not alter pictures already made.
  const uint32_t key =
      static_cast<uint32_t>(draw.colourKey[0] << 16 | draw.colourKey[1] << 8 | draw.colourKey[2]);
  auto image = std::make_shared<KitImage>();
  image->width = width;
  image->height = height;
  image->pixels.Allocate(width, height, 0);
  bool opaque = true;
  // One transparent or keyed pixel settles the question, so both loops stop at the first.
  for (int y = 0; y < height && opaque; ++y) {
    const uint32_t* in = argb + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      if ((in[x] >> 24) != 255 || (colourKey && (in[x] & 0xFFFFFFu) == key)) {
        opaque = false;
        break;
      }
    }
  }
  image->allOpaque = opaque;
  // The straight plane is made at once unless it can be rebuilt from the premultiplied one
  // without a difference: no colour key and every pixel either opaque or wholly zero (text).
  bool exactFromPremultiplied = !opaque && !colourKey;
  // A pixel of 0x00000000 passes, but 0x80FF0000 fails, since premultiplying rounds its colour,
  // and so does 0x00FFFFFF, whose colour would be lost entirely.
  for (int y = 0; y < height && exactFromPremultiplied; ++y) {
    const uint32_t* in = argb + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      if ((in[x] >> 24) != 255 && in[x] != 0) {
        exactFromPremultiplied = false;
        break;
      }
    }
  }
  const bool straightNow = !opaque && !exactFromPremultiplied;
  if (straightNow) image->straight.Allocate(width, height, 0xFF000000u);
  {
    // This block ends the life of both writers before the content of the premultiplied plane is
    // noted in straightFrom below.
    KitPlaneWriter out(image->pixels);
    std::optional<KitPlaneWriter> plain;
    if (straightNow) plain.emplace(image->straight);
    for (int y = 0; y < height; ++y) {
      const uint32_t* in = argb + static_cast<size_t>(y) * pitch;
      uint32_t* row = out.Row(y);
      if (opaque) {
        // Opaque words are the same straight and premultiplied, and the scan has ruled out keyed
        // pixels, so rows can be copied whole.
        std::memcpy(row, in, sizeof(uint32_t) * width);
        continue;
      }
      uint32_t* plainRow = plain ? plain->Row(y) : nullptr;
      for (int x = 0; x < width; ++x) {
        const uint32_t p = in[x];
        // A keyed pixel keeps its colour in the straight plane while its premultiplied word
        // becomes 0, so it draws as nothing but can still be read back.
        if (plainRow) plainRow[x] = p | 0xFF000000u;
        row[x] = colourKey && (p & 0xFFFFFFu) == key ? 0u : KitPremultiply(p);
      }
    }
  }
  // Straight colours made beside the premultiplied ones are theirs; otherwise they are made
  // from them when first wanted.
  if (straightNow) image->straightFrom = image->pixels.Content();
  return AddImage(std::move(image));
}

// Works on a converted copy and leaves the surface passed in for the caller to free.
int KitImageFromSurface(SDL_Surface* surface, bool colourKey) {
  if (!surface) return -1;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!converted) return -1;
  int handle = -1;
  if (SDL_LockSurface(converted) == 0) {
    // SDL gives the pitch in bytes; dividing by 4 makes it the count of words that
    // KitImageFromPixels expects.
    const int width = converted->w, height = converted->h, pitch = converted->pitch / 4;
    const uint32_t* pixels = static_cast<const uint32_t*>(converted->pixels);
    // A 32-bit BMP whose alpha bytes are all zero was written without alpha: it is opaque.
    bool alphaAllZero = SDL_ISPIXELFORMAT_ALPHA(surface->format->format);
    // The flag starts false for a source format without alpha, so the scan is skipped there; one
    // non-zero alpha byte ends it.
    for (int y = 0; y < height && alphaAllZero; ++y) {
      for (int x = 0; x < width; ++x) {
        if (pixels[static_cast<size_t>(y) * pitch + x] >> 24) {
          alphaAllZero = false;
          break;
        }
      }
    }
    // Left as they are, such pixels would all premultiply to 0 and the picture would be invisible.
    if (alphaAllZero && width > 0 && height > 0) {
      std::vector<uint32_t> opaque(static_cast<size_t>(width) * height);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
          opaque[static_cast<size_t>(y) * width + x] =
              pixels[static_cast<size_t>(y) * pitch + x] | 0xFF000000u;
      }
      handle = KitImageFromPixels(opaque.data(), width, height, width, colourKey);
    } else {
      handle = KitImageFromPixels(pixels, width, height, pitch, colourKey);
    }
    SDL_UnlockSurface(converted);
  }
  SDL_FreeSurface(converted);
  return handle;
}

// ---- kit.h -------------------------------------------------------------------------------

unsigned PackScreenColor(int r, int g, int b) {
  // Channels are clamped before packing so that none spills into its neighbour: 300, 0, -5 gives
  // 0xFF0000.
  return static_cast<unsigned>(std::clamp(r, 0, 255) << 16 | std::clamp(g, 0, 255) << 8 |
                               std::clamp(b, 0, 255));
}

namespace {

int LoadPicture(const wchar_t* path) {
  std::vector<uint8_t> bytes;
  if (!path || !ReadDataFile(path, bytes, KIT_MAX_PICTURE_FILE_BYTES) || bytes.empty()) return -1;
  // The size a picture declares is checked before its decoder allocates anything for it.
  const std::string refused = KitRefusePictureHeader(bytes);
  if (!refused.empty()) {
    OsLog("kit: picture %s refused: %s", NormaliseDataPath(path).c_str(), refused.c_str());
    return -1;
  }
  if (LooksLikePng(bytes)) return LoadPng(bytes);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return -1;
  // The 1 makes SDL close rw whether or not loading succeeds, so no path here closes it.
  SDL_Surface* surface = SDL_LoadBMP_RW(rw, 1);
  if (!surface) return -1;
  int handle = AcceptableSize(surface->w, surface->h) ? KitImageFromSurface(surface, true) : -1;
  SDL_FreeSurface(surface);
  return handle;
}

}  // namespace

int LoadImageFile(const wchar_t* path, int /*unused*/) {
  const int handle = LoadPicture(path);
  if (handle != -1) KitNameImage(handle, path);
  return handle;
}

// Only the table is searched. The flush must come before the erase, while the image is still there
// to be drawn into.
int FreeGraphic(int handle) {
  auto it = Images().find(handle);
  if (it == Images().end()) return -1;
  // Draws into it run first; draws from it keep it alive until they have run.
  if (KitIsPendingTarget(it->second.get())) KitFlushDraws();
  Images().erase(it);
  // Otherwise the draw target would go on naming a handle that is no longer in the table.
  if (KitDraw().target == handle) SelectDrawTarget(KIT_BACK_BUFFER);
  return 0;
}

int QueryImageSize(int handle, int* width, int* height) {
  KitImage* image = KitFindImage(handle);
  if (!image) return -1;
  if (width) *width = image->width;
  if (height) *height = image->height;
  return 0;
}

int MakeScreenImage(int width, int height, int withAlpha) {
  if (!AcceptableSize(width, height)) return -1;
  auto image = std::make_shared<KitImage>();
  image->width = width;
  image->height = height;
  image->screen = true;
  image->withAlpha = withAlpha != 0;
  image->allOpaque = !image->withAlpha;
  // With alpha the screen starts wholly transparent, without it opaque black.
  image->pixels.Allocate(width, height, image->withAlpha ? 0u : 0xFF000000u);
  return AddImage(std::move(image));
}

int DeleteAllGraphics() {
  // Unlike KitFreeAllImages, this runs the recorded draws first and keeps the back buffer, which
  // becomes the target again.
  KitFlushDraws();
  Images().clear();
  if (KitDraw().target != KIT_BACK_BUFFER) SelectDrawTarget(KIT_BACK_BUFFER);
  KitOnAllGraphicsDeleted();
  return 0;
}

// Accepted and ignored: images are not split here.
int SetImageSplitting(int /*on*/) {
  return 0;
}

// Words come back as 0x00RRGGBB, row by row without gaps. The vector is emptied even when the
// handle is unknown.
bool ReadImagePixels(int handle, std::vector<uint32_t>& pixels, int* width, int* height) {
  pixels.clear();
  KitImage* image = KitFindImage(handle);
  if (!image) return false;
  KitFlushFor(image);
  // Straight colours: colour-keyed pixels read back as the key colour.
  const KitPlane& plane = image->SourcePlane(false);
  pixels.resize(static_cast<size_t>(image->width) * image->height);
  for (int y = 0; y < image->height; ++y) {
    const uint32_t* row = plane.Origin() + y * plane.Stride();
    for (int x = 0; x < image->width; ++x)
      pixels[static_cast<size_t>(y) * image->width + x] = row[x] & 0xFFFFFFu;
  }
  if (width) *width = image->width;
  if (height) *height = image->height;
  return true;
}

bool SaveImagePng(int handle, const char* path) {
  KitImage* image = KitFindImage(handle);
  if (!image || !path || !*path) return false;
  std::vector<uint32_t> argb;
  ReadArea(*image, 0, 0, image->width, image->height, argb);
  std::vector<uint8_t> png;
  if (!EncodePng(argb, image->width, image->height, !image->allOpaque, png)) return false;
  // Captures of tools and tests, to be looked at and passed around (screenshots go through
  // SaveScreenArea and are private like every file of the save folder).
  return OsWriteFileAtomic(Utf8ToWide(path), png.data(), png.size(), 0644);
}

// Encodes without alpha, so the top byte of the presented words has no effect on the file.
bool SavePresentedPng(const char* path) {
  std::vector<uint32_t> rgb;
  int width = 0, height = 0;
  if (!path || !*path || !ReadPresentedPixels(rgb, &width, &height)) return false;
  std::vector<uint8_t> png;
  if (!EncodePng(rgb, width, height, false, png)) return false;
  return OsWriteFileAtomic(Utf8ToWide(path), png.data(), png.size());
}

int SaveScreenArea(int x1, int y1, int x2, int y2, const wchar_t* path, int format, int /*quality*/,
                   int /*unused1*/, int /*unused2*/) {
  KitImage* image = KitFindImage(KitDraw().target);
  if (!image || !path || !*path) return -1;
  // The area is clipped to the current draw target: -10, 0, 700, 480 on a 640 x 480 target saves
  // the full 640 x 480. An area with nothing left is an error.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, image->width);
  y2 = std::min(y2, image->height);
  if (x1 >= x2 || y1 >= y2) return -1;
  std::vector<uint32_t> argb;
  ReadArea(*image, x1, y1, x2, y2, argb);
  std::vector<uint8_t> bytes;
  // Format 0 writes a BMP and 2 a PNG, both without alpha; other values fail before a file is
  // written.
  if (format == 0) {
    bytes = EncodeBmp(argb, x2 - x1, y2 - y1);
  } else if (format == 2) {
    if (!EncodePng(argb, x2 - x1, y2 - y1, false, bytes)) return -1;
  } else {
    return -1;
  }
  return OsWriteFileAtomic(path, bytes.data(), bytes.size()) ? 0 : -1;
}
