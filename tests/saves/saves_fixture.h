// Shared pieces of the save tests: a temporary save folder, made-up cards in the character
// table, and a little-endian byte builder that writes expected files by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "shell/app_state.h"

// Bytes of a stored record, filled field by field at explicit offsets.
struct HandBytes {
  std::vector<uint8_t> b;
  // Starts with zeros throughout, so padding and any field a test does not fill are expected to be
  // 0 in the file.
  explicit HandBytes(size_t size) : b(size, 0) {}
  // Writes the low byte first whatever the byte order of the machine: 1105 is 0x451 and gives 51
  // 04 00 00. An offset past the end makes at() throw instead of writing outside the buffer.
  void I32(size_t offset, int32_t value) {
    // Shifting is done on the unsigned value, so negative numbers give their two's complement
    // bytes: -2 becomes FE FF FF FF.
    uint32_t v = static_cast<uint32_t>(value);
    b.at(offset) = v & 0xFF;
    b.at(offset + 1) = (v >> 8) & 0xFF;
    b.at(offset + 2) = (v >> 16) & 0xFF;
    b.at(offset + 3) = (v >> 24) & 0xFF;
  }
  void U8(size_t offset, uint8_t value) { b.at(offset) = value; }
  // UTF-16LE code units, no terminator written (the bytes are 0 already).
  void Text(size_t offset, const std::u16string& text) {
    // A text that fills its field completely ends up without a terminator, which the tests of
    // unterminated fields rely on.
    for (size_t i = 0; i < text.size(); ++i) {
      b.at(offset + 2 * i) = text[i] & 0xFF;
      b.at(offset + 2 * i + 1) = (text[i] >> 8) & 0xFF;
    }
  }
};

// A file that cannot be opened gives the same empty vector as an empty file, so callers check the
// size or compare the whole content.
inline std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

// Replaces any file already there. The assertions need a void function and leave only this helper,
// with the failure recorded for the running test.
inline void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // An empty vector may have no buffer to pass on. Opening the file has already created it with
  // length 0.
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

inline void AddTestCharacter(const wchar_t* id, int category, int rarity, const wchar_t* name) {
  // The record is zeroed and the copy stops one short of the field, so the name is terminated.
  // Adding the same identifier again replaces the earlier record.
  CCharacterRecord record{};
  record.category = category;
  record.rarity = rarity;
  std::wcsncpy(record.name, name, CHARACTER_NAME_CHARS - 1);
  g_CharacterTable[id] = record;
}

// A fresh save folder and a new game with a small set of made-up cards.
class SavesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/vellamor-saves-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // Widens the path byte by byte, which is enough because this path is plain ASCII.
    std::wstring wide(folder_.native().begin(), folder_.native().end());
    // Clearing the whole buffer first leaves a terminator after the copy, which stops one
    // character short.
    std::memset(g_AppState.saveFolder, 0, sizeof g_AppState.saveFolder);
    std::wcsncpy(g_AppState.saveFolder, wide.c_str(), SAVE_FOLDER_CHARS - 1);

    BuildGrowthTables();
    g_CharacterTable.clear();
    // Category and rarity matter to the summaries: only common character cards are counted there,
    // so the list also has an uncommon character and a common item.
    AddTestCharacter(L"CHR_ALPHA", CATEGORY_CHARACTER, RARITY_C, L"Alpha");
    AddTestCharacter(L"CHR_BRAVO", CATEGORY_CHARACTER, RARITY_C, L"Bravo");
    AddTestCharacter(L"CHR_CHARLIE", CATEGORY_CHARACTER, RARITY_UC, L"Charlie");
    AddTestCharacter(L"CHR_DELTA", CATEGORY_CHARACTER, RARITY_C, L"Delta");
    AddTestCharacter(L"CHR_ECHO", CATEGORY_CHARACTER, RARITY_UR, L"Echo");
    AddTestCharacter(L"CHR_FOX", CATEGORY_CHARACTER, RARITY_UR, L"Fox");
    AddTestCharacter(L"CHR_ZB", CATEGORY_CHARACTER, RARITY_R, L"ZUBBI");
    AddTestCharacter(L"CHR_PR", CATEGORY_CHARACTER, RARITY_R, L"Prosk");
    AddTestCharacter(L"CHR_JU", CATEGORY_CHARACTER, RARITY_SR, L"Juvessa");
    AddTestCharacter(L"ITM_POTION", CATEGORY_ITEM, RARITY_C, L"Potion");
    AddTestCharacter(L"ITM_OD", CATEGORY_ITEM, RARITY_R, L"Odek");

    // Place flags are part of the slot file, so a flag left by an earlier test would change the
    // bytes expected in this one.
    std::memset(g_SaveData.placeFlags, 0, sizeof g_SaveData.placeFlags);
    NewGameData(1);
  }
  void TearDown() override {
    g_CharacterTable.clear();
    // With an error code remove_all does not throw, so a failed clean-up cannot end the test run.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // One digit is appended to \"slot0\", so slot 1 is slot01.sav.
  std::filesystem::path Slot(int i) const { return folder_ / ("slot0" + std::to_string(i) + ".sav"); }
  std::filesystem::path folder_;
};
