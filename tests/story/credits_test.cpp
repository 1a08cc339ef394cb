// The ending credits: the lines and their places, the subtitle's fade, the scroll with its
// last line held, the close by Decide or by the tune's end (never before 100 updates), the
// fonts and the tune.
#include <gtest/gtest.h>

#include <cwchar>

#include "shell/audio.h"
#include "story/credits.h"
#include "story_fixture.h"

namespace {

using namespace story_test;

const wchar_t* const kEndingTune = L".\\bgm\\システム用\\BGM111-110228-KIZUNA-（エンディング）.mp3";

class Credits : public StoryFixture {
 protected:
  void SetUp() override {
    StoryFixture::SetUp();
    g_Credits = CCreditsState{};
  }
  void TearDown() override {
    if (g_Credits.active) CloseCredits();
    StoryFixture::TearDown();
  }
  static void Update(int times = 1) {
    for (int i = 0; i < times && g_Credits.active; ++i)
      UpdateBgm(), UpdateCredits(), DrawCredits(), EndOfUpdate();
  }
};

TEST_F(Credits, TheLinesStandByTheirRuleAndNameNoOneOutsideTheTeam) {
  OpenCredits();
  const std::vector<CCreditLine>& lines = g_Credits.lines;
  ASSERT_EQ(lines.size(), static_cast<size_t>(CREDITS_LINE_COUNT));
  EXPECT_EQ(std::wstring(lines.front().text), L"Vellamor!");
  EXPECT_EQ(std::wstring(lines.back().text), L"The End");
  struct Heading {
    size_t index;
    const wchar_t* text;
    int32_t slot;
  };
  for (const Heading& h :
       {Heading{1, L"Project Planning / Illustration", 300}, Heading{3, L"Programming", 415},
        Heading{5, L"Resources", 530}, Heading{25, L"Production", 1155}}) {
    EXPECT_EQ(std::wstring(lines[h.index].text), h.text);
    EXPECT_EQ(lines[h.index].slot, h.slot);
  }
  // Each line's distance from the one before: the title at 200, 100 before the first three
  // headings, 15 to a heading's single line, 25 between resources, 150 before "Production",
  // 15 to its line, 150 before "The End".
  const int32_t gaps[CREDITS_LINE_COUNT] = {200, 100, 15, 100, 15, 100, 25, 25, 25, 25, 25, 25,  25, 25,
                                            25,  25,  25, 25,  25, 25,  25, 25, 25, 25, 25, 150, 15, 150};
  int32_t slot = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    slot += gaps[i];
    EXPECT_EQ(lines[i].slot, slot) << i;
    EXPECT_EQ(lines[i].heading, i == 1 || i == 3 || i == 5 || i == 25 ? 1 : 0) << i;
    EXPECT_GT(std::wcslen(lines[i].text), 0u) << i;
  }
  EXPECT_NE(std::wstring(g_CreditsSubtitle).find(L"Vellamor! team"), std::wstring::npos);
  EXPECT_EQ(GetRequestedBgmPath(), kEndingTune);
  EXPECT_EQ(g_Bgm.flags, BGM_STOP_NOW) << "played once, the tune before stopped at once";
}

TEST_F(Credits, TheSubtitleFadesInAndOut) {
  struct Case {
    int32_t timer, level;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{127, 254}, Case{128, 255}, Case{300, 255},
                        Case{500, 255}, Case{501, 253}, Case{627, 1}, Case{628, -1}, Case{2000, -2745}}) {
    EXPECT_EQ(CreditsSubtitleLevel(c.timer), c.level) << c.timer;
  }
}

TEST_F(Credits, LinesScrollOnePixelEveryTwoUpdatesAndTheEndStopsAt228) {
  OpenCredits();
  const std::vector<CCreditLine> lines = g_Credits.lines;
  const CCreditLine& title = lines.front();
  const CCreditLine& end = lines.back();
  struct Case {
    const CCreditLine* line;
    bool last;
    int32_t timer, y;
  };
  for (const Case& c :
       {Case{&title, false, 0, 880}, Case{&title, false, 800, 480}, Case{&title, false, 801, 480},
        Case{&title, false, 802, 479}, Case{&title, false, 2000, -120}, Case{&end, true, 5783, 229},
        Case{&end, true, 5784, 228}, Case{&end, true, 9000, 228}}) {
    EXPECT_EQ(CreditLineY(*c.line, c.last, c.timer), c.y) << c.timer;
  }
}

TEST_F(Credits, NothingClosesThemBefore100UpdatesThenDecideOrTheTunesEndDoes) {
  // No tune plays here (the recording device plays nothing): they close after 100 updates.
  OpenCredits();
  Press(&CActionStates::decide);
  Update(CREDITS_MIN_UPDATES);
  EXPECT_EQ(g_Credits.active, 1) << "Decide in the first 100 updates does nothing";
  EXPECT_EQ(g_Credits.scrollTimer, CREDITS_MIN_UPDATES);
  Update();
  EXPECT_EQ(g_Credits.active, 0);
  EXPECT_EQ(g_Credits.lineFont, -1);
  EXPECT_TRUE(g_Credits.lines.empty());
  EXPECT_EQ(GetRequestedBgmPath(), L"") << "the music fades out";

  // With the tune playing they run on until Decide.
  g_SoundsPlaying = true;
  OpenCredits();
  Update(1000);
  EXPECT_EQ(g_Credits.active, 1);
  EXPECT_EQ(g_Credits.subtitleTimer, 1000);
  Press(&CActionStates::decide);
  Update();
  EXPECT_EQ(g_Credits.active, 0);

  // Or until the tune ends.
  OpenCredits();
  Update(300);
  g_SoundsPlaying = false;
  Update();
  EXPECT_EQ(g_Credits.active, 0);
  EXPECT_EQ(g_Credits.scrollTimer, 300);
}

}  // namespace
