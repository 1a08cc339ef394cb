/*
 * Rewrites UTF-8 text as UTF-16 with a leading byte order mark and CR LF line ends. A UTF-8 mark
 * at the start is dropped first, so it is not written twice, and decoding finishes before output
 * begins.
 */
#include "bake_text.h"

#include "platform/os/byte_fields.h"

Bytes ConvertTextToUtf16(const std::string& utf8) {
  std::string text = utf8;
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    text.erase(0, 3);
  std::u32string cps;
  size_t bad = 0;
  if (!DecodeUtf8(text, cps, &bad)) throw BakeError("not UTF-8 at byte " + std::to_string(bad));
  Bytes out;
  out.reserve(cps.size() * 2 + 16);
  AppendUint16(out, 0xFEFF);
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    if (c == U'\n') {
      // A CR LF already in the source stays one line end.
      if (i == 0 || cps[i - 1] != U'\r') AppendUint16(out, 0x0D);
      AppendUint16(out, 0x0A);
    } else if (c >= 0x10000) {
      // U+1F600 leaves v = 0xF600, which becomes the pair D83D DE00.
      char32_t v = c - 0x10000;
      AppendUint16(out, 0xD800 + (v >> 10));
      AppendUint16(out, 0xDC00 + (v & 0x3FF));
    } else {
      AppendUint16(out, c);
    }
  }
  return out;
}
