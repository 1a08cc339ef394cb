/*
 * Reads and replaces whole files, hashes bytes, decodes UTF-8 and splits text. Writing goes
 * through the reader first to compare with what is on disk, then through a temporary file and a
 * rename. The counter behind the temporary names is shared by all writes in the process and is
 * atomic, so writes running at once still get different names.
 */
#include "bake_util.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

bool ReadWholeFile(const std::string& path, Bytes& bytes) {
  std::ifstream in(fs::path(path), std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<size_t>(size));
  if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), size);
  return static_cast<bool>(in) || in.eof();
}

std::string ReadTextFile(const std::string& path) {
  Bytes bytes;
  if (!ReadWholeFile(path, bytes)) throw BakeError("cannot read " + path);
  return std::string(bytes.begin(), bytes.end());
}

bool WriteFileIfChanged(const std::string& path, const Bytes& bytes) {
  Bytes old;
  // A target that cannot be read counts as changed and goes on to be written.
  if (ReadWholeFile(path, old) && old == bytes) return false;
  fs::path target = fs::path(path);
  std::error_code ec;
  // The error code is not looked at here: if the folder is still absent, opening the temporary
  // file fails and throws.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Written beside the target and renamed, so a stopped bake never leaves half a file. Each write
  // has its own temporary name: two recipes that claim one output must both get as far as the
  // check that reports them, not trip over each other's temporary file.
  static std::atomic<unsigned> writes{0};
  fs::path temp = target;
  temp += "." + std::to_string(writes.fetch_add(1)) + ".bake-tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw BakeError("cannot write " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings a late write error out before the rename could replace the old file. The
    // enclosing block then closes the stream ahead of the rename.
    out.flush();
    if (!out) throw BakeError("cannot write " + path);
  }
  fs::rename(temp, target, ec);
  if (ec) throw BakeError("cannot write " + path + ": " + ec.message());
  return true;
}

uint64_t HashBytes(const void* data, size_t size, uint64_t seed) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t h = seed;
  // No bytes return the seed unchanged, and passing one result as the next seed equals hashing the
  // joined bytes.
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

uint64_t HashString(const std::string& s, uint64_t seed) {
  return HashBytes(s.data(), s.size(), seed);
}

std::string HexOf(uint64_t value) {
  // Sixteen digits and the terminator; leading zeros stay, so 255 ends in "00ff" and all results
  // have the same length.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
  return buf;
}

bool DecodeUtf8(const std::string& text, std::u32string& out, size_t* bad) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned c = s[i];
    size_t len;
    char32_t cp;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      if (bad) *bad = i;
      return false;
    }
    // A sequence cut short by the end of the text is reported at its lead byte, before any byte
    // past the end is read.
    if (i + len > n) {
      if (bad) *bad = i;
      return false;
    }
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        if (bad) *bad = i;
        return false;
      }
      // Each continuation byte adds six bits: E3 81 82 starts as 3, becomes 0xC1, then 0x3042.
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0 in two bytes, below the minimum of 0x80 for that length, so it is
    // refused.
    if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      if (bad) *bad = i;
      return false;
    }
    out.push_back(cp);
    i += len;
  }
  return true;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Trailing blanks end here, so they add no empty field.
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}
