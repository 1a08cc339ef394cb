// The conversation player: typing into the line slots, the waits of each command, fast-forward,
// the card reward and its notices, the exit dialog, portraits, and scripts that are not sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "data/save_data.h"
#include "platform/kit/kit.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "story/conversation_player.h"
#include "story/notice_popup.h"
#include "story/story_actions.h"
#include "story_fixture.h"

namespace {

using namespace story_test;

class ConversationPlayer : public StoryFixture {
 protected:
  void Start(const std::string& acts) {
    WriteScript("script/t.txt", acts + "[EOF]\n");
    StartConversation(L"t.txt");
  }
  static void Step(int times = 1) {
    for (int i = 0; i < times; ++i) UpdateConversation(), UpdateNotice(), EndOfUpdate();
  }
  // Updates until the state changes (at most limit); the number taken.
  static int UntilStateLeaves(int state, int limit = 1000) {
    int n = 0;
    while (g_Conversation.active && g_Conversation.state == state && n < limit) Step(), ++n;
    return n;
  }
  static std::string Line(const char* side, const char* text) {
    return std::string("<act>\ntype\t= 台詞\nside\t= ") + side + "\nstand\t= ナビ.bmp\ntext\t= " + text +
           "\n</act>\n";
  }
};

TEST_F(ConversationPlayer, ALineTypesOneCharacterAnUpdateAndWaitsForDecide) {
  Start(Line("1", "Ab＠C") + Line("1", "Next"));
  ASSERT_EQ(g_Conversation.state, CONV_STATE_TYPING);
  Press(&CActionStates::decide);  // while typing: nothing
  Step();
  EXPECT_EQ(g_Conversation.lowerLines[0], L"A");
  Step(3);  // b, the break, C
  EXPECT_EQ(g_Conversation.lowerLines[0], L"Ab");
  EXPECT_EQ(g_Conversation.lowerLines[1], L"C");
  EXPECT_EQ(g_Conversation.commandIndex, 0);
  Step(10);
  EXPECT_EQ(g_Conversation.commandIndex, 0) << "a complete line waits";
  Press(&CActionStates::decide);
  Step();
  EXPECT_EQ(g_Conversation.commandIndex, 1);
  EXPECT_TRUE(g_Conversation.lowerLines[1].empty()) << "a new line of the side clears its box";
  Step(4);
  Press(&CActionStates::decide);
  Step();
  EXPECT_EQ(g_Conversation.active, 0) << "the last command done ends it";
}

TEST_F(ConversationPlayer, BothBoxesKeepTheirLinesAndABadSideUsesTheUpperOne) {
  Start(Line("0", "Up") + Line("99", "Odd") + Line("1", "Low"));
  Hold(&CActionStates::cancel);  // runs through lines as fast as they type
  Step(5);                       // "Up" and its dismissal, then "Odd", dismissed as its last character types
  EXPECT_EQ(g_Conversation.upperLines[0], L"Odd") << "side 99 is shown in the upper box";
  Step(2);
  EXPECT_EQ(g_Conversation.lowerLines[0], L"Lo");
  EXPECT_EQ(g_Conversation.upperLines[0], L"Odd");
  EXPECT_EQ(g_Conversation.sideShown[0] + g_Conversation.sideShown[1], 2);
}

TEST_F(ConversationPlayer, FastForwardHeldRunsTheFrameLoopFasterUntilReleased) {
  Start(Line("0", "Hello there") + Line("0", "More"));
  Hold(&CActionStates::fastForward);
  Step();
  EXPECT_EQ(g_AppState.fastForward, 1);
  ReleaseAll();
  Step();
  EXPECT_EQ(g_AppState.fastForward, 0);
  Hold(&CActionStates::fastForward);
  Step(40);
  EXPECT_EQ(g_Conversation.active, 0);
  EXPECT_EQ(g_AppState.fastForward, 0) << "the end puts it back";
}

TEST_F(ConversationPlayer, TheWaitsOfEachCommand) {
  // White-in: +0.01 an update to full white, which stays over the lines after it.
  Start("<act>\ntype\t= ホワイトイン\n</act>\n" + Line("0", "x"));
  const int in = UntilStateLeaves(CONV_STATE_WHITE_IN);
  EXPECT_GE(in, 100);
  EXPECT_LE(in, 101);
  EXPECT_EQ(g_Conversation.whiteLevel, 1.0f);
  EXPECT_EQ(g_Conversation.state, CONV_STATE_TYPING);

  Start("<act>\ntype\t= ホワイトアウト\n</act>\n" + Line("0", "x"));
  EXPECT_EQ(g_Conversation.whiteLevel, 1.0f);
  Step(50);
  EXPECT_NEAR(g_Conversation.whiteLevel, 0.5f, 0.02f);
  Hold(&CActionStates::cancel);
  Step();
  EXPECT_EQ(g_Conversation.whiteLevel, 0.0f) << "Cancel finishes the fade";
  ReleaseAll();

  // Background: the map picture changes, then 101 updates pass.
  Start("<act>\ntype\t= 背景\nbgp\t= 夜.bmp\n</act>\n" + Line("0", "x"));
  EXPECT_EQ(g_WorldMap.zoomState, 100);
  EXPECT_EQ(UntilStateLeaves(CONV_STATE_BACKGROUND), 102) << "until the state timer is above 100";

  // Sound: waits while a sound plays.
  g_SoundsPlaying = true;
  Start("<act>\ntype\t= 効果音\nsound\t= ドア.wav\n</act>\n" + Line("0", "x"));
  EXPECT_EQ(PlayedSounds().back(), L".\\sound\\会話用\\ドア.wav");
  Step(30);
  EXPECT_EQ(g_Conversation.state, CONV_STATE_SOUND);
  g_SoundsPlaying = false;
  Step();
  EXPECT_EQ(g_Conversation.state, CONV_STATE_TYPING);

  // Music: requested in a loop, or faded out by the none word; the next command follows at once.
  Start("<act>\ntype\t= 音楽\nbgm\t= 日常.mp3\n</act>\n<act>\ntype\t= 音楽\nbgm\t= なし\n</act>\n" +
        Line("0", "x"));
  EXPECT_EQ(GetRequestedBgmPath(), L".\\bgm\\会話用\\日常.mp3");
  Step();
  EXPECT_TRUE(GetRequestedBgmPath().empty());
  Step();
  EXPECT_EQ(g_Conversation.state, CONV_STATE_TYPING);
}

TEST_F(ConversationPlayer, AScriptThatStartsWithAnEmptyActMovesOn) {
  Start("<act>\n</act>\n" + Line("0", "x"));
  EXPECT_EQ(g_Conversation.state, CONV_STATE_START);
  Step();
  EXPECT_EQ(g_Conversation.state, CONV_STATE_TYPING);
}

TEST_F(ConversationPlayer, ScriptsWithNothingToPlayEndAtOnce) {
  for (const std::string& text : {std::string("[EOF]\n"), std::string(""),
                                  std::string("garbage\n\x01\x02 <act"), std::string(20000, 'x')}) {
    WriteScript("script/empty.txt", text);
    StartConversation(L"empty.txt");
    EXPECT_EQ(g_Conversation.active, 0);
    EXPECT_EQ(g_Conversation.textFont, -1) << "its fonts are released";
  }
  StartConversation(L"missing.txt");
  EXPECT_EQ(g_Conversation.active, 0);
}

TEST_F(ConversationPlayer, ACardRewardInItsOrderWithItsNotices) {
  ASSERT_TRUE(AddCard(L"CHR_FENNORY", false, 1, 0));
  ASSERT_TRUE(AddCard(L"CHR_WIBBO", false, 1, 0));
  ASSERT_TRUE(AddCard(L"CHR_ZUBBI_D", false, 1, 0));  // a fourth kind, not common
  Start("<act>\ntype\t= カード\ncard\t= CHR_ZUBBI\n</act>\n" + Line("0", "x"));
  EXPECT_EQ(g_Conversation.state, CONV_STATE_CARD);
  EXPECT_STREQ(g_Notice.text, L"【ZUBBI】's card obtained!");
  ASSERT_EQ(g_SaveData.cards.size(), 4u);
  EXPECT_STREQ(g_SaveData.cards.back().id, L"CHR_ZUBBI");
  EXPECT_EQ(g_SaveData.cards.back().locked, 1) << "a first playthrough's gift cannot be sold";
  EXPECT_EQ(PlayedSounds().back(), L".\\sound\\システム用\\A5_02036（カードゲット）.wav");
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_MULTIPLAYER_UNLOCKED], 1);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_PARTY_TIP_SHOWN], 1);

  // Each notice waits for Decide, 200 updates, or Cancel held past 32 updates.
  Press(&CActionStates::decide);
  Step();
  EXPECT_EQ(g_Conversation.state, CONV_STATE_MULTIPLAYER_NOTICE);
  EXPECT_STREQ(g_Notice.text, L"Multiplayer unlocked!");
  EXPECT_EQ(PlayedSounds().back(), L".\\sound\\戦闘用\\Keft\\web-kirarinkeft2（キラキラ）.wav");
  const int waited = UntilStateLeaves(CONV_STATE_MULTIPLAYER_NOTICE);
  EXPECT_GE(waited, 200);
  EXPECT_LE(waited, 202);
  EXPECT_EQ(g_Conversation.state, CONV_STATE_PARTY_HINT);
  EXPECT_STREQ(g_Notice.text, L"You can change party members in the Cards menu.");
  Hold(&CActionStates::cancel);
  const int cancelled = UntilStateLeaves(CONV_STATE_PARTY_HINT);
  EXPECT_GE(cancelled, 32);
  EXPECT_LE(cancelled, 34);
  EXPECT_EQ(g_Notice.visible, 0);
  EXPECT_EQ(g_Conversation.state, CONV_STATE_TYPING);

  // The same card again: no notice but its own.
  ReleaseAll();
  Start("<act>\ntype\t= カード\ncard\t= CHR_ZUBBI\n</act>\n" + Line("0", "x"));
  Press(&CActionStates::decide);
  Step();
  EXPECT_EQ(g_Conversation.state, CONV_STATE_TYPING);
}

