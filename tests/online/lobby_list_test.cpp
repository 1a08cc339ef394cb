// The create-lobby form and the lobby list on the hub, stepped the way the multiplayer scene
// steps them: the list's cursor and sort, the rows that cannot be chosen, the password of a
// private lobby, the form's choices and the defaults it saves at once, the host's session of a
// new lobby, and the failures and time-outs of both.
#include "online/lobby_list.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "data/network_profile.h"
#include "online/lobby_join.h"
#include "online/multiplayer_scene.h"
#include "online/multiplayer_state.h"
#include "online/services/steam_queries.h"
#include "online/text_entry.h"
#include "online_fixture.h"
#include "shell/app_state.h"
#include "shell/audio.h"

namespace fs = std::filesystem;

namespace {

// Steps the lobby list and the create form one update at a time against a simulated Steam hub, and
// checks the state they leave behind. A test puts g_Multiplayer into a sub-state with Enter, sends
// a key for one update with Press, and lets time pass with Step or Steps. Answers from the hub
// arrive when Run is called, and the next Step lets the screen act on them, so a test that leaves
// Run out plays a service that stays silent. The screens share the global multiplayer state, lobby
// session, network profile, text entry and sound device, which the fixture sets up and puts back
// around a test.
const wchar_t* const kDecideSound = L".\\sound\\システム用\\決定＿小決定（固い）2.wav";
const wchar_t* const kFailureSound = L".\\sound\\システム用\\A5_04140（合成失敗）.wav";

// The device's functions below are lambdas without captures, so the record of sounds has to be
// reachable without an object.
std::vector<std::wstring>& Played() {
  static std::vector<std::wstring> played;
  return played;
}

// Stands in for the real sound device: the first function notes the path and returns 1, 2, 3 and
// so on as handles, and the others do nothing and return 0.
const CSoundDevice kRecordingDevice = {
    [](const wchar_t* path) {
      Played().push_back(path);
      return static_cast<int>(Played().size());
    },
    [](int, int) { return 0; },
    [](int, int, int) { return 0; },
    [](int) { return 0; },
    [](int) { return 0; },
    [](int) { return 0; },
};

// Makes a row that can be joined as long as players is L"1". The ids stay at their defaults; a
// test that compares them sets them itself.
CLobbyEntry Entry(const wchar_t* name, const wchar_t* players, const wchar_t* isPublic = L"1",
                  uint8_t friendLobby = 0) {
  CLobbyEntry e;
  e.name = name;
  e.players = players;
  e.isPublic = isPublic;
  e.gameType = L"2";
  e.cardRarity = L"1";
  e.isFriendLobby = friendLobby;
  e.hasMetadata = 1;
  return e;
}

class ListTest : public OnlineTest {
 protected:
  // Makes Alice, whose screens are tested, a friend of Dave, so that his lobby is listed as a
  // friend's in the sort test.
  void BeforeLogOn() override { hub.MakeFriends(ALICE, DAVE); }
  void SetUp() override {
    OnlineTest::SetUp();
    g_SteamQueries = &queries;
    g_Multiplayer = CMultiplayerState{};
    ConnectSceneRecord();
    g_TextEntry.active = 0;
    g_NetworkProfile = CNetworkProfile{};
    std::wcscpy(g_NetworkProfile.playerName, L"Alice");
    std::wcscpy(g_NetworkProfile.avatarCardId, CARD_A);
    // The test's name is part of the folder, so profiles saved by different tests do not meet.
    saves = fs::temp_directory_path() /
            ("vellamor_list_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(saves);
    // The copy stops one short of the buffer, which leaves the last place for the closing zero.
    std::wcsncpy(g_AppState.saveFolder, Utf8ToWide(saves.string()).c_str(), SAVE_FOLDER_CHARS - 1);
    // The device is global, so the one in use is kept here and put back in TearDown.
    deviceBefore = g_SoundDevice;
    g_SoundDevice = kRecordingDevice;
    // The record is static and outlives a test; without this the counts would include earlier
    // tests' sounds.
    Played().clear();
  }
  void TearDown() override {
    g_TextEntry.active = 0;
    SetJoinPasswordEntryOpener(nullptr);
    g_SoundDevice = deviceBefore;
    // Handles given out by the recording device mean nothing to the device just put back.
    g_PlayingSounds.clear();
    g_AppState.saveFolder[0] = 0;
    std::error_code ec;
    // With an error code passed, a folder that cannot be removed does not throw and so does not
    // fail the test.
    fs::remove_all(saves, ec);
    // Also drops lobbyList, which may point at this fixture's rows.
    g_Multiplayer = CMultiplayerState{};
    g_SteamQueries = nullptr;
    OnlineTest::TearDown();
  }

  // One update of the scene: the screen's step, then the timer.
  void Step() {
    // Read once before the update, which may change it: a Step runs one screen's update at most,
    // and a new sub-state gets its first update on the next Step.
    const int s = g_Multiplayer.subState;
    if ((s >= 400 && s <= 405) || s == 480)
      UpdateCreateLobby();
    else if ((s >= 500 && s <= 505) || s == 580 || s == 581)
      UpdateLobbyList();
    // The timer moves after the update, so a sub-state that was entered with the timer reset to 0
    // shows 1 when Step returns. The step counts in the time-out tests depend on this.
    ++g_Multiplayer.stateTimer;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Clears the other actions first and the pressed one afterwards, so the key is seen by exactly
  // one update.
  void Press(int32_t CActionStates::*key) {
    g_Multiplayer.actions = CActionStates{};
    g_Multiplayer.actions.*key = AS_PRESSED;
    Step();
    g_Multiplayer.actions = CActionStates{};
  }
  // Sets the sub-state directly, without the work a real transition does. Cursors, texts and the
  // session keep their values, and some tests rely on that.
  void Enter(int subState) {
    g_Multiplayer.subState = subState;
    g_Multiplayer.stateTimer = 0;
  }
  // The open text entry saved with the text typed, or left.
  void Type(const wchar_t* text) {
    // A failed ASSERT leaves this helper and not the test that called it.
    ASSERT_TRUE(g_TextEntry.active);
    // Writes the glyph codes straight into the entry in place of key presses. Closing it only ends
    // the entry; the screen takes the text over on its next Step.
    TextToGlyphCodes(g_TextEntry.codes, g_TextEntry.glyphCount, text);
    g_TextEntry.cancelled = 0;
    CloseTextEntry();
    ASSERT_FALSE(g_TextEntry.active);
  }
  void LeaveEntry() {
    ASSERT_TRUE(g_TextEntry.active);
    // The flag is what tells the waiting screen that the entry was left and not saved.
    g_TextEntry.cancelled = 1;
    CloseTextEntry();
  }
  int Count(const wchar_t* sound) const {
    int n = 0;
    // The comparison adds 0 or 1, and the whole path has to match.
    for (const std::wstring& s : Played()) n += s == sound;
    return n;
  }

  // A lobby with the metadata the game writes.
  CSteamID Hosted(int user, const char* name, const char* players, const char* isPublic = "1") {
    // The lobby belongs to another user of the hub, so Alice learns of it only through a search.
    const CSteamID lobby = Creates(user);
    SetData(user, lobby, "lobbyname", name);
    SetData(user, lobby, "players", players);
    // The host's id travels as decimal text, and the session's hostId is later expected to equal
    // the id it came from.
    SetData(user, lobby, "hostid", std::to_string(Id(user).ConvertToUint64()).c_str());
    SetData(user, lobby, "ispublic", isPublic);
    SetData(user, lobby, "gametype", "3");
    SetData(user, lobby, "cardrarity", "4");
    return lobby;
  }
  // Refresh pressed on the list, and the search answered.
  void Search() {
    // Goes the way a player does, through the Refresh button, so it also plays the decide sound
    // once. Tests that count sounds have to include it.
    Enter(MP_SUBSTATE_LIST);
    g_Multiplayer.menuCursor = LIST_CURSOR_REFRESH;
    Press(&CActionStates::decide);
    ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST_SEARCH);
    // Delivers the hub's answer to Alice; the Step below then sorts the list and places the
    // cursor.
    Run(ALICE);
    Advance(1000);
    Step();
    ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST);
  }
  // Reads whichever list the screen is using. The pointer is not checked, so a search must have
  // run or a list must have been set.
  const std::vector<CLobbyEntry>& Rows() { return *g_Multiplayer.lobbyList; }

