// The story's content check: on a small tree it finds what is missing or unusable; on the baked
// tree it reports what the story still waits for.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "platform/os/os.h"
#include "story/content_check.h"
#include "story_fixture.h"

namespace {

using story_test::StoryFixture;

// Looks for a part of an entry, so the tests need not repeat the full path or wording of a report
// line. An empty list gives false.
bool Has(const std::vector<std::wstring>& list, const std::wstring& part) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::wstring& s) { return s.find(part) != std::wstring::npos; });
}

class StoryContent : public StoryFixture {};

TEST_F(StoryContent, FindsMissingFilesUnknownCardsAndOverLongLines) {
  // Uses five kinds of command, and the files they name are written below. The stand なし names no
  // picture, so the report must not ask for one.
  WriteScript(
      "script/1話/good.txt",
      "<act>\ntype\t= 台詞\nside\t= 0\nstand\t= ナビ.bmp\ntext\t= Hi\n</act>\n"
      "<act>\ntype\t= 台詞\nside\t= 1\nstand\t= なし\ntext\t= -\n</act>\n"
      "<act>\ntype\t= 背景\nbgp\t= 教室.bmp\n</act>\n<act>\ntype\t= 効果音\nsound\t= ドア.wav\n</act>\n"
      "<act>\ntype\t= 音楽\nbgm\t= 日常.mp3\n</act>\n<act>\ntype\t= カード\ncard\t= "
      "CHR_ZUBBI\n</act>\n[EOF]\n");
  // One byte is enough, since the check must accept these files without reading them as pictures
  // or sounds.
  for (const char* f : {"texture/会話/ナビ.bmp", "texture/背景/会話用/教室.bmp", "sound/会話用/ドア.wav",
                        "bgm/会話用/日常.mp3"})
    WriteBytes(f, "x");
  // The text is the fifth line of the file, and its 7 leading characters and 300 letters make 307,
  // over the limit of 255. The picture is never written.
  WriteScript("script/1話/bad.txt",
              "<act>\ntype\t= 台詞\nside\t= 0\nstand\t= 誰.bmp\ntext\t= " + std::string(300, 'a') +
                  "\n</act>\n<act>\ntype\t= カード\ncard\t= CHR_NOBODY\n</act>\n[EOF]\n");
  WriteScript("script/1話/empty.txt", "[EOF]\n");
  WriteScript("script/バトル/ok.txt", "背景\t= 道.bmp\nＢＧＭ\t= 戦い.mp3\n人数\t= [ 1 ]\nCHR_BODRIGO 1\n");
  WriteBytes("texture/背景/戦闘用/道.bmp", "x");
  WriteBytes("bgm/戦闘用/戦い.mp3", "x");
  WriteScript("script/バトル/broken.txt", "nothing here\n");

  const CStoryContentReport good = CheckStoryScripts({L"1話\\good.txt"}, {L"ok.txt"});
  EXPECT_TRUE(good.missing.empty()) << WideToUtf8(good.missing.empty() ? L"" : good.missing[0]);
  EXPECT_TRUE(good.refused.empty()) << WideToUtf8(good.refused.empty() ? L"" : good.refused[0]);

  // One call gathers the faults of all scripts. Files that do not exist go to missing, and files
  // that exist but cannot be used go to refused.
  const CStoryContentReport bad =
      CheckStoryScripts({L"1話\\bad.txt", L"1話\\empty.txt", L"1話\\none.txt"}, {L"broken.txt", L"gone.txt"});
  EXPECT_TRUE(Has(bad.missing, L"誰.bmp"));
  EXPECT_TRUE(Has(bad.missing, L"none.txt"));
  EXPECT_TRUE(Has(bad.missing, L"gone.txt"));
  EXPECT_TRUE(Has(bad.refused, L"bad.txt: line 5 is longer than 255"));
  EXPECT_TRUE(Has(bad.refused, L"CHR_NOBODY"));
  EXPECT_TRUE(Has(bad.refused, L"empty.txt: no command"));
  EXPECT_TRUE(Has(bad.refused, L"broken.txt"));
}

// Runs without the fixture, so it builds the tables itself before the check and resets the program
// folder afterwards for later tests.
TEST(StoryContentOfTheTree, EveryFileTheStoryNamesIsThere) {
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  const CStoryContentReport report = CheckStoryContent();
  OsSetProgramFolder(L"");
  EXPECT_EQ(report.conversations, 135u);
  EXPECT_EQ(report.battles, 63u);
  // All entries are joined, so one failure shows the whole list.
  std::string text;
  for (const std::wstring& m : report.missing) text += "  missing " + WideToUtf8(m) + "\n";
  for (const std::wstring& r : report.refused) text += "  refused " + WideToUtf8(r) + "\n";
  EXPECT_TRUE(report.missing.empty() && report.refused.empty()) << text;
}

}  // namespace
