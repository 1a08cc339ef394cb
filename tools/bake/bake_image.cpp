/*
 * Converts images between float RGBA and files: 24-bit BMP both ways, PNG for writing only. BMP
 * has no alpha here, so one key colour stands for transparent pixels; the encoder writes it and
 * the decoder turns it back into alpha 0. Soft alpha therefore does not survive a round trip, as
 * decoded pixels are either clear or opaque.
 */
#include "bake_image.h"

#include <png.h>

#include <cmath>
#include <cstdio>

#include "platform/os/byte_fields.h"

static uint8_t To8(float v) {
  // Written as a negation so that NaN also becomes 0.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

Bytes EncodeBmp24(const Image& img) {
  // BMP rows are padded to multiples of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
  const uint32_t stride = (uint32_t(img.w) * 3 + 3) & ~3u;
  const uint32_t dataSize = stride * uint32_t(img.h);
  Bytes b;
  b.reserve(54 + dataSize);
  b.push_back('B');
  b.push_back('M');
  AppendUint32(b, 54 + dataSize);
  AppendUint32(b, 0);
  AppendUint32(b, 54);
  AppendUint32(b, 40);
  AppendUint32(b, uint32_t(img.w));
  AppendUint32(b, uint32_t(img.h));
  AppendUint16(b, 1);
  AppendUint16(b, 24);
  AppendUint32(b, 0);
  AppendUint32(b, dataSize);
  AppendUint32(b, 2835);
  AppendUint32(b, 2835);
  AppendUint32(b, 0);
  AppendUint32(b, 0);
  for (int y = img.h - 1; y >= 0; --y) {
    // Padding is counted from the row's start because the 54-byte header is not a multiple of 4.
    size_t rowStart = b.size();
    for (int x = 0; x < img.w; ++x) {
      const Rgba& p = img.at(x, y);
      uint8_t r, g, bl;
      if (p.a < 0.5f) {
        r = kKeyR, g = kKeyG, bl = kKeyB;
      } else {
        // Soft edges: what remains of alpha mixes toward a dark outline colour.
        float a = std::min(1.0f, (p.a - 0.5f) * 2.0f);
        r = To8(p.r * a + 0.06f * (1 - a));
        g = To8(p.g * a + 0.05f * (1 - a));
        bl = To8(p.b * a + 0.08f * (1 - a));
        // A visible pixel that happens to match the key would decode as transparent, so its green
        // is moved off it.
        if (r == kKeyR && g == kKeyG && bl == kKeyB) g = kKeyG + 1;
      }
      b.push_back(bl);
      b.push_back(g);
      b.push_back(r);
    }
    while (b.size() - rowStart < stride) b.push_back(0);
  }
  return b;
}

// Returns false on a rejected header or short data, before img is touched.
bool DecodeBmp24(const Bytes& b, Image& img) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t off = GetUint32(b.data() + 10);
  int32_t w = int32_t(GetUint32(b.data() + 18)), h = int32_t(GetUint32(b.data() + 22));
  if (GetUint16(b.data() + 28) != 24 || w <= 0 || h == 0 || w > 8192 || std::abs(h) > 8192) return false;
  bool topDown = h < 0;
  if (topDown) h = -h;
  uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
  // One 64-bit check covers all rows, so the loop below can index without further tests.
  if (off + uint64_t(stride) * h > b.size()) return false;
  img = Image(w, h);
  for (int y = 0; y < h; ++y) {
    // A positive height means the bottom row is stored first.
    size_t row = off + size_t(stride) * (topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint8_t bl = b[row + 3 * x], g = b[row + 3 * x + 1], r = b[row + 3 * x + 2];
      Rgba& p = img.at(x, y);
      p.r = r / 255.0f, p.g = g / 255.0f, p.b = bl / 255.0f;
      p.a = (r == kKeyR && g == kKeyG && bl == kKeyB) ? 0.0f : 1.0f;
    }
  }
  return true;
}

bool WritePng(const std::string& path, const Image& img) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so later failures also clean up here.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // Alpha is dropped, so transparency must be composited beforehand.
  png_set_IHDR(png, info, img.w, img.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(img.w) * 3);
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const Rgba& p = img.at(x, y);
      row[3 * x] = To8(p.r), row[3 * x + 1] = To8(p.g), row[3 * x + 2] = To8(p.b);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may only show up here.
  return std::fclose(f) == 0;
}