  CSteamQueries queries;
  CSoundDevice deviceBefore{};
  fs::path saves;
  // A list made by hand for tests that need no hub; they point g_Multiplayer.lobbyList at it.
  std::vector<CLobbyEntry> rows;
};

// ---- the list ----

TEST_F(ListTest, TheCursorByTheNumberOfLobbies) {
  constexpr int R = LIST_CURSOR_REFRESH, C = LIST_CURSOR_CREATE, X = LIST_CURSOR_EXIT;
  // The buttons follow each other as Refresh, Create, Exit. With no lobbies the cursor circles
  // through them, and with one lobby the row joins that circle. With three, Up and Down wrap
  // within the rows, and Cancel or Pause is the way to the buttons.
  struct Case {
    const char* what;
    int lobbies;
    int from;
    int32_t CActionStates::*key;
    int to;
  } cases[] = {
      {"empty: Up on Refresh", 0, R, &CActionStates::up, X},
      {"empty: Down on Exit", 0, X, &CActionStates::down, R},
      {"empty: Down on Refresh", 0, R, &CActionStates::down, C},
      {"empty: Up on Exit", 0, X, &CActionStates::up, C},
      {"one: Up leaves the rows", 1, 0, &CActionStates::up, X},
      {"one: Down leaves the rows", 1, 0, &CActionStates::down, R},
      {"one: Up on Refresh", 1, R, &CActionStates::up, 0},
      {"one: Down on Exit", 1, X, &CActionStates::down, 0},
      {"three: Up on the first wraps", 3, 0, &CActionStates::up, 2},
      {"three: Down on the last wraps", 3, 2, &CActionStates::down, 0},
      {"three: Up", 3, 2, &CActionStates::up, 1},
      {"three: Down", 3, 0, &CActionStates::down, 1},
      {"three: Cancel on a row", 3, 1, &CActionStates::cancel, R},
      {"three: Pause on a row", 3, 1, &CActionStates::pause, R},
      {"three: Up on Refresh", 3, R, &CActionStates::up, 0},
      {"three: Down on Exit", 3, X, &CActionStates::down, 0},
  };
  for (const Case& c : cases) {
    rows.assign(static_cast<size_t>(c.lobbies), Entry(L"Den", L"1"));
    g_Multiplayer.lobbyList = &rows;
    Enter(MP_SUBSTATE_LIST);
    g_Multiplayer.menuCursor = c.from;
    // A value other than 0, so that the reset made by the move can be seen.
    g_Multiplayer.stateTimer = 50;
    Press(c.key);
    EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST) << c.what;
    EXPECT_EQ(g_Multiplayer.menuCursor, c.to) << c.what;
    EXPECT_EQ(g_Multiplayer.stateTimer, 1) << c.what;  // reset by the move, then the update's step
    // Row numbers are below the button values, so this picks the moves that end on a row; the
    // scroll position is expected to follow those.
    if (c.to < R) {
      EXPECT_EQ(g_Multiplayer.listScroll, c.to) << c.what;
    }
  }
  // Cancel on a button leaves for the menu with "Join game" chosen.
  for (int button : {R, C, X}) {
    Enter(MP_SUBSTATE_LIST);
    g_Multiplayer.menuCursor = button;
    Press(&CActionStates::cancel);
    EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_MENU);
    EXPECT_EQ(g_Multiplayer.menuCursor, 1);
  }
}

