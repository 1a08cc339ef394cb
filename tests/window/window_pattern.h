// The picture the window tests present: something in every pixel, no two neighbours alike, so a
// shifted, filtered or misplaced copy shows. Its blue is odd, so no pixel is the colour key: the
// picture is opaque.
#pragma once

#include <cstdint>
#include <vector>

#include "kit_draw/kit_test_support.h"

namespace window_test {

inline std::vector<uint32_t> Pattern() {
  std::vector<uint32_t> pattern(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      pattern[y * 640 + x] = kittest::Rgb(x & 255, y & 255, ((x * 7 + y * 3) & 255) | 1);
  return pattern;
}

}  // namespace window_test
