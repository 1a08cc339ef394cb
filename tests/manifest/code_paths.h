// The data paths the game's code names: string literals found in the source folders, with
// format patterns ("%s_00.bmp") and prefixes joined to a name at run time
// (L".\\texture\\キャラクター\\" + id + L"_00.bmp") turned into patterns.
#pragma once

#include <regex>
#include <string>
#include <vector>

struct CodePath {
  std::string path;   // normalised: no ".\", '/' separators, UTF-8 ("texture/システム/frame.bmp")
  std::string where;  // "shell/draw_helpers.cpp:104"
  bool pattern = false;
  std::string prefix, suffix;  // for a pattern with one variable part: prefix + name + suffix
  std::regex match;            // for a pattern: matches the tree paths it may name
};

// Every literal of the source files under `folders` (relative to root) that names a data file.
std::vector<CodePath> ScanCodePaths(const std::string& root, const std::vector<std::string>& folders);

// ".\\texture\\x.bmp" (already unescaped: one backslash) -> "texture/x.bmp".
std::string NormaliseLiteral(const std::string& literal);
// The string literals of a C++ source (escapes decoded, comments skipped), with their offsets.
struct Literal {
  std::string text;
  size_t offset;
  int line;
};
std::vector<Literal> ExtractLiterals(const std::string& source);
