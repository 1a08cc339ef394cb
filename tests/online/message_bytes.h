// Shared by the online tests: message images built byte by byte at the offsets the records
// give, the built-in tables the readers check identifiers against, and cards of a collection.
#pragma once

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/save_data.h"
#include "data/skill_table.h"
#include "data/value_table.h"

struct Bytes {
  explicit Bytes(size_t size) : b(size, 0) {}
  Bytes& U8(size_t at, uint8_t v) {
    b.at(at) = v;
    return *this;
  }
  Bytes& I32(size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    return *this;
  }
  Bytes& U64(size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  // UTF-16LE units of a text of BMP characters, without a terminator.
  Bytes& Text(size_t at, const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      b.at(at + 2 * i) = static_cast<uint8_t>(text[i] & 0xFF);
      b.at(at + 2 * i + 1) = static_cast<uint8_t>((text[i] >> 8) & 0xFF);
    }
    return *this;
  }
  std::vector<uint8_t> b;
};

inline void BuildGameTables() {
  static bool built = false;
  if (built) return;
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
  built = true;
}

// Cards of the built-in table.
inline const wchar_t* const CARD_A = L"CHR_HAZZELIND";
inline const wchar_t* const CARD_B = L"CHR_UDRIK";
inline const wchar_t* const CARD_C = L"CHR_VODD_CL";

// A card of the collection.
inline CCard CollectionCard(const wchar_t* id, int level, int key) {
  CCard c{};
  std::wcsncpy(c.id, id, CARD_ID_CHARS - 1);
  c.level = level;
  c.key = key;
  return c;
}
