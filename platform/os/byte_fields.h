// Little-endian fields of every record the program stores in a file or sends over the wire
// (settings, save slots, the network profile, lobby protocol frames, the bake's BMP and WAV
// files): one set of helpers, so the byte order is written down once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// ---- at a position in a buffer ----
inline void PutUint16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
inline void PutUint32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void PutUint64(uint8_t* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void PutInt32(uint8_t* at, int32_t value) {
  PutUint32(at, static_cast<uint32_t>(value));
}

inline uint16_t GetUint16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
inline uint32_t GetUint32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}
inline uint64_t GetUint64(const uint8_t* at) {
  return static_cast<uint64_t>(GetUint32(at)) | (static_cast<uint64_t>(GetUint32(at + 4)) << 32);
}
inline int32_t GetInt32(const uint8_t* at) {
  return static_cast<int32_t>(GetUint32(at));
}

// ---- appended to a record that grows ----
inline void AppendUint16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void AppendUint32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void AppendUint64(std::vector<uint8_t>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// ---- IEEE 754 single-precision floats, by their bit pattern ----
inline void AppendFloat32(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  AppendUint32(out, bits);
}
inline float GetFloat32(const uint8_t* at) {
  const uint32_t bits = GetUint32(at);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// ---- UTF-16LE text fields of fixed size ----
// Writes text as UTF-16LE into a field of units code units: at most units - 1 of them, the
// rest of the field 0 (a pair is never split).
void PutUtf16Text(uint8_t* at, size_t units, const wchar_t* text, size_t maxChars);
// Reads a UTF-16LE field of units code units up to its first 0 (at most units - 1 of them)
// into a terminated buffer of chars characters; unpaired surrogates become U+FFFD.
void GetUtf16Text(const uint8_t* at, size_t units, wchar_t* out, size_t chars);
