// Direct-connection codes: six characters of a 64-symbol alphabet standing for an IPv4 address,
// and the dotted-text conversions the network profile loader uses.
#pragma once

#include <cstdint>

// The 64 code symbols; a character's index is its position.
extern const wchar_t kMatchCodeAlphabet[65];

// Index 0..63 of each of the six characters; a 0 character (a short code padded with zeros)
// gives 64, which packs as 0 bits; a character outside the alphabet leaves its index as the
// caller set it. Always true.
bool MatchCodeToIndices(const wchar_t code[6], int32_t indices[6]);
// Indices 0..4 give 6 bits each from the top, then bits 5..4 of index 5 the lowest 2 bits.
bool PackMatchCode(const int32_t indices[6], uint32_t& value);
// Dotted decimal, most significant byte first, no leading zeros: at most 15 characters and a
// terminating 0 (text holds 16).
bool FormatIPv4(uint32_t value, wchar_t text[16]);
// PackMatchCode then FormatIPv4.
bool DecodeMatchCode(const int32_t indices[6], wchar_t text[16]);
// Splits the text at "." (empty parts skipped) and stores the first four parts' decimal values
// (low 8 bits) in out[0..3]; no part at all gives 0.0.0.0; bytes without a part keep their value.
void ParseIPv4(uint8_t out[4], const wchar_t* text);
