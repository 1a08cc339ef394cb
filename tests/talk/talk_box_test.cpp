#include "talk_fixture.h"

namespace {

TEST_F(TalkTest, TheLineIsTypedOneCharacterAnUpdateAndABreakCostsOne) {
  OpenLobbyTalk(0, L"abc", true);
  EXPECT_EQ(g_LobbyTalk.speakerLabel, L"【ZUBBI】");
  const wchar_t* expected[3] = {L"a", L"ab", L"abc"};
  for (const wchar_t* row : expected) {
    UpdateLobbyTalk();
    EXPECT_EQ(g_LobbyTalk.lines[0], row);
  }
  EXPECT_EQ(g_LobbyTalk.typingPos, g_LobbyTalk.fullText.size());
  UpdateLobbyTalk();
  EXPECT_EQ(g_LobbyTalk.frames, 4);
  CloseLobbyTalk();
  EXPECT_FALSE(g_LobbyTalk.visible);

  // 40 characters of 14 pixels do not fit 436: the wrap breaks at the last blank before.
  const std::wstring text = L"Alright! First let's set some details! Go";
  OpenLobbyTalk(4, text, false);
  const size_t breakAt = g_LobbyTalk.fullText.find(L'\n');
  ASSERT_NE(breakAt, std::wstring::npos);
  for (size_t i = 0; i < breakAt; ++i) UpdateLobbyTalk();
  const std::wstring firstRow = g_LobbyTalk.lines[0];
  UpdateLobbyTalk();  // the break itself
  EXPECT_EQ(g_LobbyTalk.lines[0], firstRow);
  EXPECT_TRUE(g_LobbyTalk.lines[1].empty());
  EXPECT_EQ(g_LobbyTalk.lineIndex, 1);
  UpdateLobbyTalk();
  EXPECT_EQ(g_LobbyTalk.lines[1].size(), 1u);
}

TEST_F(TalkTest, ASpeakerOutsideTheTableShowsNoPortraitAndKeepsTheLabel) {
  OpenLobbyTalk(2, L"x", false);
  CloseLobbyTalk();
  OpenLobbyTalk(16, L"y", false);
  EXPECT_EQ(g_LobbyTalk.portrait, 0);
  EXPECT_EQ(g_LobbyTalk.speakerLabel, L"【Juvessa】");
  OpenLobbyTalk(-1, L"z", false);
  EXPECT_EQ(g_LobbyTalk.portrait, 0);
}

TEST_F(TalkTest, GreetingsComeOncePerSpeakerInSpeakerOrder) {
  Own({{L"CHR_NONAME", 3}, {L"CHR_ZUBBI", 5}, {L"CHR_NONAME", 9}, {L"CHR_ZUBBI", 1}, {L"ITM_MASTER", 1}});
  const std::vector<CLobbyGreeting> lines = CollectLobbyGreetings();
  ASSERT_EQ(lines.size(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i].speaker, 0);
  EXPECT_STREQ(lines[0].text,
               L"I'm having pudding for a snack today. Tomorrow, the day after, every single day.");
  EXPECT_STREQ(lines[3].text, L"I wonder if we can meet someone who has pudding... ");
  EXPECT_EQ(lines[6].speaker, 4);

  // The item card of speaker 7 greets too.
  g_SaveData = CSaveData{};
  Own({{L"ITM_TULVIGONKO", 1}});
  const std::vector<CLobbyGreeting> gonko = CollectLobbyGreetings();
  ASSERT_EQ(gonko.size(), 2u);
  EXPECT_EQ(gonko[0].speaker, 7);
  EXPECT_STREQ(gonko[1].text, L"Gonko smells new prey.");
}

TEST_F(TalkTest, AGreetingIsAnOwnedSpeakersLineAndNoGreetingCardOpensNothing) {
  Own({{L"ITM_MASTER", 1}});
  SayRandomLobbyGreeting();
  EXPECT_FALSE(g_LobbyTalk.visible);

  Own({{L"CHR_ZENK", 4}});
  SayRandomLobbyGreeting();
  ASSERT_TRUE(g_LobbyTalk.visible);
  EXPECT_EQ(g_LobbyTalk.talkCharacter, 5);
  EXPECT_EQ(g_LobbyTalk.fullText, L"Ahahahaha! I'm on fire today!");
  EXPECT_EQ(g_LobbyTalk.showNextMark, 0);
}

// The avatar selection hosted by a record of the test, as the multiplayer scene hosts it.
class AvatarTest : public TalkTest {
 protected:
  void SetUp() override {
    TalkTest::SetUp();
    before_ = g_AvatarSelectHost;
    menuFont_ = MakeFont(L"PixelMplus10 Regular", 20, 2, 1);
    smallFont_ = MakeFont(L"PixelMplus12 Regular", 12, 2, 0);
    g_AvatarSelectHost = {&fields_, &actions_, &stateTimer_, &frameCounter_, &menuFont_, &smallFont_};
  }
  void TearDown() override {
    ReleaseHandle(menuFont_);
    ReleaseHandle(smallFont_);
    g_AvatarSelectHost = before_;
    TalkTest::TearDown();
  }
  void Press(int32_t CActionStates::*action) {
    actions_ = CActionStates{};
    actions_.*action = AS_PRESSED;
    UpdateAvatarSelect();
    actions_ = CActionStates{};
  }
  void OwnNumbered(int n) {
    for (int i = 0; i < n; ++i) Own({{L"CHR_ZUBBI", 1 + i % 30}});
  }