TEST_F(ListTest, ACursorLeftPastLobbiesThatWentAwayStaysOnTheList) {
  rows = {Entry(L"A", L"1"), Entry(L"B", L"1"), Entry(L"C", L"1")};
  g_Multiplayer.lobbyList = &rows;
  Enter(MP_SUBSTATE_LIST);
  g_Multiplayer.menuCursor = 2;
  // The list shrinks under a cursor that still says 2. Decide must bring it back to row 0 before
  // using it, or it would read past the end of the vector.
  rows.resize(1);
  Press(&CActionStates::decide);  // the join of the one lobby left
  EXPECT_EQ(g_Multiplayer.subState, JOIN_SUBSTATE_ENTERING);

  rows.clear();
  Enter(MP_SUBSTATE_LIST);
  // With no rows left, 0 is no longer a row, so the cursor has to move to a button before Decide
  // acts.
  g_Multiplayer.menuCursor = 0;
  Press(&CActionStates::decide);  // on Refresh now
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST_SEARCH);
}

TEST(LobbySort, OnePlayerLobbiesFirst) {
  // The counts are compared as text and not as numbers, with a to z raised to capitals. So "b"
  // comes before "C", though its code 0x62 is above 0x43. "a" becomes 0x41 and sorts before "[" at
  // 0x5B. The accented pair keeps its codes 0xC9 and 0xE9 and so is not equal. Equal texts give
  // false both ways, which a sort needs from its comparison.
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool less;
  } cases[] = {
      {L"1", L"2", true},
      {L"2", L"1", false},
      {L"1", L"1", false},
      {L"", L"1", true},
      {L"1", L"10", true},
      {L"a", L"A", false},
      {L"A", L"a", false},
      {L"b", L"C", true},
      // Only a to z change case: '[' lies between the capitals and the small letters.
      {L"a", L"[", true},
      {L"[", L"a", false},
      {L"\u00c9", L"\u00e9", true},
  };
  for (const Case& c : cases) {
    CLobbyEntry a, b;
    a.players = c.a;
    b.players = c.b;
    EXPECT_EQ(CompareLobbiesByPlayers(a, b), c.less)
        << '"' << WideToUtf8(c.a) << "\" < \"" << WideToUtf8(c.b) << '"';
  }
}

TEST_F(ListTest, TheSearchSortsTheListAndPutsTheCursor) {
  // An empty answer: the cursor on Refresh, nothing in view.
  Search();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(g_Multiplayer.menuCursor, LIST_CURSOR_REFRESH);
  // -1 stands for no row in view, since 0 would mean the first lobby.
  EXPECT_EQ(g_Multiplayer.listScroll, -1);

  // Full and open lobbies are created in turn, so the order of creation cannot pass for the sorted
  // one.
  const CSteamID bobs = Hosted(BOB, "Bob's", "2");
  const CSteamID carols = Hosted(CAROL, "Carol's", "1");
  const CSteamID daves = Hosted(DAVE, "Dave's", "2");
  const CSteamID erins = Hosted(ERIN, "Erin's", "1");
  Run(ALICE);
  Advance(1000);
  Search();
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(g_Multiplayer.menuCursor, 0);
  EXPECT_EQ(g_Multiplayer.listScroll, 0);
  EXPECT_EQ(Rows()[0].players, L"1");
  EXPECT_EQ(Rows()[1].players, L"1");
  EXPECT_EQ(Rows()[2].players, L"2");
  EXPECT_EQ(Rows()[3].players, L"2");
  // The friend's lobby stays on top of the full ones.
  EXPECT_EQ(Rows()[2].lobbyId, daves);
  EXPECT_EQ(Rows()[3].lobbyId, bobs);
  // Carol's and Erin's lobbies compare equal and neither host is a friend, so either order is
  // accepted.
  for (CSteamID l : {carols, erins}) EXPECT_TRUE(Rows()[0].lobbyId == l || Rows()[1].lobbyId == l);
}

