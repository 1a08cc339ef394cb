/*
 * Packs wide text into fixed-size UTF-16LE fields and unpacks it again, one code point at a time,
 * reserving the last unit for the terminator in both directions.
 */
#include "platform/os/byte_fields.h"

#include <cstring>

void PutUtf16Text(uint8_t* at, size_t units, const wchar_t* text, size_t maxChars) {
  std::memset(at, 0, units * 2);
  size_t used = 0;
  for (size_t i = 0; i < maxChars && text[i]; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    const size_t need = c > 0xFFFF ? 2 : 1;
    if (used + need > units - 1) break;  // the last unit stays the terminator
    if (need == 2) {
      // Worked example: U+1F600 leaves 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower
      // ten, 0x200, give 0xDE00.
      c -= 0x10000;
      PutUint16(at + 2 * used, static_cast<uint16_t>(0xD800 + (c >> 10)));
      PutUint16(at + 2 * used + 2, static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      PutUint16(at + 2 * used, static_cast<uint16_t>(c));
    }
    used += need;
  }
}

void GetUtf16Text(const uint8_t* at, size_t units, wchar_t* out, size_t chars) {
  size_t n = 0;
  // The last unit of a field is its terminator: what is read fits the field when written back.
  const size_t limit = units > 0 ? units - 1 : 0;
  for (size_t i = 0; i < limit && n + 1 < chars; ++i) {
    uint32_t u = GetUint16(at + 2 * i);
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < limit) {
      const uint32_t low = GetUint16(at + 2 * i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      } else {
        // Only the high half is replaced; i stays on it, so the next pass decodes the following
        // unit in its own right.
        u = 0xFFFD;
      }
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    out[n++] = static_cast<wchar_t>(u);
  }
  out[n] = 0;
}