TEST_F(ConversationPlayer, AGiftOfALaterPlaythroughCanBeSoldAndAnUnknownCardIsNotGiven) {
  g_SaveData.playthrough = 2;
  Start(
      "<act>\ntype\t= カード\ncard\t= CHR_ZUBBI\n</act>\n<act>\ntype\t= カード\ncard\t= "
      "CHR_NOBODY\n</act>\n" +
      Line("0", "x"));
  ASSERT_EQ(g_SaveData.cards.size(), 1u);
  EXPECT_EQ(g_SaveData.cards[0].locked, 0);
  Press(&CActionStates::decide);
  Step();
  EXPECT_EQ(g_Conversation.commandIndex, 1);
  EXPECT_EQ(g_SaveData.cards.size(), 1u) << "no junk card in the collection";
  EXPECT_EQ(g_Notice.visible, 0);
  Step();
  EXPECT_EQ(g_Conversation.state, CONV_STATE_TYPING);
}

TEST_F(ConversationPlayer, TheExitDialog) {
  // No closes it; Cancel closes it and, counting as down, dismisses the waiting line.
  Start(Line("0", "a") + Line("0", "b"));
  Step();
  Press(&CActionStates::pause);
  Step();
  ASSERT_EQ(g_Conversation.exitDialogOpen, 1);
  EXPECT_EQ(g_Conversation.exitCursor, 0);
  Press(&CActionStates::right);
  Step();
  Press(&CActionStates::decide);
  Step();
  EXPECT_EQ(g_Conversation.exitDialogOpen, 0);
  EXPECT_EQ(g_Conversation.commandIndex, 0) << "the Decide that chose No is not the line's";
  Press(&CActionStates::pause);
  Step();
  Press(&CActionStates::cancel);
  Step();
  ReleaseAll();
  EXPECT_EQ(g_Conversation.exitDialogOpen, 0);
  EXPECT_EQ(g_Conversation.commandIndex, 1);

  // Yes leaves for the title.
  Press(&CActionStates::pause);
  Step();
  Press(&CActionStates::decide);
  Step();
  EXPECT_EQ(g_Conversation.active, 0);
  EXPECT_EQ(g_AppState.scene, SCENE_TITLE);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
}