TEST_F(ListTest, FullLobbiesAndLobbiesWithoutDataCannotBeChosen) {
  CLobbyEntry waiting = Entry(L"Retrieving lobby data...", L"");
  waiting.hasMetadata = 0;
  CLobbyEntry unknown = Entry(L"Den", L"1");
  unknown.hasMetadata = 0;
  // Four reasons for a refusal: two players already, no data at all, a count of 1 without metadata
  // behind it, and a count that is not a number. The third shows that the players text alone is
  // not enough.
  rows = {Entry(L"Full", L"2"), waiting, unknown, Entry(L"Odd", L"x")};
  g_Multiplayer.lobbyList = &rows;
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    Enter(MP_SUBSTATE_LIST);
    g_Multiplayer.menuCursor = row;
    Press(&CActionStates::decide);
    EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST) << row;
    // No join request may go out; a sub-state that stays the same would not show that by itself.
    EXPECT_EQ(g_Network->GetJoinState(), LOBBY_JOIN_IDLE) << row;
  }
  EXPECT_EQ(Count(kDecideSound), 0);
}

TEST_F(ListTest, APublicLobbyIsJoinedAtOnce) {
  const CSteamID bobs = Hosted(BOB, "Bob's", "1");
  Run(ALICE);
  Search();
  // Leftovers of an earlier join. If they stayed, a public lobby would be asked with an old
  // password and an old error could show up on the new screen.
  g_LobbySession.lobbyPassword = L"old";
  g_Multiplayer.lobbyPasswordEdit = L"old";
  g_Multiplayer.errorText = L"Timeout.";
  Press(&CActionStates::decide);
  EXPECT_EQ(g_Multiplayer.subState, JOIN_SUBSTATE_ENTERING);
  EXPECT_EQ(g_Multiplayer.stateTimer, 1);
  EXPECT_EQ(g_Multiplayer.waitDots, 0);
  EXPECT_EQ(g_Multiplayer.waitDotsRising, 1);
  EXPECT_EQ(g_Multiplayer.errorText, L"");
  EXPECT_EQ(g_Multiplayer.lobbyPasswordEdit, L"");
  EXPECT_EQ(g_Multiplayer.passwordMask[0], L'\0');
  EXPECT_FALSE(g_TextEntry.active);
  const CLobbySession& s = g_LobbySession;
  EXPECT_EQ(s.lobbyId, bobs);
  EXPECT_EQ(s.hostId, Id(BOB));
  EXPECT_EQ(s.lobbyName, L"Bob's");
  EXPECT_EQ(s.lobbyPassword, L"");
  // The request is out but not answered; the Run below brings the answer and makes the state
  // ENTERED.
  EXPECT_EQ(g_Network->GetJoinState(), LOBBY_JOIN_PENDING);
  EXPECT_EQ(Count(kDecideSound), 2);  // Refresh, then the lobby
  Run(ALICE);
  EXPECT_EQ(g_Network->GetJoinState(), LOBBY_JOIN_ENTERED);
  EXPECT_EQ(g_Network->GetLobbyId(), bobs);
}

TEST_F(ListTest, APrivateLobbyAsksForItsPassword) {
  const CSteamID bobs = Hosted(BOB, "Bob's", "1", "0");
  Run(ALICE);
  Search();
  // An old password in the edit field must not appear in the entry, which is checked by its first
  // glyph being blank.
  g_Multiplayer.lobbyPasswordEdit = L"earlier";

  // Left without saving: back to the list, nothing joined, the lobby forgotten.
  Press(&CActionStates::decide);
  ASSERT_EQ(g_Multiplayer.subState, JOIN_SUBSTATE_PASSWORD);
  EXPECT_TRUE(g_TextEntry.active);
  EXPECT_EQ(g_TextEntry.title, L"Lobby pass");
  EXPECT_EQ(g_TextEntry.glyphCount, 10);
  EXPECT_EQ(g_TextEntry.codes[0], GLYPH_BLANK);  // the entry starts empty
  Step();
  EXPECT_EQ(g_Multiplayer.subState, JOIN_SUBSTATE_PASSWORD);  // waits for the entry
  LeaveEntry();
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST);
  // The chosen lobby is noted before the password is asked for, so leaving the entry has to clear
  // both ids again.
  EXPECT_FALSE(g_LobbySession.lobbyId.IsValid());
  EXPECT_FALSE(g_LobbySession.hostId.IsValid());
  EXPECT_EQ(g_Network->GetJoinState(), LOBBY_JOIN_IDLE);

  // An empty password can be saved and is tried.
  Press(&CActionStates::decide);
  // An empty text that was saved differs from an entry that was left: it goes on to the join.
  Type(L"");
  Step();
  EXPECT_EQ(g_Multiplayer.subState, JOIN_SUBSTATE_ENTERING);
  EXPECT_EQ(g_LobbySession.lobbyPassword, L"");
  EXPECT_EQ(g_LobbySession.lobbyId, bobs);
  EXPECT_EQ(g_LobbySession.hostId, Id(BOB));
  EXPECT_EQ(g_Network->GetJoinState(), LOBBY_JOIN_PENDING);

  // A password typed goes with the join request.
  g_Network->LeaveLobby();
  // The pending join was dropped just before, so this is a new request. Enter leaves menuCursor
  // alone, and Decide is still on Bob's row.
  Enter(MP_SUBSTATE_LIST);
  Press(&CActionStates::decide);
  Type(L"moss");
  Step();
  EXPECT_EQ(g_Multiplayer.subState, JOIN_SUBSTATE_ENTERING);
  EXPECT_EQ(g_LobbySession.lobbyPassword, L"moss");
  EXPECT_STREQ(g_Multiplayer.passwordMask, L"****");
  EXPECT_EQ(g_LobbySession.lobbyName, L"Bob's");
}

