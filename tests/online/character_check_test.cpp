// Which characters a chat line may hold.
#include "online/character_check.h"

#include <gtest/gtest.h>

namespace {

// One checker runs through the whole table and is then changed in place, so the later checks rest
// on the extra characters and class switches set before them.
TEST(CharacterCheck, ClassesAndExtraCharacters) {
  CQMR_CharacterCheck check(true);
  struct Case {
    // Where wchar_t has 16 bits, 0x1F600 is cut to 0xF600 and -1 becomes 0xFFFF; the expected
    // refusal holds for either width.
    wchar_t c;
    bool allowed;
  } cases[] = {
      {L'A', true},
      {L'\u00E9', true},
      {L'~', true},
      {L' ', true},
      {L'\u3002', true},
      {L'\u3042', true},
      {L'\u30A2', true},
      {L'\uFF21', true},
      {L'\u6F22', true},
      {L'\u3400', true},
      {L'\u9FAF', true},
      {L'\u4DBF', true},
      {L'\u007F', false},
      {L'\t', false},
      {L'\n', false},
      {L'\u2605', false},
      {L'\uAC00', false},
      {L'\uFFF0', false},
      {L'\u0100', false},
      {static_cast<wchar_t>(0xD800), false},
      {static_cast<wchar_t>(0x1F600), false},
      {static_cast<wchar_t>(-1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(check.IsAllowed(c.c), c.allowed) << std::hex << static_cast<long>(c.c);

  // The table above has U+2605 refused, so only this list can let it in.
  check.AddExtraCharacters({L'\u266A', L'\u2606', L'\u2605', L'\u2605'});
  EXPECT_TRUE(check.IsAllowed(L'\u2605'));
  EXPECT_EQ(check.GetExtraCharacters().size(), 4u);  // a character added twice stands twice

  // Switching a class off.
  check.SetClassEnabled(CHAR_CLASS_FULLWIDTH, false);
  EXPECT_FALSE(check.IsAllowed(L'\uFF21'));
  EXPECT_TRUE(check.IsAllowed(L'A'));
  check.SetClassEnabled(CHAR_CLASS_FULLWIDTH, true);
  // Fullwidth is back on before Latin goes off, so U+FF21 passing below shows that each class
  // switches alone.
  check.SetClassEnabled(CHAR_CLASS_LATIN, false);
  EXPECT_FALSE(check.IsAllowed(L'A'));
  EXPECT_TRUE(check.IsAllowed(L'\uFF21'));
  // Numbers outside the classes change nothing.
  for (int bad : {8, -1}) {
    check.SetClassEnabled(bad, false);
    EXPECT_FALSE(check.IsClassEnabled(bad));
  }
  // The spare class is on but does not take 'A', which is why 'A' was refused once Latin was off.
  EXPECT_TRUE(check.IsClassEnabled(CHAR_CLASS_SPARE));
  EXPECT_FALSE(check.IsSpareClass(L'A'));

  // Extra characters stand whatever the classes say, until cleared.
  CQMR_CharacterCheck none(false);
  none.AddExtraCharacters({L'x'});
  EXPECT_TRUE(none.IsAllowed(L'x'));
  EXPECT_FALSE(none.IsAllowed(L'y'));
  none.ClearExtraCharacters();
  EXPECT_FALSE(none.IsAllowed(L'x'));
}

// IsAllowed asks the class tests through the virtual table.
TEST(CharacterCheck, ADerivedTestChangesItsClass) {
  struct NoDigits : CQMR_CharacterCheck {
    NoDigits() : CQMR_CharacterCheck(true) {}
    // '7' passes the base test and is dropped here; no other class takes it, so IsAllowed refuses
    // it.
    bool IsLatin(wchar_t c) override { return CQMR_CharacterCheck::IsLatin(c) && (c < L'0' || c > L'9'); }
  } check;
  EXPECT_TRUE(check.IsAllowed(L'a'));
  EXPECT_FALSE(check.IsAllowed(L'7'));
}

}  // namespace
