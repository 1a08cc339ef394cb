// The conversation-script reader over fixture scripts: acts, keys and their matching rules,
// the end of the script, encodings and line ends, and values that would leave their folder.
#include <gtest/gtest.h>

#include "platform/os/os.h"
#include "story/conversation_script.h"
#include "story_fixture.h"

namespace {

using story_test::StoryFixture;

// Splits at each line feed and hands the lines to ParseConversationLines without touching a file.
// The loop runs while pos <= text.size(), so text ending in a line feed also gives a last empty
// line: "a\n" becomes "a" and "". Empty text gives one empty line, not an empty list.
std::vector<CConversationCommand> Parse(const std::wstring& text) {
  std::vector<CConversationCommand> out;
  std::vector<std::wstring> lines;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  ParseConversationLines(lines, out);
  return out;
}

// The base class supplies the temporary game folder and WriteScript, which the tests that load
// from a file rely on. The others go through Parse and hold their script in the test itself.
class ConversationScript : public StoryFixture {};

// The eight acts give one command each, in script order, so cmds[i] is checked against types[i].
// The last act has no keys and shows what a command holds before any line sets it.
TEST_F(ConversationScript, EveryKeyAndEveryTypeWord) {
  const auto cmds = Parse(
      L"<act>\ntype\t= 台詞\nside\t= 1\nstand\t= ナビ.bmp\ntext\t= Hello there, friend.\n</act>\n"
      L"<act>\ntype\t= カード\ncard\t= CHR_ZUBBI\n</act>\n"
      L"<act>\ntype\t= 背景\nbgp\t= 教室.bmp\n</act>\n"
      L"<act>\ntype\t= 効果音\nsound\t= ドア.wav\n</act>\n"
      L"<act>\ntype\t= 音楽\nbgm\t= 日常.mp3\n</act>\n"
      L"<act>\ntype\t= ホワイトイン\n</act>\n"
      L"<act>\ntype\t= ホワイトアウト\n</act>\n"
      L"<act>\n</act>\n[EOF]\n");
  ASSERT_EQ(cmds.size(), 8u);
  const int types[] = {CONV_LINE,  CONV_CARD,     CONV_BACKGROUND, CONV_SOUND,
                       CONV_MUSIC, CONV_WHITE_IN, CONV_WHITE_OUT,  CONV_NONE};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(cmds[i].type, types[i]) << i;
  EXPECT_EQ(cmds[0].side, 1);
  EXPECT_EQ(cmds[0].stand, L"ナビ.bmp");
  EXPECT_EQ(cmds[0].text, L"Hello there, friend.");
  EXPECT_EQ(cmds[1].card, L"CHR_ZUBBI");
  // Only the background value comes back with a folder put in front; stand, sound and bgm come
  // back as they were written.
  EXPECT_EQ(cmds[2].bgp, L"\\会話用\\教室.bmp");
  EXPECT_EQ(cmds[3].sound, L"ドア.wav");
  EXPECT_EQ(cmds[4].bgm, L"日常.mp3");
  // Defaults of an act without keys.
  EXPECT_EQ(cmds[7].side, -1);
  EXPECT_TRUE(cmds[7].text.empty() && cmds[7].stand.empty() && cmds[7].bgm.empty() && cmds[7].card.empty());
}

// Each row is parsed as the only line of its own act, so a field that the line does not set must
// still hold its default: CONV_NONE, side -1 and an empty stand. An ignored line therefore looks
// the same as an act without keys.
TEST_F(ConversationScript, MatchingRulesOfAKeyLine) {
  struct Case {
    const wchar_t* line;
    int type;
    int side;
    const wchar_t* stand;
  };
  const Case cases[] = {
      {L"type=台詞", CONV_LINE, -1, L""},            // no blanks around "="
      {L"type \t  =\t 台詞", CONV_LINE, -1, L""},    // tabs and blanks mixed
      {L" type\t= 台詞", CONV_NONE, -1, L""},        // the key must start the line
      {L"type\t台詞", CONV_NONE, -1, L""},           // no "="
      {L"type\t= 台詞 カード", CONV_LINE, -1, L""},  // only the first word counts
      {L"side\t= -3", CONV_NONE, -3, L""},
      {L"side\t= +1x", CONV_NONE, 1, L""},                   // digits, then anything
      {L"side\t= one", CONV_NONE, -1, L""},                  // not a number: ignored
      {L"side\t= 99999999999", CONV_NONE, 2147483647, L""},  // saturates
      {L"side\t=", CONV_NONE, -1, L""},                      // no value
      {L"stand\t= a.bmp b.bmp", CONV_NONE, -1, L"a.bmp"},    // two words: the first
      {L"stander\t= a.bmp", CONV_NONE, -1, L""},             // a longer key is not the key
  };
  for (const Case& c : cases) {
    const auto cmds = Parse(std::wstring(L"<act>\n") + c.line + L"\n</act>\n");
    ASSERT_EQ(cmds.size(), 1u) << WideToUtf8(c.line);
    EXPECT_EQ(cmds[0].type, c.type) << WideToUtf8(c.line);
    EXPECT_EQ(cmds[0].side, c.side) << WideToUtf8(c.line);
    EXPECT_EQ(cmds[0].stand, c.stand) << WideToUtf8(c.line);
  }
}

// In the first act the unknown word leaves CONV_LINE in place, while the second side line replaces
// 0 with 1. The none word does not clear a value: in the third act the earlier tune stays, and in
// the second the field is empty only because nothing had filled it.
TEST_F(ConversationScript, LaterLinesWinButUnknownWordsAndTheNoneWordChangeNothing) {
  const auto cmds = Parse(
      L"<act>\ntype\t= 台詞\ntype\t= ダンス\nside\t= 0\nside\t= 1\n</act>\n"
      L"<act>\ntype\t= 音楽\nbgm\t= なし\n</act>\n"
      L"<act>\ntype\t= 音楽\nbgm\t= 戦い.mp3\nbgm\t= なし\n</act>\n");
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].type, CONV_LINE);
  EXPECT_EQ(cmds[0].side, 1);
  EXPECT_TRUE(cmds[1].bgm.empty()) << "the none word fades the music out";
  EXPECT_EQ(cmds[2].bgm, L"戦い.mp3");
}

