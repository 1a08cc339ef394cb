// Direct-connection codes and dotted IPv4 text.
#include "data/match_codes.h"

#include <climits>

const wchar_t kMatchCodeAlphabet[65] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?";

bool MatchCodeToIndices(const wchar_t code[6], int32_t indices[6]) {
  for (int i = 0; i < 6; ++i) {
    // The terminator is searched too, so a padded position becomes 64.
    for (int k = 0; k <= 64; ++k)
      if (code[i] == kMatchCodeAlphabet[k]) indices[i] = k;
  }
  return true;
}

// Five groups of 6 bits and one of 2 make exactly 32. Indices 1, 0, 0, 0, 0, 0 put a single 1 at
// bit 26, giving 0x04000000, which FormatIPv4 writes as 4.0.0.0.
bool PackMatchCode(const int32_t indices[6], uint32_t& value) {
  value = 0;
  for (int i = 0; i < 5; ++i) value = (value << 6) | (static_cast<uint32_t>(indices[i]) & 63u);
  // The low 4 bits of the last index are dropped, so the sixth characters "a" to "p" (0 to 15) all
  // give the same address.
  value = (value << 2) | ((static_cast<uint32_t>(indices[5]) >> 4) & 3u);
  return true;
}

bool FormatIPv4(uint32_t value, wchar_t text[16]) {
  int n = 0;
  for (int b = 3; b >= 0; --b) {
    unsigned byte = (value >> (8 * b)) & 0xFFu;
    if (byte > 99) text[n++] = static_cast<wchar_t>(L'0' + byte / 100);
    // Tests the whole byte and not the tens digit, so 105 keeps its middle 0 while 5 stays a
    // single digit.
    if (byte > 9) text[n++] = static_cast<wchar_t>(L'0' + byte / 10 % 10);
    text[n++] = static_cast<wchar_t>(L'0' + byte % 10);
    if (b > 0) text[n++] = L'.';
  }
  text[n] = 0;
  return true;
}

bool DecodeMatchCode(const int32_t indices[6], wchar_t text[16]) {
  uint32_t value = 0;
  return PackMatchCode(indices, value) && FormatIPv4(value, text);
}

namespace {

// Leading blanks, an optional sign, decimal digits; saturates at the int range like the
// runtime's wide-text-to-integer conversion the codes were made with.
int32_t PartToInt(const wchar_t* begin, const wchar_t* end) {
  while (begin < end && (*begin == L' ' || (*begin >= L'\t' && *begin <= L'\r'))) ++begin;
  bool negative = false;
  if (begin < end && (*begin == L'+' || *begin == L'-')) negative = *begin++ == L'-';
  int64_t value = 0;
  for (; begin < end && *begin >= L'0' && *begin <= L'9'; ++begin) {
    value = value * 10 + (*begin - L'0');
    // Clamping inside the loop keeps a long run of digits from overflowing the 64-bit value. The
    // limit is one above INT_MAX so that INT_MIN can still be reached after negation.
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

void ParseIPv4(uint8_t out[4], const wchar_t* text) {
  int part = 0;
  const wchar_t* p = text ? text : L"";
  while (*p && part < 4) {
    if (*p == L'.') {
      ++p;
      continue;
    }
    const wchar_t* start = p;
    while (*p && *p != L'.') ++p;
    // Keeps the low 8 bits: 300 is stored as 44 and -1 as 255.
    out[part++] = static_cast<uint8_t>(static_cast<uint32_t>(PartToInt(start, p)) & 0xFFu);
  }
  if (part == 0)
    for (int i = 0; i < 4; ++i) out[i] = 0;
}
