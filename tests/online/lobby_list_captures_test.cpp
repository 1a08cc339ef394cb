// The lobby list, the create-lobby form and their dialogs drawn on the headless kit over the baked
// data tree, kept under build/captures/online/ to be looked at.
#include <gtest/gtest.h>

#include <vector>

#include "capture_kit.h"
#include "online/lobby_list.h"
#include "online/multiplayer_state.h"

namespace {

// Draws the lobby list, the create form and its progress screen into pictures, then checks regions
// of them. A test sets up g_Multiplayer by hand, passes the drawing function to Capture, and asks
// Has for a colour in a box, Same whether two pictures agree in a box, or At for one pixel. No
// update runs in between, so the sub-state, cursors, timer and texts that a screen reads must be
// set before it is drawn. g_Multiplayer is global and points at the fixture's rows, so the fixture
// resets it before and after a test.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFriendGreen = 0x71D161;  // (113, 209, 97)
constexpr uint32_t kListGrey = 0xC0C0C0;     // (192, 192, 192)

// Numbers and flags are text, as in a lobby's metadata: players L"2" is a full lobby and isPublic
// L"0" a private one. The lobby and host ids keep their defaults, since the rows are drawn and
// never joined.
CLobbyEntry Row(const wchar_t* name, const wchar_t* players, const wchar_t* isPublic, const wchar_t* gameType,
                const wchar_t* rarity, uint8_t friendLobby = 0, uint8_t hasMetadata = 1) {
  CLobbyEntry e;
  e.name = name;
  e.players = players;
  e.isPublic = isPublic;
  e.gameType = gameType;
  e.cardRarity = rarity;
  e.isFriendLobby = friendLobby;
  e.hasMetadata = hasMetadata;
  return e;
}

class LobbyListCaptures : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    g_Multiplayer = CMultiplayerState{};
    g_Multiplayer.menuFont = MakeFont(L"PixelMplus10 Regular", 20, 2, 1);
    // Stops the test when there is no font, because the checks below look for the colour of drawn
    // text.
    ASSERT_GE(g_Multiplayer.menuFont, 0);
  }
  void TearDown() override {
    // The handle is kept in g_Multiplayer alone, so it has to be released before the next line
    // wipes it.
    ReleaseHandle(g_Multiplayer.menuFont);
    g_Multiplayer = CMultiplayerState{};
    CaptureTest::TearDown();
  }
  // The box of list row i (its text, right of the cursor) and of its cursor.
  static int RowTop(int i) { return 100 + 28 * i; }

  // g_Multiplayer.lobbyList points here, so the vector must outlive the drawing; TearDown drops
  // the pointer before the fixture is destroyed.
  std::vector<CLobbyEntry> rows;
};

TEST_F(LobbyListCaptures, TheListWithEachStatus) {
  CLobbyEntry waiting = Row(L"Retrieving lobby data...", L"", L"", L"", L"", 0, 0);
  // From row 0 down: a friend's lobby, a public one, a private one, a full one and one without
  // metadata. The row numbers in the checks stand for these cases.
  rows = {Row(L"Dave's den", L"1", L"1", L"3", L"4", 1), Row(L"Tavern", L"1", L"1", L"1", L"1"),
          Row(L"Secret", L"1", L"0", L"5", L"3"), Row(L"Packed", L"2", L"1", L"4", L"2"), waiting};
  g_Multiplayer.lobbyList = &rows;
  g_Multiplayer.subState = MP_SUBSTATE_LIST;
  g_Multiplayer.menuCursor = 1;
  g_Multiplayer.listScroll = 1;
  auto list = Capture("lobby_list.png", [] { DrawLobbyList(); });
  EXPECT_TRUE(Has(list, kWhite, 26, 12, 170, 40));                      // the title
  EXPECT_TRUE(Has(list, kFriendGreen, 52, RowTop(0), 600, RowTop(1)));  // a friend's lobby
  EXPECT_FALSE(Has(list, kWhite, 52, RowTop(0), 600, RowTop(1)));
  EXPECT_TRUE(Has(list, kWhite, 282, RowTop(1), 600, RowTop(2)));  // public
  EXPECT_TRUE(Has(list, kWhite, 282, RowTop(2), 600, RowTop(3)));  // private
  for (int i : {3, 4}) {                                           // full; no data yet
    // Both colours are checked because missing white alone would also pass for a row that was not
    // drawn.
    EXPECT_FALSE(Has(list, kWhite, 52, RowTop(i), 600, RowTop(i + 1))) << i;
    EXPECT_TRUE(Has(list, kListGrey, 52, RowTop(i), 600, RowTop(i + 1))) << i;
  }
  EXPECT_TRUE(Has(list, kWhite, 52, 384, 200, 470));  // the buttons
  // The cursor on row 1 only.
  rows.resize(5);
  g_Multiplayer.menuCursor = LIST_CURSOR_EXIT;
  auto onExit = Capture("lobby_list_exit.png", [] { DrawLobbyList(); });
  // The cursor's column is x 20 to 50 and its box starts 6 above the row: y 122 to 150 for row 1.
  // Moving from row 1 to Exit must change row 1's box and Exit's, and leave row 0's as it was.
  EXPECT_FALSE(Same(list, onExit, 20, RowTop(1) - 6, 50, RowTop(2) - 6));
  EXPECT_TRUE(Same(list, onExit, 20, RowTop(0) - 6, 50, RowTop(1) - 6));
  EXPECT_FALSE(Same(list, onExit, 20, 436, 50, 464));
}