TEST_F(ListTest, APasswordRetryJoinsTheLobbyThatRefused) {
  // Two private lobbies, with the second one chosen, so that a retry falling back to row 0 would
  // be noticed.
  rows = {Entry(L"First", L"1", L"0"), Entry(L"Second", L"1", L"0")};
  rows[0].lobbyId = Id(CAROL);  // any ids that differ
  rows[1].lobbyId = Id(DAVE);
  rows[1].hostId = Id(BOB);
  g_Multiplayer.lobbyList = &rows;
  Enter(MP_SUBSTATE_LIST);
  g_Multiplayer.menuCursor = 1;
  Press(&CActionStates::decide);
  Type(L"mist");
  Step();
  ASSERT_EQ(g_Multiplayer.subState, JOIN_SUBSTATE_ENTERING);

  // The host said "Wrong password."; the dialog's Retry (cursor 0) asks again.
  g_Multiplayer.subState = JOIN_SUBSTATE_ERROR;
  g_Multiplayer.errorText = L"Wrong password.";
  // These two flags make the error dialog offer Retry and send it to the password entry.
  g_Multiplayer.joinRetryOffered = 1;
  g_Multiplayer.joinRetryPassword = 1;
  // In the dialog, menuCursor 0 means Retry and no longer a row. The lobby must therefore come
  // from the session: reading rows[menuCursor] would join "First" in place of "Second".
  g_Multiplayer.menuCursor = 0;
  Press(&CActionStates::decide);
  ASSERT_EQ(g_Multiplayer.subState, JOIN_SUBSTATE_PASSWORD);
  Type(L"moss");
  Step();
  EXPECT_EQ(g_Multiplayer.subState, JOIN_SUBSTATE_ENTERING);
  EXPECT_EQ(g_LobbySession.lobbyId, Id(DAVE));
  EXPECT_EQ(g_LobbySession.hostId, Id(BOB));
  EXPECT_EQ(g_LobbySession.lobbyName, L"Second");
  EXPECT_EQ(g_LobbySession.lobbyPassword, L"moss");
}

TEST_F(ListTest, TheButtons) {
  rows = {Entry(L"Den", L"1")};
  g_Multiplayer.lobbyList = &rows;
  Enter(MP_SUBSTATE_LIST);
  g_Multiplayer.menuCursor = LIST_CURSOR_CREATE;
  // Set to another row first, so that 4, the form's "Create game" button, is known to come from
  // the press.
  g_Multiplayer.formCursor = 0;
  Press(&CActionStates::decide);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_FORM);
  EXPECT_EQ(g_Multiplayer.formCursor, 4);

  Enter(MP_SUBSTATE_LIST);
  g_Multiplayer.menuCursor = LIST_CURSOR_EXIT;
  Press(&CActionStates::decide);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_MENU);
  EXPECT_EQ(g_Multiplayer.menuCursor, 1);

  Enter(MP_SUBSTATE_LIST);
  g_Multiplayer.menuCursor = LIST_CURSOR_REFRESH;
  // Dots left in the middle of an earlier wait must start over.
  g_Multiplayer.waitDots = 2;
  g_Multiplayer.waitDotsRising = 0;
  Press(&CActionStates::decide);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST_SEARCH);
  EXPECT_EQ(g_Multiplayer.waitDots, 0);
  EXPECT_EQ(g_Multiplayer.waitDotsRising, 1);
  EXPECT_EQ(g_Network->GetLobbyBrowser()->GetListState(), LOBBY_LIST_SEARCHING);
  EXPECT_EQ(Count(kDecideSound), 3);
}

