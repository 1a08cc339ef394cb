// CQMR_CharacterCheck: which characters may appear in chat text: eight switchable classes of
// UTF-16 code units and a list of single extra characters allowed whatever the classes say.
#pragma once

#include <vector>

enum CharacterClass {
  CHAR_CLASS_LATIN = 0,            // U+0020..U+007E, U+0080..U+00FF
  CHAR_CLASS_CJK_PUNCTUATION = 1,  // U+3000..U+303F
  CHAR_CLASS_HIRAGANA = 2,         // U+3040..U+309F
  CHAR_CLASS_KATAKANA = 3,         // U+30A0..U+30FF
  CHAR_CLASS_FULLWIDTH = 4,        // U+FF00..U+FFEF
  CHAR_CLASS_CJK_IDEOGRAPH = 5,    // U+4E00..U+9FAF
  CHAR_CLASS_CJK_EXTENSION_A = 6,  // U+3400..U+4DBF
  CHAR_CLASS_SPARE = 7,            // nothing
  CHAR_CLASS_COUNT = 8,
};

class CQMR_CharacterCheck {
 public:
  explicit CQMR_CharacterCheck(bool initial);
  virtual ~CQMR_CharacterCheck() = default;

  // An enabled class whose test takes c, or one of the extra characters.
  virtual bool IsAllowed(wchar_t c);
  virtual bool IsClassEnabled(int characterClass);            // false outside 0..7
  virtual void SetClassEnabled(int characterClass, bool on);  // ignored outside 0..7
  virtual void AddExtraCharacters(const std::vector<wchar_t>& characters);
  virtual std::vector<wchar_t>& GetExtraCharacters();
  virtual void ClearExtraCharacters();

  // The class tests, whatever the switches say. A character past U+FFFF is no UTF-16 code unit
  // and belongs to no class.
  virtual bool IsLatin(wchar_t c);
  virtual bool IsCjkPunctuation(wchar_t c);
  virtual bool IsHiragana(wchar_t c);
  virtual bool IsKatakana(wchar_t c);
  virtual bool IsFullWidthForm(wchar_t c);
  virtual bool IsCjkIdeograph(wchar_t c);
  virtual bool IsCjkExtensionA(wchar_t c);
  virtual bool IsSpareClass(wchar_t c);

 protected:
  bool classEnabled[CHAR_CLASS_COUNT];
  std::vector<wchar_t> extraCharacters;
};