// The full-width at sign becomes a line feed. Blanks between "=" and the first word are dropped,
// but inner and trailing ones stay.
TEST_F(ConversationScript, TextBreaksAtTheAtSignAndKeepsFourWrappedLines) {
  const auto cmds = Parse(
      L"<act>\ntext\t= One＠Two＠Three\n</act>\n"
      L"<act>\ntext\t=   spaces  inside   stay \n</act>\n"
      L"<act>\ntext\t= a＠b＠c＠d＠e＠f\n</act>\n");
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].text, L"One\nTwo\nThree");
  EXPECT_EQ(cmds[1].text, L"spaces  inside   stay ");
  // Seven characters are four letters and the three breaks between them. The search for "e" then
  // covers the whole text, so the fifth piece must not turn up anywhere after them either.
  EXPECT_EQ(cmds[2].text.substr(0, 7), L"a\nb\nc\nd") << "four lines kept";
  EXPECT_EQ(cmds[2].text.find(L'e'), std::wstring::npos);
}

// Inside an open act, "[EOF]" and a second "<act>" are passed over, so the text line after them
// still belongs to the first command. Later " [EOF]" with its leading blank does not stop the
// reading, while the exact "[EOF]" does: the music act behind it would have made a fourth command.
TEST_F(ConversationScript, StructureOutsideAndInsideActs) {
  // Free text between acts, "[EOF]" and "<act>" inside an act, lines with surrounding blanks.
  const auto cmds = Parse(
      L"a comment\n\n<act> \n<act>\ntype\t= 台詞\n[EOF]\n<act>\ntext\t= still the first\n</act>\n"
      L"free text\n<act>\ntype\t= 効果音\n</act>\n [EOF]\n<act>\n</act>\n[EOF]\n<act>\ntype\t= "
      L"音楽\n</act>\n");
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].type, CONV_LINE);
  EXPECT_EQ(cmds[0].text, L"still the first");
  EXPECT_EQ(cmds[1].type, CONV_SOUND);
  EXPECT_EQ(cmds[2].type, CONV_NONE) << "only an exact [EOF] line ends the script";
}

// The second act has neither a closing line nor a line feed after its last value, yet it is
// returned with both keys set.
TEST_F(ConversationScript, TheEndOfTheFileEndsTheScriptAndItsOpenAct) {
  EXPECT_TRUE(Parse(L"[EOF]").empty());
  EXPECT_TRUE(Parse(L"").empty());
  const auto cmds = Parse(L"<act>\ntype\t= 台詞\n</act>\n<act>\ntype\t= 背景\nbgp\t= 夜.bmp");
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[1].type, CONV_BACKGROUND);
  EXPECT_EQ(cmds[1].bgp, L"\\会話用\\夜.bmp");
}