TEST_F(LobbyListCaptures, ALongNameFromAHostStaysInItsColumn) {
  // 63 wide letters are far more than the name column, x 52 to 278, can hold.
  const std::wstring longName(63, L'W');
  rows = {Row(L"Den", L"1", L"1", L"3", L"4"), Row(L"Den", L"2", L"1", L"3", L"4")};
  g_Multiplayer.lobbyList = &rows;
  g_Multiplayer.subState = MP_SUBSTATE_LIST;
  // The cursor stays on a button in both pictures, so the names are the one thing that differs.
  g_Multiplayer.menuCursor = LIST_CURSOR_EXIT;
  auto plain = Capture("lobby_list_short_names.png", [] { DrawLobbyList(); });
  for (CLobbyEntry& e : rows) e.name = longName;
  auto wide = Capture("lobby_list_long_names.png", [] { DrawLobbyList(); });
  for (int i : {0, 1}) {
    EXPECT_FALSE(Same(plain, wide, 52, RowTop(i), 278, RowTop(i + 1))) << i;  // the name is there
    EXPECT_TRUE(Same(plain, wide, 278, RowTop(i), 640, RowTop(i + 1))) << i;  // and nothing else moved
  }
}

TEST_F(LobbyListCaptures, ALongListKeepsTheCursorsRowInView) {
  for (int i = 0; i < 15; ++i) rows.push_back(Row(L"Lobby", L"1", L"1", L"1", L"1"));
  g_Multiplayer.lobbyList = &rows;
  g_Multiplayer.subState = MP_SUBSTATE_LIST;
  // The reference picture has its cursor on a button, so no row in it carries the cursor.
  g_Multiplayer.menuCursor = LIST_CURSOR_REFRESH;
  g_Multiplayer.listScroll = 0;
  auto none = Capture("lobby_list_long_none.png", [] { DrawLobbyList(); });
  // With 15 lobbies and 9 rows on the screen, the top row is the cursor minus 5, held between 0
  // and 6. Cursor 6 gives top 1 and is shown at 5; cursor 12 would give 7, is held at 6 and is
  // shown at 6; cursor 14 is shown at 8.
  struct Case {
    int cursor;
    int shownAt;  // the row of the screen the cursor is drawn on
  } cases[] = {{0, 0}, {5, 5}, {6, 5}, {10, 5}, {12, 6}, {14, 8}};
  for (const Case& c : cases) {
    g_Multiplayer.menuCursor = c.cursor;
    g_Multiplayer.listScroll = c.cursor;
    auto shown = Capture("lobby_list_long.png", [] { DrawLobbyList(); });
    // A row's cursor box must equal the reference except where the cursor is expected, which
    // catches a cursor that is missing, misplaced or drawn twice.
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(Same(none, shown, 20, RowTop(i) - 4, 50, RowTop(i) + 14), i != c.shownAt)
          << c.cursor << " " << i;
  }
}

