// RGBA images in memory, and the files the bake writes from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bake_util.h"

// The colour the game treats as transparent in BMP files.
constexpr uint8_t kKeyR = 32, kKeyG = 144, kKeyB = 144;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // 0..1, straight (not premultiplied)
};

struct Image {
  int w = 0, h = 0;
  std::vector<Rgba> px;
  Image() = default;
  Image(int width, int height, Rgba fill = {}) : w(width), h(height), px(size_t(width) * height, fill) {}
  Rgba& at(int x, int y) { return px[size_t(y) * w + x]; }
  const Rgba& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// 24-bit BMP, bottom-up. Pixels with alpha below 0.5 become the key colour; the rest are
// flattened onto it (so soft edges blend toward a neutral dark rather than the key).
// An opaque pixel that would come out as the key colour is nudged by one step, so only the
// pixels meant to be transparent carry it.
Bytes EncodeBmp24(const Image& img);
// Reads a 24-bit BMP written by EncodeBmp24 (key colour read back as alpha 0).
bool DecodeBmp24(const Bytes& bytes, Image& img);
// 8-bit RGB PNG (for the contact sheet).
bool WritePng(const std::string& path, const Image& img);