// All four pairings of mark and line end must load alike. The text comparison is the sharp one:
// trailing blanks of a text value are kept, so a carriage return left on the line would show up
// there.
TEST_F(ConversationScript, FilesWithOrWithoutAByteOrderMarkAndEitherLineEnd) {
  const std::string text = "<act>\ntype\t= 台詞\nside\t= 1\ntext\t= こんにちは\n</act>\n[EOF]\n";
  int n = 0;
  for (bool bom : {true, false}) {
    for (bool crlf : {true, false}) {
      const std::string name = "t" + std::to_string(n++) + ".txt";
      WriteScript("script/" + name, text, bom, crlf);
      std::vector<CConversationCommand> cmds;
      ASSERT_TRUE(LoadConversationScript(Utf8ToWide(name), cmds)) << bom << crlf;
      ASSERT_EQ(cmds.size(), 1u) << bom << crlf;
      EXPECT_EQ(cmds[0].type, CONV_LINE) << bom << crlf;
      EXPECT_EQ(cmds[0].text, L"こんにちは") << bom << crlf;
    }
  }
  // A missing file returns false, while a file that holds only the end line returns true with no
  // commands. Callers can thus tell a failed load from an empty script.
  std::vector<CConversationCommand> none;
  EXPECT_FALSE(LoadConversationScript(L"missing.txt", none));
  WriteScript("script/eof.txt", "[EOF]\n");
  EXPECT_TRUE(LoadConversationScript(L"eof.txt", none));
  EXPECT_TRUE(none.empty());
}

// The 300 letters stand on one line with the side key on the next. Side has a default of -1, so
// the value 1 shows that reading went on correctly after the long line.
TEST_F(ConversationScript, AnOverLongLineIsReadWhole) {
  const std::string word(300, 'x');
  WriteScript("script/long.txt", "<act>\ntype\t= 台詞\ntext\t= " + word + "\nside\t= 1\n</act>\n");
  std::vector<CConversationCommand> cmds;
  ASSERT_TRUE(LoadConversationScript(L"long.txt", cmds));
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].side, 1) << "the rest of the long line was not taken for further lines";
}

// Both kinds of slash separate folders, and ".." is refused only as a whole part of the path, so
// "..a.bmp" passes. "sub/.." is refused although it would not climb above the starting folder, and
// "c:a.wav" although no slash follows the drive.
TEST_F(ConversationScript, PathValuesThatLeaveTheirFolderAreRefused) {
  struct Case {
    const wchar_t* value;
    bool safe;
  };
  const Case cases[] = {
      {L"ナビ.bmp", true},       {L"sub/ナビ.bmp", true}, {L"sub\\deeper\\a.wav", true},
      {L"..a.bmp", true},        {L"../a.bmp", false},    {L"a\\..\\..\\b", false},
      {L"\\etc\\passwd", false}, {L"/etc/passwd", false}, {L"C:\\Windows\\a.wav", false},
      {L"c:a.wav", false},       {L"sub/..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeScriptPath(c.value), c.safe) << WideToUtf8(c.value);
  // The length is given because a string built from the pointer alone would stop at the zero and
  // hold just "a". With 7 the zero and "b.bmp" behind it are part of the value.
  EXPECT_FALSE(IsSafeScriptPath(std::wstring(L"a\0b.bmp", 7)));

  for (const wchar_t* key : {L"stand", L"sound", L"bgm", L"bgp"}) {
    const auto cmds =
        Parse(std::wstring(L"<act>\n") + key + L"\t= ok.bmp\n" + key + L"\t= ..\\..\\save.bmp\n</act>\n");
    ASSERT_EQ(cmds.size(), 1u);
    // Each act sets one of the four fields and the others stay empty, so joining them lets the
    // same checks serve every key. The checks search instead of comparing because bgp has its
    // folder in front.
    const std::wstring kept = cmds[0].stand + cmds[0].sound + cmds[0].bgm + cmds[0].bgp;
    EXPECT_NE(kept.find(L"ok.bmp"), std::wstring::npos) << WideToUtf8(key) << ": the earlier value stays";
    EXPECT_EQ(kept.find(L".."), std::wstring::npos) << WideToUtf8(key);
  }
}

}  // namespace