  CAvatarSelectHost before_{};
  CAvatarSelectFields fields_{};
  CActionStates actions_{};
  int32_t stateTimer_ = 0;
  int32_t frameCounter_ = 100;
  int32_t menuFont_ = -1;
  int32_t smallFont_ = -1;
};

TEST_F(AvatarTest, TheFirstChoiceCannotBeCancelledAndIsStoredOnDecide) {
  Own({{L"CHR_PROSK", 7}, {L"CHR_ZUBBI", 12}});
  g_NetworkProfile.avatarLevel = 3;
  OpenAvatarSelect(true);
  EXPECT_STREQ(g_NetworkProfile.avatarCardId, L"CHR_PROSK");
  EXPECT_EQ(g_NetworkProfile.avatarLevel, 3);  // left alone until a decide
  Press(&CActionStates::cancel);
  Press(&CActionStates::pause);
  EXPECT_TRUE(fields_.avatarSelectOpen);
  Press(&CActionStates::down);
  EXPECT_EQ(fields_.avatarCursor, 1);
  EXPECT_EQ(stateTimer_, 0);
  frameCounter_ = 50;  // a decide in the scene's first 50 updates is ignored
  Press(&CActionStates::decide);
  EXPECT_TRUE(fields_.avatarSelectOpen);
  frameCounter_ = 51;
  Press(&CActionStates::decide);
  EXPECT_FALSE(fields_.avatarSelectOpen);
  EXPECT_STREQ(g_NetworkProfile.avatarCardId, L"CHR_ZUBBI");
  EXPECT_EQ(g_NetworkProfile.avatarLevel, 12);
  EXPECT_EQ(talk_test::LoadedSounds(), std::vector<std::wstring>{talk_test::kDecideSound});
}

TEST_F(AvatarTest, ALaterChoiceStartsOnTheNearestLevelAndCancelsWithoutStoring) {
  Own({{L"CHR_ZUBBI", 1}, {L"CHR_PROSK", 20}, {L"CHR_PROSK", 8}, {L"CHR_PROSK", 12}, {L"CHR_PROSK", 10}});
  std::wcscpy(g_NetworkProfile.avatarCardId, L"CHR_PROSK");
  g_NetworkProfile.avatarLevel = 10;
  OpenAvatarSelect(false);
  EXPECT_EQ(fields_.avatarCursor, 4);
  fields_.avatarSelectOpen = 0;
  g_NetworkProfile.avatarLevel = 11;  // 12 and 10 are as near: the first in order wins
  OpenAvatarSelect(false);
  EXPECT_EQ(fields_.avatarCursor, 3);
  fields_.avatarSelectOpen = 0;
  std::wcscpy(g_NetworkProfile.avatarCardId, L"CHR_GONE");
  OpenAvatarSelect(false);
  EXPECT_EQ(fields_.avatarCursor, 0);
  Press(&CActionStates::cancel);
  EXPECT_FALSE(fields_.avatarSelectOpen);
  EXPECT_STREQ(g_NetworkProfile.avatarCardId, L"CHR_GONE");
}

TEST_F(AvatarTest, TheCursorWrapsAndScrolls) {
  Own({{L"CHR_ZUBBI", 1}});
  OpenAvatarSelect(false);
  Press(&CActionStates::up);
  EXPECT_EQ(fields_.avatarCursor, 0);
  Press(&CActionStates::down);
  EXPECT_EQ(fields_.avatarCursor, 0);
  fields_.avatarSelectOpen = 0;

  g_SaveData = CSaveData{};
  OwnNumbered(30);
  OpenAvatarSelect(false);
  const struct {
    int32_t CActionStates::*action;
    int32_t cursor;
  } steps[] = {{&CActionStates::up, 29},         {&CActionStates::down, 0},
               {&CActionStates::scrollDown, 24}, {&CActionStates::scrollDown, 29},
               {&CActionStates::scrollUp, 5},    {&CActionStates::scrollUp, 0},
               {&CActionStates::scrollEnd, 29},  {&CActionStates::scrollTop, 0}};
  for (const auto& step : steps) {
    stateTimer_ = 7;
    Press(step.action);
    EXPECT_EQ(fields_.avatarCursor, step.cursor);
    EXPECT_EQ(stateTimer_, 0);
  }
}

TEST_F(AvatarTest, TheListShowsTwentyFourRowsAroundTheCursor) {
  const struct {
    int32_t cursor, n, first;
  } rows[] = {{20, 30, 6}, {3, 30, 0}, {15, 30, 3}, {0, 1, 0}, {29, 30, 6}, {12, 24, 0}};
  for (const auto& row : rows) EXPECT_EQ(AvatarListFirstRow(row.cursor, row.n), row.first) << row.cursor;

  Own({{L"CHR_ZUBBI", 5}, {L"ITM_MASTER", 1}, {L"CHR_PROSK", 17}});
  const std::wstring zubbi = GetCharacterName(L"CHR_ZUBBI");
  EXPECT_EQ(AvatarRowText(0, false), L"\u3000LV. 5 " + zubbi);
  EXPECT_EQ(AvatarRowText(0, true), L"★LV. 5 " + zubbi);
  EXPECT_EQ(AvatarRowText(2, true), L"★LV.17 " + GetCharacterName(L"CHR_PROSK"));
  EXPECT_EQ(AvatarRowText(1, true), L"\u3000ITEM  " + GetCharacterName(L"ITM_MASTER"));  // no star
}

TEST_F(AvatarTest, TalkAndAvatarCaptures) {
  Own({{L"CHR_ZUBBI", 1}});
  OpenLobbyTalk(0, L"Alright! First let's set some details!", true);
  for (int i = 0; i < 64; ++i) UpdateLobbyTalk();  // the next mark is lit
  Capture("talk_box_first_visit", [] { DrawLobbyTalk(); });
  CloseLobbyTalk();

  Own({{L"ITM_MASTER", 1}, {L"CHR_JUVESSA", 11}, {L"CHR_PROSK", 3}});
  OwnNumbered(26);
  OpenAvatarSelect(false);
  Press(&CActionStates::scrollDown);
  Capture("avatar_select", [] { DrawAvatarSelect(); });
  for (int speaker = 0; speaker < TALK_CHARACTER_COUNT; ++speaker) {
    OpenLobbyTalk(speaker, L"Which world should I destroy next...? A much longer line to see the wrap.",
                  false);
    for (int i = 0; i < 120; ++i) UpdateLobbyTalk();
    Capture(("talk_box_speaker_" + std::to_string(speaker)).c_str(), [] { DrawLobbyTalk(); });
    CloseLobbyTalk();
  }
}

}  // namespace
