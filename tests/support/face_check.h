// Where a small card face lies in a drawing, for the tests that check it is drawn whole beside
// its labels: the box of the pixels in which two 640-pixel-wide drawings (0xRRGGBB, row by row)
// differ inside a rectangle, and how many differ.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace face_check {

struct CBox {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // end-exclusive; x1 < x0 when empty
};

inline bool Same(uint32_t a, uint32_t b) {
  return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

inline int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0, int x1,
                     int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Same(a[y * 640 + x], b[y * 640 + x]) ? 0 : 1;
  return n;
}

inline CBox DifferingBox(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0,
                         int x1, int y1) {
  CBox box;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (Same(a[y * 640 + x], b[y * 640 + x])) continue;
      box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x + 1);
      box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y + 1);
    }
  return box;
}

// The rows and columns between a face and the edge of the frame window it sits in: the
// frame's border and the room left inside it.
constexpr int kFrameRoom = 10;

}  // namespace face_check
