/*
 * Turns a recipe's text into settings and rows, then answers typed lookups on them. Each lookup
 * first notes its key in read_, even when the key is absent and a fallback is used; read_ is
 * mutable so that the const getters can do this. CheckAllRead compares the settings with that
 * list, so it belongs after the generator's last lookup: called earlier, it would report valid
 * settings as unknown.
 */
#include "bake_recipe.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "bake_util.h"

Recipe ParseRecipe(const std::string& file, const std::string& text) {
  Recipe r;
  r.file = file;
  r.text = text;
  bool inRows = false;
  int lineNo = 0;
  size_t pos = 0;
  // The bound is <= so that empty text, or the empty piece after a final newline, still gets a
  // pass; that pass then leaves through the end == text.size() test.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // A comment is a '#' standing alone as a word ("# text"); "#RRGGBB" is a value.
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '#') continue;
      bool startsWord = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
      bool endsWord = i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t';
      if (startsWord && endsWord) {
        line.erase(i);
        break;
      }
    }
    line = Trim(line);
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // Tested before inRows, so a repeated header is reported instead of being stored as a row.
    if (line == "[rows]") {
      if (inRows) throw BakeError("line " + std::to_string(lineNo) + ": a second [rows]");
      inRows = true;
    } else if (inRows) {
      r.rows.push_back({lineNo, SplitFields(line)});
    } else {
      // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c". An empty value
      // is accepted, an empty key is not.
      size_t eq = line.find('=');
      if (eq == std::string::npos)
        throw BakeError("line " + std::to_string(lineNo) + ": expected \"key = value\", found \"" + line +
                        "\"");
      std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
      if (key.empty()) throw BakeError("line " + std::to_string(lineNo) + ": a setting without a key");
      for (const auto& s : r.settings)
        if (s.key == key)
          throw BakeError("line " + std::to_string(lineNo) + ": \"" + key + "\" is set twice");
      r.settings.push_back({key, value, lineNo});
    }
    if (end == text.size()) break;
  }
  return r;
}

void Recipe::MarkRead(const std::string& key) const {
  if (std::find(read_.begin(), read_.end(), key) == read_.end()) read_.push_back(key);
}

bool Recipe::Has(const std::string& key) const {
  MarkRead(key);
  for (const auto& s : settings)
    if (s.key == key) return true;
  return false;
}

const std::string& Recipe::Get(const std::string& key) const {
  MarkRead(key);
  for (const auto& s : settings)
    if (s.key == key) return s.value;
  throw BakeError("the setting \"" + key + "\" is missing");
}

std::string Recipe::GetOr(const std::string& key, const std::string& fallback) const {
  return Has(key) ? Get(key) : fallback;
}

int ParseIntField(const std::string& s, const std::string& what) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "12px" leaves end on 'p'. Empty text
  // would otherwise pass as 0. The limits keep the cast within int where long is wider.
  if (s.empty() || *end != '\0' || errno != 0 || v < -1000000000L || v > 1000000000L)
    throw BakeError(what + ": \"" + s + "\" is not a whole number");
  return static_cast<int>(v);
}

double ParseNumberField(const std::string& s, const std::string& what) {
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end != '\0' || errno != 0) throw BakeError(what + ": \"" + s + "\" is not a number");
  return v;
}

int Recipe::GetInt(const std::string& key) const {
  return ParseIntField(Get(key), "\"" + key + "\"");
}

int Recipe::GetIntOr(const std::string& key, int fallback) const {
  return Has(key) ? GetInt(key) : fallback;
}

double Recipe::GetNumberOr(const std::string& key, double fallback) const {
  return Has(key) ? ParseNumberField(Get(key), "\"" + key + "\"") : fallback;
}

void Recipe::GetSize(const std::string& key, int* w, int* h) const {
  const std::string& v = Get(key);
  // "48x32" splits into 48 and 32, while "48x" fails because its second half is empty. The outputs
  // are written before the range check, so they are not to be used after a throw.
  size_t x = v.find('x');
  if (x == std::string::npos) throw BakeError("\"" + key + "\": \"" + v + "\" is not WIDTHxHEIGHT");
  *w = ParseIntField(v.substr(0, x), "\"" + key + "\" width");
  *h = ParseIntField(v.substr(x + 1), "\"" + key + "\" height");
  if (*w <= 0 || *h <= 0 || *w > 4096 || *h > 4096) throw BakeError("\"" + key + "\": size out of range");
}

void Recipe::CheckAllRead() const {
  for (const auto& s : settings)
    if (std::find(read_.begin(), read_.end(), s.key) == read_.end())
      throw BakeError("line " + std::to_string(s.line) + ": unknown setting \"" + s.key + "\"");
}
