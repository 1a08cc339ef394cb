// Where a blinking cursor stands in a drawing, for the tests that check it points at its line:
// the rows in which two 640-pixel-wide drawings (0xRRGGBB, row by row), one with the cursor shown
// and one with it blinked away, differ between two columns.
#pragma once

#include <cstdint>
#include <vector>

namespace cursor_check {

struct CRows {
  int y0 = -1, y1 = -1;  // end-exclusive; y0 < 0 when the drawings do not differ
};

inline CRows CursorRows(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& hidden, int x0,
                        int x1) {
  CRows rows;
  for (int y = 0; y < static_cast<int>(shown.size()) / 640; ++y)
    for (int x = x0; x < x1; ++x)
      if ((shown[y * 640 + x] & 0xFFFFFF) != (hidden[y * 640 + x] & 0xFFFFFF)) {
        if (rows.y0 < 0) rows.y0 = y;
        rows.y1 = y + 1;
        break;
      }
  return rows;
}

// How far the cursor's middle stands below the middle of a line written at textY whose height
// is lineHeight (negative: above it), in half pixels.
inline int HalfPixelsBelowLine(const CRows& cursor, int textY, int lineHeight) {
  return (cursor.y0 + cursor.y1) - (2 * textY + lineHeight);
}

}  // namespace cursor_check
