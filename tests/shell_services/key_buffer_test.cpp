#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/key_buffer.h"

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
  EXPECT_EQ(buffer_->TakeText(), L"bd");
  EXPECT_EQ(buffer_->TakeText(), L"");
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