TEST_F(ListTest, ASearchWithoutAnswerTimesOutAndCanBeAskedAgain) {
  Hosted(BOB, "Bob's", "1");
  Enter(MP_SUBSTATE_LIST);
  g_Multiplayer.menuCursor = LIST_CURSOR_REFRESH;
  Press(&CActionStates::decide);
  // The press leaves the timer at 1. These updates see 1 to 999 and the next one sees 1000, which
  // is the limit. Run is not called, so Bob's lobby is never delivered.
  Steps(999);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST_SEARCH);
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST_TIMEOUT);
  EXPECT_EQ(g_Multiplayer.errorText, L"Timeout.");
  EXPECT_EQ(g_Multiplayer.listScroll, -1);
  // The dialog starts with the timer at 1, so these updates see 1 to 199 and the next one sees 200
  // and closes it.
  Steps(199);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST_TIMEOUT);
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST);
  EXPECT_EQ(g_Multiplayer.menuCursor, LIST_CURSOR_REFRESH);

  // The answer that never came does not hold the next search back.
  EXPECT_FALSE(g_Network->GetLobbyBrowser()->IsRequestInFlight());
  // Counts what reaches the hub, so that the second press is known to send a new request and not
  // just to change the sub-state.
  const uint64_t frames = hub.FramesReceived();
  Press(&CActionStates::decide);
  EXPECT_GT(hub.FramesReceived(), frames);
  Run(ALICE);
  Step();
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(ListTest, ASteamFailureFromTheMenuGoesBackToJoinGame) {
  Enter(MP_SUBSTATE_LIST_STEAM_FAILED);
  g_Multiplayer.menuCursor = 4;
  // Enter sets the timer to 0, so these updates see 0 to 199 and the next one sees 200. That is
  // one step more than for the time-out dialog, whose timer was already at 1.
  Steps(200);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_LIST_STEAM_FAILED);
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_MENU);
  EXPECT_EQ(g_Multiplayer.menuCursor, 1);
}

TEST_F(ListTest, TheWaitingDots) {
  // The dots step on the update's timer as the drawing sees it: 1, 2, 3, 2, 1, 2 ... dots.
  g_Multiplayer.waitDots = 0;
  g_Multiplayer.waitDotsRising = 1;
  std::vector<int> shown;
  // waitDots runs from 0 to 2 and back, and one more dot than that is shown. It starts at 0,
  // becomes 1 at timer 40 and 2 at 80, then falls to 1 at 120 and 0 at 160.
  for (int t = 1; t <= 400; ++t) {
    g_Multiplayer.stateTimer = t;
    AnimateWaitDots();
    if (t % 40 == 0) shown.push_back(1 + g_Multiplayer.waitDots);
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 2, 1, 2, 3, 2, 1, 2, 3}));
}

// ---- the create form ----

TEST_F(ListTest, TheFormsChoices) {
  // Game types run from 0 to 4 and rarities from 0 to 3, and both wrap: Left on 0 gives 4 or 3.
  // Decide on these rows works like Right. Rows 0 to 5 wrap as well, and a key that has no use on
  // a row changes nothing.
  struct Case {
    const char* what;
    int row;
    int gameType, rarity;
    int32_t CActionStates::*key;
    int toRow, toGameType, toRarity;
  } cases[] = {
      {"Left on Lv 1 Tier gives Free Tier", 2, 0, 0, &CActionStates::left, 2, 4, 0},
      {"Right on Free Tier gives Lv 1 Tier", 2, 4, 0, &CActionStates::right, 2, 0, 0},
      {"Decide on Free Tier gives Lv 1 Tier", 2, 4, 0, &CActionStates::decide, 2, 0, 0},
      {"Decide on the game type", 2, 1, 0, &CActionStates::decide, 2, 2, 0},
      {"Left on Common gives Any", 3, 0, 0, &CActionStates::left, 3, 0, 3},
      {"Right on Any gives Common", 3, 0, 3, &CActionStates::right, 3, 0, 0},
      {"Decide on Any gives Common", 3, 0, 3, &CActionStates::decide, 3, 0, 0},
      {"Left on the name does nothing", 0, 1, 1, &CActionStates::left, 0, 1, 1},
      {"Up on the name wraps", 0, 1, 1, &CActionStates::up, 5, 1, 1},
      {"Down on Go back wraps", 5, 1, 1, &CActionStates::down, 0, 1, 1},
      {"Up", 4, 1, 1, &CActionStates::up, 3, 1, 1},
  };
  for (const Case& c : cases) {
    Enter(MP_SUBSTATE_CREATE_FORM);
    g_Multiplayer.formCursor = c.row;
    g_Multiplayer.gameTypeIndex = c.gameType;
    g_Multiplayer.rarityIndex = c.rarity;
    Press(c.key);
    EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_FORM) << c.what;
    EXPECT_EQ(g_Multiplayer.formCursor, c.toRow) << c.what;
    EXPECT_EQ(g_Multiplayer.gameTypeIndex, c.toGameType) << c.what;
    EXPECT_EQ(g_Multiplayer.rarityIndex, c.toRarity) << c.what;
  }
  // Go back, Cancel and Pause return to the menu on "Create game".
  for (auto key : {&CActionStates::cancel, &CActionStates::pause, &CActionStates::decide}) {
    Enter(MP_SUBSTATE_CREATE_FORM);
    // Row 5 is "Go back". Cancel and Pause leave from here too, but Decide leaves only because the
    // cursor is on this row.
    g_Multiplayer.formCursor = 5;
    g_Multiplayer.menuCursor = 3;
    Press(key);
    EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_MENU);
    EXPECT_EQ(g_Multiplayer.menuCursor, 0);
  }
}