TEST_F(ConversationPlayer, PortraitsLoadOncePerConversationAndAreFreedAtItsEnd) {
  const std::vector<uint8_t> bmp = EncodeBmp(std::vector<uint32_t>(128 * 128, 0x884422), 128, 128);
  WriteBytes("texture/会話/ナビ.bmp", std::string(bmp.begin(), bmp.end()));
  Start(Line("0", "a") + Line("1", "b") +
        "<act>\ntype\t= 台詞\nside\t= 1\nstand\t= 無い.bmp\ntext\t= c\n</act>\n");
  Step();
  DrawConversation();
  DrawConversation();
  ASSERT_EQ(g_Conversation.portraitCache.size(), 1u);
  const int handle = g_Conversation.portraitCache.begin()->second;
  EXPECT_NE(handle, -1);
  Press(&CActionStates::decide);
  Step(2);  // the lower side's line, the same portrait
  DrawConversation();
  EXPECT_EQ(g_Conversation.portraitCache.size(), 1u);
  Press(&CActionStates::decide);
  Step();
  DrawConversation();
  EXPECT_EQ(g_Conversation.portraitCache.size(), 2u);
  EXPECT_EQ(g_Conversation.portraitCache[L"無い.bmp"], -1) << "a missing picture is cached as none";
  Hold(&CActionStates::cancel);
  Step(3);
  EXPECT_EQ(g_Conversation.active, 0);
  EXPECT_TRUE(g_Conversation.portraitCache.empty());
  int w = 0, h = 0;
  EXPECT_EQ(QueryImageSize(handle, &w, &h), -1) << "the picture was freed";
}

