// Small helpers the bake shares: errors, files, hashing, UTF-8.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A recipe or source that cannot be baked; the message says what is wrong with it.
struct BakeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

bool ReadWholeFile(const std::string& path, Bytes& bytes);
std::string ReadTextFile(const std::string& path);  // throws BakeError when missing
// Writes only when the content differs, so an unchanged output keeps its time stamp.
// Creates missing folders. Returns true when the file was written.
bool WriteFileIfChanged(const std::string& path, const Bytes& bytes);

uint64_t HashBytes(const void* data, size_t size, uint64_t seed = 0xcbf29ce484222325ull);
uint64_t HashString(const std::string& s, uint64_t seed = 0xcbf29ce484222325ull);
std::string HexOf(uint64_t value);

// Decodes UTF-8 into code points; false at the first invalid sequence (its byte offset in *bad).
bool DecodeUtf8(const std::string& text, std::u32string& out, size_t* bad);

std::string Trim(const std::string& s);
std::vector<std::string> SplitFields(const std::string& line);  // on blanks and tabs
