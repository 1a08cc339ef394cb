// The multiplayer scene's screens drawn on the headless kit over the baked data tree, kept under
// build/captures/online/ to be looked at: the menu with the profile, the first visit's three
// steps, the lost connection, the failed lobby search and the profile that could not be saved.
#include <filesystem>

#include "capture_kit.h"
#include "multiplayer_fixture.h"
#include "online/multiplayer_state.h"
#include "online/text_entry.h"
#include "story/notice_popup.h"

namespace {

namespace fs = std::filesystem;

class MultiplayerCaptures : public MultiplayerTest {
 protected:
  // Draws the scene as it stands and keeps the picture; its pixels.
  std::vector<uint32_t> Capture(const char* name) {
    g_Multiplayer.stateTimer = 0;  // the blinking cursors are shown
    DrawMultiplayerScene();
    return CCaptureKit::Keep(g_RenderTarget,
                             fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "online" / name);
  }
  static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return CCaptureKit::At(p, x, y); }
  static bool Has(const std::vector<uint32_t>& p, uint32_t colour, int x0, int y0, int x1, int y1) {
    return CCaptureKit::Has(p, colour, x0, y0, x1, y1);
  }
  static void TypeOutTalk() {
    while (g_LobbyTalk.visible && g_LobbyTalk.typingPos < g_LobbyTalk.fullText.size()) UpdateLobbyTalk();
  }
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kOnline = 0x71D161;
constexpr uint32_t kOffline = 0xF37070;

TEST_F(MultiplayerCaptures, TheMenuAndTheProfile) {
  EnterMenu();
  CMultiplayerState& m = g_Multiplayer;
  TypeOutTalk();
  m.steamOnline = 1;
  m.statLevel = 3;
  m.statGames = 12;
  m.statWins = 5;
  m.menuCursor = 1;
  auto menu = Capture("multiplayer_menu.png");
  EXPECT_TRUE(Has(menu, kWhite, 24, 12, 170, 40));      // "Multiplayer"
  EXPECT_TRUE(Has(menu, kWhite, 84, 68, 260, 290));     // the entries
  EXPECT_TRUE(Has(menu, kWhite, 380, 60, 580, 90));     // the name
  EXPECT_TRUE(Has(menu, kOnline, 400, 202, 560, 224));  // "Online"
  EXPECT_TRUE(Has(menu, kWhite, 400, 233, 560, 282));   // the stats
  EXPECT_NE(At(menu, 480, 144), At(menu, 480, 30));     // the avatar's picture

  // Offline, or with a stat Steam could not read, or before the first level: no stats.
  const int levels[] = {3, 0, 3};
  const int games[] = {12, 12, -1};
  const uint8_t online[] = {0, 1, 1};
  for (int i = 0; i < 3; ++i) {
    m.steamOnline = online[i];
    m.statLevel = levels[i];
    m.statGames = games[i];
    auto hidden = Capture(i == 0 ? "multiplayer_menu_offline.png" : "multiplayer_menu_no_stats.png");
    EXPECT_FALSE(Has(hidden, kWhite, 400, 233, 560, 282)) << i;
    EXPECT_EQ(Has(hidden, kOffline, 400, 202, 560, 224), online[i] == 0) << i;
  }

  // Under an open window the menu turns grey.
  m.subState = MP_SUBSTATE_CHANGE_NAME;
  auto grey = Capture("multiplayer_menu_inactive.png");
  EXPECT_FALSE(Has(grey, kWhite, 84, 68, 260, 290));
  EXPECT_TRUE(Has(grey, kGrey, 84, 68, 260, 290));
}

TEST_F(MultiplayerCaptures, TheFirstVisit) {
  EnterAndZoom();
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_FIRST_GREETING);
  TypeOutTalk();
  auto greeting = Capture("multiplayer_first_greeting.png");
  EXPECT_TRUE(Has(greeting, kWhite, 160, 330, 620, 460));  // the line
  EXPECT_FALSE(Has(greeting, kWhite, 48, 48, 272, 304));   // no menu yet

  Step({&CActionStates::decide});
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_FIRST_NAME);
  auto name = Capture("multiplayer_first_name.png");
  EXPECT_TRUE(Has(name, kWhite, 0, 0, 640, 300));  // the entry's glyphs
  // The alphabet grid with its buttons' hints: they stay in the entry's window, off the talk
  // box and its text below.
  g_TextEntry.state = TEXT_ENTRY_GRID;
  g_TextEntry.page = GLYPH_PAGE_ALPHABET;
  g_TextEntry.cell = GLYPH_BUTTON_LEFT;
  auto grid = Capture("multiplayer_first_name_alphabet.png");
  EXPECT_TRUE(Has(grid, kWhite, 250, 280, 530, 310));  // "Left Right Space Erase"
  int crossed = 0;
  for (int y = 322; y < 480; ++y)
    for (int x = 0; x < 640; ++x) crossed += At(grid, x, y) != At(name, x, y);
  EXPECT_EQ(crossed, 0);
  g_TextEntry.state = TEXT_ENTRY_MENU;
  g_TextEntry.page = -1;

  CloseEntry(L"Tavi");
  Step();
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_FIRST_AVATAR);
  auto avatar = Capture("multiplayer_first_avatar.png");
  EXPECT_TRUE(Has(avatar, kWhite, 20, 12, 180, 40));    // "Select avatar"
  EXPECT_TRUE(Has(avatar, kWhite, 340, 72, 620, 120));  // the card rows
}

TEST_F(MultiplayerCaptures, TheLostConnectionAndTheFailedSearch) {
  EnterMenu();
  TypeOutTalk();
  ShowLostConnection(L"Can't reach the lobby service at 127.0.0.1:41105.");
  auto lost = Capture("multiplayer_lost_connection.png");
  EXPECT_TRUE(Has(lost, kWhite, 64, 208, 576, 236));   // the title
  EXPECT_TRUE(Has(lost, kWhite, 64, 238, 576, 266));   // the message
  EXPECT_TRUE(Has(lost, kWhite, 290, 296, 350, 324));  // "OK"

  g_Multiplayer.subState = MP_SUBSTATE_LIST_STEAM_FAILED;
  g_Multiplayer.errorText = L"Not logged on to the lobby service.";
  auto failed = Capture("multiplayer_list_failed.png");
  EXPECT_TRUE(Has(failed, kWhite, 64, 208, 576, 266));
  EXPECT_FALSE(Has(failed, kWhite, 290, 296, 350, 324));  // no button

  // A longer address still keeps the message inside the dialog's window.
  ShowLostConnection(L"Can't reach the lobby service at 192.168.100.200:41105.");
  auto lan = Capture("multiplayer_lost_connection_lan.png");
  EXPECT_TRUE(Has(lan, kWhite, 72, 238, 568, 266));
  EXPECT_FALSE(Has(lan, kWhite, 0, 238, 72, 266));
  EXPECT_FALSE(Has(lan, kWhite, 568, 238, 640, 266));
}

// The notice of a profile that could not be saved, over the menu.
TEST_F(MultiplayerCaptures, TheProfileThatCouldNotBeSaved) {
  EnterMenu();
  TypeOutTalk();
  fs::remove_all(folder / "network.sav");
  fs::create_directories(folder / "network.sav");
  SaveProfileOrTell();
  ASSERT_TRUE(g_Notice.visible);
  auto shot = Capture("multiplayer_profile_not_saved.png");
  EXPECT_TRUE(Has(shot, kWhite, 120, 226, 520, 254));  // the notice's text
  HideNotice();
}

}  // namespace
