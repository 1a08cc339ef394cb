// Recipes: one text file under content/recipes/ describes one output file or a family of them.
//
//   # comment (a '#' standing alone as a word)
//   generator = frame_sheet
//   output    = texture/システム/frame.bmp
//   size      = 48x32
//   [rows]
//   CHR_ZUBBI  power  C  ...
//
// Lines before "[rows]" are "key = value" settings (each key once); every non-empty line
// after it is one row of blank-separated fields. Output paths are relative to the data tree.
#pragma once

#include <string>
#include <vector>

struct RecipeRow {
  int line = 0;
  std::vector<std::string> fields;
};

struct Recipe {
  std::string file;  // relative to content/, e.g. "recipes/system/frame.recipe"
  std::string text;  // the whole file, hashed for the stamp
  struct Setting {
    std::string key, value;
    int line;
  };
  std::vector<Setting> settings;
  std::vector<RecipeRow> rows;

  bool Has(const std::string& key) const;
  const std::string& Get(const std::string& key) const;  // throws BakeError when missing
  std::string GetOr(const std::string& key, const std::string& fallback) const;
  int GetInt(const std::string& key) const;
  int GetIntOr(const std::string& key, int fallback) const;
  double GetNumberOr(const std::string& key, double fallback) const;
  void GetSize(const std::string& key, int* w, int* h) const;  // "48x32"
  // Keys the generator did not read are reported as errors, so a misspelt key never
  // silently falls back to a default.
  void CheckAllRead() const;

 private:
  mutable std::vector<std::string> read_;
  void MarkRead(const std::string& key) const;
};

// Parses a recipe; a malformed line throws BakeError naming the line.
Recipe ParseRecipe(const std::string& file, const std::string& text);

int ParseIntField(const std::string& s, const std::string& what);
double ParseNumberField(const std::string& s, const std::string& what);