TEST_F(ListTest, ANameAndAPasswordTypedAreSavedAtOnce) {
  Enter(MP_SUBSTATE_CREATE_FORM);
  g_Multiplayer.formCursor = 0;
  g_Multiplayer.lobbyNameEdit = L"Alice";
  Press(&CActionStates::decide);
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_NAME);
  EXPECT_EQ(g_TextEntry.title, L"Lobby name");
  EXPECT_EQ(g_TextEntry.glyphCount, 10);
  EXPECT_EQ(g_TextEntry.textCapacity, 256);
  EXPECT_EQ(GlyphCodeText(g_TextEntry.codes[0]), L"A");  // the entry opens on the name
  Type(L"Den");
  // The entry is closed but nothing is stored yet; this update copies the name to the form, the
  // profile, the session and the last name used.
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_FORM);
  EXPECT_EQ(g_Multiplayer.lobbyNameEdit, L"Den");
  EXPECT_STREQ(g_NetworkProfile.lobbyName, L"Den");
  EXPECT_EQ(g_LobbySession.lobbyName, L"Den");
  EXPECT_EQ(g_Multiplayer.lastLobbyName, L"Den");

  g_Multiplayer.formCursor = 1;
  Press(&CActionStates::decide);
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_PASSWORD);
  EXPECT_EQ(g_TextEntry.title, L"Lobby pass");
  // A lobby without a password is allowed, so the entry must accept an empty text.
  EXPECT_EQ(g_TextEntry.allowEmpty, 1);
  Type(L"moss");
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_FORM);
  EXPECT_STREQ(g_NetworkProfile.lobbyPassword, L"moss");
  EXPECT_EQ(g_LobbySession.lobbyPassword, L"moss");
  EXPECT_EQ(g_Multiplayer.lastLobbyPassword, L"moss");
  EXPECT_STREQ(g_Multiplayer.passwordMask, L"****");

  // Both are in the file though no lobby was made.
  g_NetworkProfile = CNetworkProfile{};
  // The profile was wiped in memory just before, so the values checked next can only come from the
  // file in the saves folder.
  LoadNetworkProfile();
  EXPECT_STREQ(g_NetworkProfile.lobbyName, L"Den");
  EXPECT_STREQ(g_NetworkProfile.lobbyPassword, L"moss");

  // An empty password makes the lobby public again.
  Press(&CActionStates::decide);
  // The form cursor is still on the password row, so the press above opened the same entry again.
  Type(L"");
  Step();
  EXPECT_STREQ(g_NetworkProfile.lobbyPassword, L"");
  EXPECT_EQ(g_LobbySession.lobbyPassword, L"");
  EXPECT_EQ(g_Multiplayer.passwordMask[0], L'\0');
}

TEST_F(ListTest, ALongNameIsCutToTheProfilesRoom) {
  Enter(MP_SUBSTATE_CREATE_FORM);
  g_Multiplayer.formCursor = 0;
  g_Multiplayer.lobbyNameEdit = std::wstring(100, L'x');
  Press(&CActionStates::decide);
  // Leaving the entry still stores the form's name, so the cut to the profile's room is reached
  // without typing 100 letters.
  LeaveEntry();
  Step();
  EXPECT_EQ(std::wstring(g_NetworkProfile.lobbyName), std::wstring(63, L'x'));
  // The session's name is a string of free length and keeps the 100 letters; the profile's array
  // holds 63 and the closing zero.
  EXPECT_EQ(g_LobbySession.lobbyName, std::wstring(100, L'x'));
}

// ---- the creation ----

class CreateTest : public ListTest {
 protected:
  // "Create game" on the form, and the request made.
  void Create() {
    // Two updates are needed: the press moves the form to CREATE_START, and the next step makes
    // the request and goes on to CREATE_WAIT. It returns with the request unanswered, and the
    // caller decides how the hub replies.
    Enter(MP_SUBSTATE_CREATE_FORM);
    g_Multiplayer.formCursor = 4;
    Press(&CActionStates::decide);
    ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_START);
    Step();
    ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_WAIT);
    EXPECT_EQ(g_Multiplayer.stateTimer, 1);
  }
};

