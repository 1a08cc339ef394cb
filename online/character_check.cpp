/*
 * Decides character by character whether text is acceptable. IsAllowed walks the switched-on
 * classes, asks each one's range test, and falls back on the list of extra characters. The
 * switches and the list only ever add permissions: an extra character passes even when its own
 * class is off.
 */
#include "online/character_check.h"

#include <algorithm>

namespace {

// Both ends are included. The cast to an unsigned type turns a negative wchar_t into a huge value,
// which falls outside every range used here.
bool InRange(wchar_t c, unsigned low, unsigned high) {
  const auto unit = static_cast<unsigned long>(c);
  return unit >= low && unit <= high;
}

}  // namespace

// One value sets all the switches, the spare class included; the extra list starts empty.
CQMR_CharacterCheck::CQMR_CharacterCheck(bool initial) {
  std::fill(classEnabled, classEnabled + CHAR_CLASS_COUNT, initial);
}

bool CQMR_CharacterCheck::IsAllowed(wchar_t c) {
  // Each class asks its own test, through the virtual table, so a derived check may change one.
  const auto inClass = [this](int characterClass, wchar_t ch) {
    switch (characterClass) {
      case CHAR_CLASS_LATIN:
        return IsLatin(ch);
      case CHAR_CLASS_CJK_PUNCTUATION:
        return IsCjkPunctuation(ch);
      case CHAR_CLASS_HIRAGANA:
        return IsHiragana(ch);
      case CHAR_CLASS_KATAKANA:
        return IsKatakana(ch);
      case CHAR_CLASS_FULLWIDTH:
        return IsFullWidthForm(ch);
      case CHAR_CLASS_CJK_IDEOGRAPH:
        return IsCjkIdeograph(ch);
      case CHAR_CLASS_CJK_EXTENSION_A:
        return IsCjkExtensionA(ch);
      default:
        return IsSpareClass(ch);
    }
  };
  for (int i = 0; i < CHAR_CLASS_COUNT; ++i)
    if (classEnabled[i] && inClass(i, c)) return true;
  return std::find(extraCharacters.begin(), extraCharacters.end(), c) != extraCharacters.end();
}

bool CQMR_CharacterCheck::IsClassEnabled(int characterClass) {
  return characterClass >= 0 && characterClass < CHAR_CLASS_COUNT && classEnabled[characterClass];
}

void CQMR_CharacterCheck::SetClassEnabled(int characterClass, bool on) {
  if (characterClass >= 0 && characterClass < CHAR_CLASS_COUNT) classEnabled[characterClass] = on;
}

// Appends without looking for duplicates; a repeated character only lengthens the search in
// IsAllowed.
void CQMR_CharacterCheck::AddExtraCharacters(const std::vector<wchar_t>& characters) {
  extraCharacters.insert(extraCharacters.end(), characters.begin(), characters.end());
}

// Returns the list itself, so changes made through the reference affect IsAllowed at once.
std::vector<wchar_t>& CQMR_CharacterCheck::GetExtraCharacters() {
  return extraCharacters;
}

void CQMR_CharacterCheck::ClearExtraCharacters() {
  extraCharacters.clear();
}

// Leaves out the control characters below 0x20, such as tab and newline, and 0x7F.
bool CQMR_CharacterCheck::IsLatin(wchar_t c) {
  return InRange(c, 0x20, 0x7E) || InRange(c, 0x80, 0xFF);
}
bool CQMR_CharacterCheck::IsCjkPunctuation(wchar_t c) {
  return InRange(c, 0x3000, 0x303F);
}
bool CQMR_CharacterCheck::IsHiragana(wchar_t c) {
  return InRange(c, 0x3040, 0x309F);
}
bool CQMR_CharacterCheck::IsKatakana(wchar_t c) {
  return InRange(c, 0x30A0, 0x30FF);
}
bool CQMR_CharacterCheck::IsFullWidthForm(wchar_t c) {
  return InRange(c, 0xFF00, 0xFFEF);
}
bool CQMR_CharacterCheck::IsCjkIdeograph(wchar_t c) {
  return InRange(c, 0x4E00, 0x9FAF);
}
bool CQMR_CharacterCheck::IsCjkExtensionA(wchar_t c) {
  return InRange(c, 0x3400, 0x4DBF);
}
bool CQMR_CharacterCheck::IsSpareClass(wchar_t) {
  return false;
}