TEST_F(LobbyListCaptures, TheListsDialogs) {
  rows = {Row(L"Tavern", L"1", L"1", L"1", L"1")};
  g_Multiplayer.lobbyList = &rows;
  g_Multiplayer.subState = MP_SUBSTATE_LIST_SEARCH;
  g_Multiplayer.stateTimer = 1;
  auto searching = Capture("lobby_list_searching.png", [] { DrawLobbyList(); });
  EXPECT_TRUE(Has(searching, kWhite, 64, 216, 576, 264));
  EXPECT_FALSE(Has(searching, kWhite, 52, RowTop(0), 600, RowTop(1)));  // the list waits, grey
  EXPECT_FALSE(Has(searching, kWhite, 52, 384, 200, 470));

  g_Multiplayer.subState = MP_SUBSTATE_LIST_TIMEOUT;
  g_Multiplayer.errorText = L"Timeout.";
  auto timeout = Capture("lobby_list_timeout.png", [] { DrawLobbyList(); });
  EXPECT_TRUE(Has(timeout, kWhite, 64, 200, 576, 230));  // the heading
  EXPECT_TRUE(Has(timeout, kWhite, 64, 238, 576, 270));  // the reason

  // The join's own screens are drawn once, over the grey list.
  g_Multiplayer.subState = JOIN_SUBSTATE_ENTERING;
  auto joining = Capture("lobby_list_joining.png", [] { DrawLobbyList(); });
  EXPECT_TRUE(Has(joining, kWhite, 64, 216, 576, 264));
  // The dots step when the timer is a multiple of 40, so a screen drawn twice in one frame would
  // move them by 2 here.
  g_Multiplayer.stateTimer = 40;
  const int dotsBefore = g_Multiplayer.waitDots;
  Capture("lobby_list_joining.png", [] { DrawLobbyList(); });
  EXPECT_EQ(g_Multiplayer.waitDots, dotsBefore + 1);  // one step for one drawing

  // With the password entry closed the list darkens itself (the open entry darkens on its own).
  g_Multiplayer.subState = JOIN_SUBSTATE_PASSWORD;
  auto password = Capture("lobby_list_password.png", [] { DrawLobbyList(); });
  g_Multiplayer.subState = MP_SUBSTATE_LIST;
  auto plain = Capture("lobby_list_plain.png", [] { DrawLobbyList(); });
  // This pixel lies outside the dialog's box, so it shows how dark the background is.
  EXPECT_NE(At(password, 600, 470), At(plain, 600, 470));
  EXPECT_EQ(At(password, 600, 470), At(searching, 600, 470));
}

TEST_F(LobbyListCaptures, TheCreateForm) {
  g_Multiplayer.subState = MP_SUBSTATE_CREATE_FORM;
  g_Multiplayer.lobbyNameEdit = L"Den";
  // The form shows the mask and not the password, so the mask has to be built for the password row
  // to have a value.
  RebuildPasswordMask(L"moss", g_Multiplayer.passwordMask);
  g_Multiplayer.gameTypeIndex = 4;
  g_Multiplayer.rarityIndex = 2;
  g_Multiplayer.formCursor = 4;
  auto form = Capture("create_form.png", [] { DrawCreateLobbyForm(); });
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Has(form, kWhite, 150, 134 + 28 * i, 300, 160 + 28 * i)) << i;  // label
    EXPECT_TRUE(Has(form, kWhite, 302, 134 + 28 * i, 520, 160 + 28 * i)) << i;  // value
  }
  // The two buttons, rows 4 and 5, sit 32 lower than the row spacing alone would put them: y 278
  // to 332.
  EXPECT_TRUE(Has(form, kWhite, 150, 134 + 28 * 4 + 32, 300, 160 + 28 * 5 + 32));

  g_Multiplayer.subState = MP_SUBSTATE_CREATE_NAME;
  auto grey = Capture("create_form_grey.png", [] { DrawCreateLobbyForm(); });
  // While a text entry is open the form waits behind it, so no white may remain from the first
  // label to the last button.
  EXPECT_FALSE(Has(grey, kWhite, 150, 134, 520, 330));
}

TEST_F(LobbyListCaptures, TheCreationsProgressAndFailure) {
  g_Multiplayer.subState = MP_SUBSTATE_CREATE_WAIT;
  g_Multiplayer.stateTimer = 1;
  auto creating = Capture("create_progress.png", [] { DrawCreateLobbyProgress(); });
  EXPECT_TRUE(Has(creating, kWhite, 64, 216, 576, 264));
  // The area above the box has no white, so the form is not drawn behind the progress dialog.
  EXPECT_FALSE(Has(creating, kWhite, 0, 0, 640, 210));

  g_Multiplayer.subState = MP_SUBSTATE_CREATE_FAILED;
  g_Multiplayer.errorText = L"No connection to the lobby service.";
  auto failed = Capture("create_failed.png", [] { DrawCreateLobbyProgress(); });
  EXPECT_TRUE(Has(failed, kWhite, 64, 200, 576, 230));
  EXPECT_TRUE(Has(failed, kWhite, 64, 238, 576, 270));
}

}  // namespace