TEST_F(CreateTest, TheHostsSession) {
  g_LobbySession.lobbyName = L"Den";
  g_LobbySession.lobbyPassword = L"moss";
  // The indexes count from 0 while the published values count from 1: game type 2 is LV10 and goes
  // out as "3", rarity 1 is uncommon and goes out as "2".
  g_Multiplayer.gameTypeIndex = 2;
  g_Multiplayer.rarityIndex = 1;
  g_Multiplayer.statLevel = 7;
  g_Multiplayer.statGames = 12;
  g_Multiplayer.statWins = 5;
  g_Multiplayer.menuCursor = 3;
  g_Multiplayer.waitDots = 2;
  // An opponent from an earlier lobby. The new session must empty this slot, or Bob would appear
  // in a room he never entered.
  g_LobbySession.slots[1] = MakePlayerSlot(Id(BOB), 1, STATUS_NOT_READY, L"Old", CARD_B, 1, 1, 1);
  Create();
  // One update without an answer shows that the screen really waits.
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_WAIT);
  // The hub's answer takes two more updates to reach the room: CREATE_WAIT to CREATE_DONE, then
  // CREATE_DONE to ROOM.
  Run(ALICE);
  Step();
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_DONE);
  Step();
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_ROOM);
  EXPECT_EQ(g_Multiplayer.stateTimer, 1);
  EXPECT_EQ(g_Multiplayer.menuCursor, 0);
  EXPECT_EQ(g_Multiplayer.waitDots, 0);
  EXPECT_EQ(g_Multiplayer.waitDotsRising, 1);

  const CLobbySession& s = g_LobbySession;
  const CSteamID lobby = g_Network->GetLobbyId();
  ASSERT_TRUE(lobby.IsValid());
  EXPECT_EQ(s.lobbyId, lobby);
  EXPECT_EQ(s.gameType, GAME_TYPE_LV10);
  EXPECT_EQ(s.cardRarity, CARD_RARITY_UNCOMMON);
  EXPECT_TRUE(s.isHost);
  EXPECT_EQ(s.ownSlot, 0);
  EXPECT_EQ(s.hostSlot, 0);
  EXPECT_EQ(s.hostId, Id(ALICE));
  EXPECT_EQ(s.slots[0].steamId, Id(ALICE));
  EXPECT_EQ(s.slots[0].index, 0);
  // The host counts as ready from the start.
  EXPECT_EQ(s.slots[0].readyStatus, STATUS_READY);
  EXPECT_STREQ(s.slots[0].name, L"Alice");
  EXPECT_STREQ(s.slots[0].avatarId, CARD_A);
  EXPECT_EQ(s.slots[0].level, 7);
  EXPECT_EQ(s.slots[0].onlineGames, 12);
  EXPECT_EQ(s.slots[0].onlineWins, 5);
  EXPECT_EQ(s.slots[1].index, -1);
  EXPECT_FALSE(s.slots[1].steamId.IsValid());
  CLobbySession& session = g_LobbySession;
  std::vector<std::wstring> lines;
  for (CQMR_ChatMessage& m : session.chat.GetMessages()) lines.push_back(m.GetText());
  EXPECT_EQ(lines,
            (std::vector<std::wstring>{L"Lobby Den created!", L"Press Enter to write messages in chat."}));

  // What the list of another player shows of the new lobby.
  hub.Use(BOB);
  // Bob is not in the lobby, so he has to ask for its data before he can read it. The user is
  // chosen again after RunAll, so that the reads are his.
  SteamMatchmaking()->RequestLobbyData(lobby);
  RunAll();
  hub.Use(BOB);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "lobbyname"), "Den");
  // The password "moss" makes the lobby private. The list shows this flag, and the password itself
  // is not among the values checked here.
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "ispublic"), "0");
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "players"), "1");
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "gametype"), "3");
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "cardrarity"), "2");
  EXPECT_EQ(std::string(SteamMatchmaking()->GetLobbyData(lobby, "hostid")),
            std::to_string(Id(ALICE).ConvertToUint64()));
  hub.Use(ALICE);
  EXPECT_EQ(Count(kFailureSound), 0);
}

TEST_F(CreateTest, ARefusedCreationShowsSteamsReason) {
  Create();
  // The service goes down after the request was made and before it is answered, so the failure
  // comes through the answer.
  hub.SetServiceUp(false);
  Run(ALICE);
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_FAILED);
  EXPECT_EQ(g_Multiplayer.errorText, L"No connection to the lobby service.");
  EXPECT_EQ(Count(kFailureSound), 1);
  // The dialog opens with the timer at 1, so these updates see 1 to 200 and the next one sees 201
  // and returns to the menu.
  Steps(200);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_FAILED);
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_MENU);
  EXPECT_EQ(g_Multiplayer.menuCursor, 0);
}

TEST_F(CreateTest, ACreationWithoutAnswerTimesOutAndItsLobbyIsLeft) {
  Create();
  // The timer starts at 1, so these updates see 1 to 1000 and the wait still goes on; the one that
  // sees 1001 gives up. The search of the list already gives up at 1000.
  Steps(1000);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_WAIT);
  Step();
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CREATE_FAILED);
  EXPECT_EQ(g_Multiplayer.errorText, L"Timeout.");
  EXPECT_EQ(Count(kFailureSound), 1);
  EXPECT_EQ(g_Multiplayer.stateTimer, 1);  // the dialog's own time starts now

  // The answer that comes late makes no lobby anyone could find.
  Run(ALICE);
  // The hub did make the lobby, but the game had stopped waiting for it. It has to leave the lobby
  // when the late answer arrives, and must not take it as its own.
  EXPECT_FALSE(g_Network->GetLobbyId().IsValid());
  hub.Use(BOB);
  Result<LobbyMatchList_t> list;
  list.Wait(SteamMatchmaking()->RequestLobbyList());
  Run(BOB);
  // Makes sure that Bob's search was answered, since a count of 0 proves nothing without an
  // answer.
  ASSERT_TRUE(list.got.has_value());
  EXPECT_EQ(list.got->m_nLobbiesMatching, 0u);
  hub.Use(ALICE);
  // The dialog's timer stood at 1 while the hub ran, as only Step moves it, so 201 updates bring
  // it to the one that closes.
  Steps(201);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_MENU);
}

}  // namespace
