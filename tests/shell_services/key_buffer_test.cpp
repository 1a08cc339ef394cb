#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "shell/input_actions.h"
#include "shell/key_buffer.h"
#include "shell/settings.h"

namespace {

class KeyBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer_ = new CKeyBuffer();
    g_KeyBuffer = buffer_;
  }
  void TearDown() override {
    g_KeyBuffer = nullptr;
    delete buffer_;
  }
  CKeyBuffer* buffer_ = nullptr;
};

TEST_F(KeyBufferTest, CharactersOfOneDispatchAllArriveInOrder) {
  struct Case {
    const char* what;
    std::vector<uintptr_t> messages;  // the character messages of one dispatch, back to back
    std::wstring expected;
  };
  const Case cases[] = {
      {"an input method commit and a code point outside the basic plane",
       {0x65E5, 0x672C, 0x8A9E, 0x1F600},
       L"日本語\U0001F600"},
      {"the same emoji as two UTF-16 halves", {0x65E5, 0x672C, 0x8A9E, 0xD83D, 0xDE00}, L"日本語\U0001F600"},
      {"a fast typist", {'a', 'b', 'c', 'd', 'e'}, L"abcde"},
      {"control characters are kept for the field", {'x', 8, 13, 27}, L"x\b\r\x1b"},
      {"a lone second half carries nothing", {'a', 0xDE00, 'b'}, L"ab"},
      {"a first half without its second is dropped", {0xD83D, 'c'}, L"c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    buffer_->Clear();
    buffer_->Enable();
    for (uintptr_t m : c.messages) OnTypedCharacter(m);
    EXPECT_EQ(buffer_->TakeText(), c.expected);
  }
}

TEST_F(KeyBufferTest, OffBufferDropsAndTakeEmpties) {
  OnTypedCharacter('a');  // not enabled after construction
  EXPECT_EQ(buffer_->TakeText(), L"");
  buffer_->Enable();
  OnTypedCharacter('b');
  OnTypedCharacter(0xD83D);
  buffer_->Disable();
  OnTypedCharacter(0xDE00);  // the half of a pair cut by switching off
  OnTypedCharacter('c');
  buffer_->Enable();
  OnTypedCharacter('d');
  // "b" was typed into a field that closed before taking it: it is not the next field's.
  EXPECT_EQ(buffer_->TakeText(), L"d");
  EXPECT_EQ(buffer_->TakeText(), L"");
}

// A key's own character is dropped when the field takes that key as one of its actions, by the
// player's bindings as they stand: the key performs the action and types nothing. Keys the
// field does not take, and text no single key typed, are typed.
TEST_F(KeyBufferTest, AKeyTheFieldTakesAsAnActionTypesNothing) {
  const CGameConfig saved = g_GameConfig;
  SetDefaultKeyBindings(g_GameConfig.keyBindings[0]);
  constexpr int kZ = 44, kX = 45, kA = 30, kReturn = 28, kEscape = 1;
  const uint16_t menu = ActionBits({ACT_UP, ACT_DOWN, ACT_DECIDE, ACT_CANCEL, ACT_PAUSE});
  struct Press {
    wchar_t character;
    int key;  // 0: text no single key typed
    bool repeat;
  };
  struct Case {
    const char* what;
    uint16_t actions;
    std::vector<Press> presses;
    std::wstring typed;
  };
  const Case cases[] = {
      {"Decide and Cancel in a menu", menu, {{'z', kZ, false}, {'x', kX, false}, {'a', kA, false}}, L"a"},
      {"Pause's Escape in a menu", menu, {{27, kEscape, false}, {13, kReturn, false}}, L"\r"},
      {"a typed line takes neither", TYPED_LINE_ACTIONS, {{'z', kZ, false}, {'x', kX, false}}, L"zx"},
      {"a held action key's repeats", menu, {{'z', kZ, false}, {'z', kZ, true}, {'z', kZ, true}}, L""},
      {"text of no single key", menu, {{'z', 0, false}, {0x65E5, 0, false}}, L"z\u65E5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    buffer_->Enable(c.actions);
    buffer_->actionKey = 0;
    for (const Press& p : c.presses) OnTypedCharacter(p.character, CharMessageParam(p.key, p.repeat));
    EXPECT_EQ(buffer_->TakeText(), c.typed);
  }

  // Decide held on a menu row that opens a typed line: the held key's repeats are the press's,
  // not typing; a fresh press of it types.
  buffer_->Enable(menu);
  OnTypedCharacter('z', CharMessageParam(kZ, false));
  buffer_->SetFieldActions(TYPED_LINE_ACTIONS);
  OnTypedCharacter('z', CharMessageParam(kZ, true));
  OnTypedCharacter('z', CharMessageParam(kZ, false));
  OnTypedCharacter('z', CharMessageParam(kZ, true));
  EXPECT_EQ(buffer_->TakeText(), L"zz");
  // So are the repeats of a key pressed while no field listened (Enter opening the chat).
  buffer_->Disable();
  OnTypedCharacter(13, CharMessageParam(kReturn, false));
  buffer_->Enable();
  OnTypedCharacter(13, CharMessageParam(kReturn, true));
  OnTypedCharacter('h', CharMessageParam(35, false));
  EXPECT_EQ(buffer_->TakeText(), L"h");

  // Settings -> Controls put Left on A: A moves the caret of a typed line and types nothing,
  // while Z, no longer Decide's, still types.
  ASSERT_TRUE(BindKey(g_GameConfig.keyBindings[0], kA, ACT_LEFT));
  OnTypedCharacter('a', CharMessageParam(kA, false));
  OnTypedCharacter('z', CharMessageParam(kZ, false));
  EXPECT_EQ(buffer_->TakeText(), L"z");
  g_GameConfig = saved;
}

TEST_F(KeyBufferTest, NoBufferIgnoresCharacters) {
  g_KeyBuffer = nullptr;
  OnTypedCharacter('a');
  EXPECT_EQ(buffer_->TakeText(), L"");
}

TEST(TextConverter, RoundTripsAndEmptyTexts) {
  CTextConverter converter;
  const std::wstring texts[] = {L"ロビー「ヴェラモール」へようこそ", L"mixed 日本 text", L"\U0001F600 emoji",
                                L"plain"};
  for (const std::wstring& t : texts) {
    const std::string utf8 = converter.WideToUtf8(t);
    EXPECT_EQ(converter.Utf8ToWide(utf8), t);
    std::wstring out = L"old";
    EXPECT_EQ(&converter.Utf8ToWide(out, utf8), &out);
    EXPECT_EQ(out, t);
  }
  EXPECT_EQ(converter.WideToUtf8(L"日本語"), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  EXPECT_EQ(converter.WideToUtf8(L""), "");
  EXPECT_EQ(converter.Utf8ToWide(std::string()), L"");
}

}  // namespace