TEST_F(ConversationPlayer, TheNoticeHidesItself200UpdatesAfterItWasShown) {
  ShowNotice(L"hello", 300, 320, 240);
  const int font = g_Notice.font;
  for (int i = 0; i < 200; ++i) UpdateNotice();
  EXPECT_EQ(g_Notice.visible, 1);
  UpdateNotice();
  EXPECT_EQ(g_Notice.visible, 0);
  ShowNotice(L"again", 300, 320, 240);
  ShowNotice(L"replaced", 300, 320, 240);
  EXPECT_STREQ(g_Notice.text, L"replaced");
  EXPECT_EQ(g_Notice.frameCounter, 0);
  (void)font;
}

// The columns of a notice's text that hold white ink, as runs left to right: (first, width).
std::vector<std::pair<int, int>> InkRuns(int centreY) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  EXPECT_TRUE(ReadImagePixels(KIT_BACK_BUFFER, pixels, &w, &h));
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < w; ++x) {
    bool ink = false;
    for (int y = centreY - 12; y < centreY + 12 && !ink; ++y)
      ink = (pixels[static_cast<size_t>(y) * w + x] & 0xFF) > 160;
    if (!ink) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == x) {
      runs.back().second += 1;
    } else {
      runs.push_back({x, 1});
    }
  }
  return runs;
}

// The face that draws 【 and 】 leaves the blank half of 】 after its ink, which read as a space in
// "【ZUBBI】 's card obtained!". The gap after the bracket is a letter's gap, narrower than the
// spaces between the words, and the text stays centred.
TEST_F(ConversationPlayer, TheCardNoticeSetsTheNameAgainstItsPossessive) {
  std::filesystem::create_directory_symlink(std::filesystem::path(VELLAMOR_GAME_DIR) / "font",
                                            root_ / "font");
  ShowNotice(L"【ZUBBI】's card obtained!", 528, 320, 240);
  SelectDrawTarget(KIT_BACK_BUFFER);
  SetClearColor(0, 0, 0);
  ClearDrawTarget();
  DrawNotice();
  const std::vector<std::pair<int, int>> runs = InkRuns(240);
  // 【 Z U B B I 】 ' s, then "card", "obtained!".
  ASSERT_GE(runs.size(), 12u);
  std::vector<int> gaps;
  for (size_t i = 1; i < runs.size(); ++i)
    gaps.push_back(runs[i].first - runs[i - 1].first - runs[i - 1].second);
  const int afterBracket = gaps[6];
  std::vector<int> wordSpaces(gaps.begin() + 7, gaps.end());
  std::sort(wordSpaces.rbegin(), wordSpaces.rend());
  // Letters of the fixed-width face keep their own side bearings (an apostrophe's are wide); a
  // space adds a whole letter's width to them.
  EXPECT_LT(afterBracket, wordSpaces[1]) << "the gap after 】 reads as a space";
  for (int i = 0; i < 6; ++i) EXPECT_LT(gaps[i], wordSpaces[1]) << "inside the name, gap " << i;
  const int left = runs.front().first, right = runs.back().first + runs.back().second;
  // The blank half before 【 is part of the text's width: the ink sits a little right of centre.
  EXPECT_NEAR((left + right) / 2, 320, 8);
}

}  // namespace
