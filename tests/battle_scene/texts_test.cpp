// Side banners, the message window and the popups.
#include "scene_fixture.h"

namespace {

using scene_test::SceneFixture;

class Texts : public SceneFixture {};

void UpdateBanners(int n) {
  for (int i = 0; i < n; ++i) UpdateSideBanners();
}

// Follows two texts on one side. The second is queued at update 20 and neither replaces the first
// nor shortens its time: 20 + 43 = 63 updates still show it, and the 64th clears it for the next.
// The second then runs 3 + 60 + 1 = 64 updates of its own.
TEST_F(Texts, BannerTextsQueueAndEachHoldsItsBannerFor64Updates) {
  ShowSideBanner(L"Fire!", 0);
  UpdateBanners(20);
  ShowSideBanner(L"Burned!", 0);
  EXPECT_EQ(g_SideBanners[0].typed, L"Fire!");
  UpdateBanners(43);
  EXPECT_EQ(g_SideBanners[0].typed, L"Fire!");  // 63 updates: still the first text
  UpdateBanners(1);
  EXPECT_TRUE(g_SideBanners[0].typed.empty());  // the second one starts
  UpdateBanners(3);
  EXPECT_EQ(g_SideBanners[0].typed, L"Bur");
  UpdateBanners(60);
  EXPECT_TRUE(IsAnySideBannerActive());
  UpdateBanners(1);
  EXPECT_FALSE(IsAnySideBannerActive());
  EXPECT_FALSE(g_SideBanners[1].active);
}

// One character is typed per update and the 64th update ends the banner, so 63 is the most that
// can appear; the last 7 of these 70 are never seen.
TEST_F(Texts, ALongBannerTextShowsItsFirst63Characters) {
  ShowSideBanner(std::wstring(70, L'x'), 1);
  UpdateBanners(63);
  EXPECT_EQ(g_SideBanners[1].typed.size(), 63u);
  UpdateBanners(1);
  EXPECT_FALSE(g_SideBanners[1].active);
}

TEST_F(Texts, ABattleStartEmptiesTheBannersQueueAndText) {
  ShowSideBanner(L"left over", 0);
  ShowSideBanner(L"from the last battle", 0);
  UpdateBanners(5);
  ClearSideBanner(0);
  ShowSideBanner(L"New", 0);
  UpdateBanners(3);
  EXPECT_EQ(g_SideBanners[0].typed, L"New");
  // A text stays in the queue while it is being typed, so a size of 1 means that only the new one
  // is there.
  ASSERT_EQ(g_SideBanners[0].queue.size(), 1u);
}

void UpdateWindow(int n) {
  for (int i = 0; i < n; ++i) UpdateBattleMessageWindow();
}

// Typing takes one update per character: four for the first two lines, two more for the third. The
// scroll falls in the same update as the third text's last character, so the seventh update can
// already type the g.
TEST_F(Texts, FourMessagesScrollTheFirstOut) {
  for (const wchar_t* text : {L"ab", L"cd", L"ef", L"gh"}) PushBattleMessage(text);
  UpdateWindow(4);
  EXPECT_EQ(g_BattleMessageWindow.lines[0], L"ab");
  EXPECT_EQ(g_BattleMessageWindow.lines[1], L"cd");
  UpdateWindow(2);  // the third text is typed and the fourth makes room: the first scrolls out
  EXPECT_EQ(g_BattleMessageWindow.lines[0], L"cd");
  EXPECT_EQ(g_BattleMessageWindow.lines[1], L"ef");
  EXPECT_EQ(g_BattleMessageWindow.lines[2], L"");
  EXPECT_EQ(g_BattleMessageWindow.cursorFrames, 6);
  UpdateWindow(1);
  EXPECT_EQ(g_BattleMessageWindow.lines[2], L"g");
  EXPECT_FALSE(g_BattleMessageWindow.queue.empty());  // no blinking mark yet
  UpdateWindow(1);
  EXPECT_EQ(g_BattleMessageWindow.lines[2], L"gh");
  EXPECT_TRUE(g_BattleMessageWindow.queue.empty());  // the blinking mark shows now
  const int frames = g_BattleMessageWindow.cursorFrames;
  // The frame counter goes on after the last character, with no text left to type.
  UpdateWindow(2);
  EXPECT_EQ(g_BattleMessageWindow.cursorFrames, frames + 2);
}

TEST_F(Texts, APushIntoAClosedWindowStartsAPageAndIntoAnOpenOneGoesOn) {
  PushBattleMessage(L"one");
  UpdateWindow(3);
  // The queue has run dry but the window is open, so the text joins the current line, whereas
  // texts queued together each took a line of their own.
  PushBattleMessage(L"+");
  UpdateWindow(1);
  EXPECT_EQ(g_BattleMessageWindow.lines[0], L"one+");  // continues the line
  CloseBattleMessageWindow();
  UpdateWindow(1);
  EXPECT_EQ(g_BattleMessageWindow.lines[0], L"one+");  // a closed window stands still
  // Closing kept the old text; it is this push that empties the lines, at once and before any
  // update.
  PushBattleMessage(L"two");
  EXPECT_TRUE(g_BattleMessageWindow.lines[0].empty());
  EXPECT_EQ(g_BattleMessageWindow.lineIndex, 0);
}

// Height y is negative above the anchor, while the speed vy is positive on the way up, so a bounce
// shows as vy turning from negative to positive.
TEST_F(Texts, APopupRisesFallsBouncesAndLives64Updates) {
  ShowBattlePopup(0, POPUP_DAMAGE, 42);
  ShowBattlePopup(1, POPUP_SP, 1);
  float highest = 0.0f;
  int peak = 0;
  bool bounced = false;
  for (int age = 1; age <= 63; ++age) {
    const float vyBefore = g_BattlePopups[0].vy;
    UpdateBattlePopups();
    // Must stop the test on failure, since the entries are read by index next.
    ASSERT_EQ(g_BattlePopups.size(), 2u);
    const CBattlePopup& p = g_BattlePopups[0];
    // The comparison is strict, so an update that merely holds the height does not move the peak.
    if (p.y < highest) {
      highest = p.y;
      peak = age;
    }
    if (vyBefore < 0.0f && p.vy > 0.0f) {
      bounced = true;
      // The fall gains 0.5 before it is reversed and damped: a speed of -4 becomes -4.5 and then
      // 3.375.
      EXPECT_FLOAT_EQ(p.vy, (vyBefore - 0.5f) * -0.75f);
    }
    EXPECT_LE(p.y, 0.0f);
  }
  EXPECT_EQ(peak, 11);  // rises for 11 updates, the 12th (speed 0) holds the height
  EXPECT_TRUE(bounced);
  EXPECT_EQ(g_BattlePopups[0].x, -63 * 1.5f);  // side 0 drifts left, side 1 right
  EXPECT_EQ(g_BattlePopups[1].x, 63 * 1.5f);
  UpdateBattlePopups();
  EXPECT_TRUE(g_BattlePopups.empty());  // both removed at age 64 in one pass
}

TEST_F(Texts, PopupAnchorsAndValues) {
  ShowBattlePopup(0, POPUP_MISS, 55);
  ShowBattlePopup(1, POPUP_HEAL, 7);
  EXPECT_EQ(g_BattlePopups[0].value, 0);  // words carry no value
  EXPECT_EQ(g_BattlePopups[1].value, 7);
  EXPECT_EQ(PopupAnchorX(g_BattlePopups[0]), 140);
  EXPECT_EQ(PopupAnchorX(g_BattlePopups[1]), 500);
  EXPECT_EQ(PopupAnchorY(g_BattlePopups[1]), 280);
  // The offset is truncated before it is added: -2.7 becomes -2 and 140 - 2 = 138, whereas
  // truncating the sum 137.3 would give 137.
  g_BattlePopups[0].x = -2.7f;
  EXPECT_EQ(PopupAnchorX(g_BattlePopups[0]), 138);  // truncated toward zero
}

}  // namespace
