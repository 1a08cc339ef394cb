// The multiplayer scene's state machine on the hub: the first visit creating and saving the
// profile, the menu and its entries, the leave to the title or back to the world map, the returns
// after an online battle, the hand-over to one, the create form's defaults and preparation, the
// lost connection and the periodic Steam check.
#include <cwchar>

#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_setup.h"
#include "multiplayer_fixture.h"
#include "online/lobby_list.h"
#include "online/lobby_session.h"
#include "online/services/steam_network.h"
#include "story/notice_popup.h"

namespace {

using A = CActionStates;

// Walks the first-visit states in order: greeting, name, avatar, menu. Each state is left only
// when its own text or window is done, and the file is written once, at the end. The last part
// enters again with the memory wiped, so only what reached the disk can lead to the menu.
TEST_F(MultiplayerTest, AFirstVisitAsksNameAndAvatarThenCreatesAndSavesTheProfile) {
  EXPECT_EQ(EnterAndZoom(), 20);
  CMultiplayerState& m = g_Multiplayer;
  ASSERT_EQ(m.subState, MP_SUBSTATE_FIRST_GREETING);
  EXPECT_TRUE(g_LobbyTalk.visible);
  // The box holds the text after wrapping, so the expected string goes through WrapText with the
  // same arguments.
  EXPECT_EQ(g_LobbyTalk.fullText, WrapText(L"Alright! First let's set some details!", 436, 14, 3));
  EXPECT_EQ(g_LobbyTalk.showNextMark, 1);

  Step({&A::decide});  // the line is still being typed
  EXPECT_EQ(m.subState, MP_SUBSTATE_FIRST_GREETING);
  while (g_LobbyTalk.typingPos < g_LobbyTalk.fullText.size()) Step();
  // The same press counts now, because typingPos has reached the end of the text.
  Step({&A::decide});
  ASSERT_EQ(m.subState, MP_SUBSTATE_FIRST_NAME);
  EXPECT_TRUE(g_LobbyTalk.visible);  // the box stays, without its mark
  EXPECT_EQ(g_LobbyTalk.showNextMark, 0);
  ASSERT_TRUE(g_TextEntry.active);
  EXPECT_EQ(g_TextEntry.cancelAllowed, 0);  // the first name cannot be left unsaved
  EXPECT_EQ(g_TextEntry.raised, 1);
  EXPECT_EQ(g_TextEntry.glyphCount, 8);
  EXPECT_EQ(g_TextEntry.title, L"Player name");
  EXPECT_EQ(g_TextEntry.textOut, g_NetworkProfile.playerName);

  Step();
  EXPECT_EQ(m.subState, MP_SUBSTATE_FIRST_NAME);  // waits while the entry is open
  // Plants a password so that the empty one expected below proves the scene clears it, and not
  // that it was empty from the start.
  std::wcscpy(g_NetworkProfile.lobbyPassword, L"stale");
  CloseEntry(L"Tavi");
  Step();
  ASSERT_EQ(m.subState, MP_SUBSTATE_FIRST_AVATAR);
  EXPECT_STREQ(g_NetworkProfile.playerName, L"Tavi");
  EXPECT_STREQ(g_NetworkProfile.lobbyName, L"Tavi");  // the default lobby name is the chosen name
  EXPECT_STREQ(g_NetworkProfile.lobbyPassword, L"");
  ASSERT_TRUE(m.avatar.avatarSelectOpen);
  EXPECT_EQ(m.avatar.avatarCancelAllowed, 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "network.sav"));  // nothing saved before the end

  Step({&A::down});
  while (m.frameCounter <= 50) Step();
  // The avatar selection ignores a confirm until frameCounter has passed 50, hence the loop before
  // this press. Sent right after the down press, it would leave the window open.
  Step({&A::decide});
  EXPECT_FALSE(m.avatar.avatarSelectOpen);
  // The window closes on the press itself; this further step lets the scene see that it is closed,
  // save and go on to the menu.
  Step();
  EXPECT_EQ(m.subState, MP_SUBSTATE_MENU);
  // Read back from the file, as g_NetworkProfile would hold these values even if the save had
  // failed.
  const CNetworkProfile disk = ProfileOnDisk();
  EXPECT_EQ(disk.exists, 1);
  EXPECT_STREQ(disk.playerName, L"Tavi");
  EXPECT_STREQ(disk.lobbyName, L"Tavi");
  EXPECT_STREQ(disk.avatarCardId, L"CHR_WIBBO");
  EXPECT_EQ(disk.avatarLevel, 2);
  for (int type = 1; type <= 5; ++type) EXPECT_EQ(disk.onlineGames[type], 0);

  // The next visit goes straight to the menu with a greeting.
  LeaveMultiplayerScene();
  // Both globals are wiped between the visits. A profile left in memory would let the menu appear
  // without the file being read.
  g_Multiplayer = CMultiplayerState{};
  g_NetworkProfile = CNetworkProfile{};
  EnterAndZoom();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_MENU);
  EXPECT_TRUE(g_LobbyTalk.visible);
}

// The menu has seven entries, numbered 0 to 6: create, join, name, avatar, shop, cards, exit. The
// other tests move by these numbers, so a new or moved entry changes them all.
TEST_F(MultiplayerTest, TheMenuCursorWrapsCancelGoesToExitAndPauseLeaves) {
  EnterMenu();
  CMultiplayerState& m = g_Multiplayer;
  Step({&A::up});
  EXPECT_EQ(m.menuCursor, 6);  // from "Create game" to "Exit"
  Step({&A::down});
  EXPECT_EQ(m.menuCursor, 0);
  // Moves to entry 1 first. One step up from there would give 0, so the 6 after Cancel can only be
  // a jump to "Exit" and not the wrap tested above.
  Step({&A::down});
  Step({&A::cancel});
  EXPECT_EQ(m.menuCursor, 6);
  EXPECT_EQ(m.subState, MP_SUBSTATE_MENU);  // Cancel only moves the cursor
  // Goes from 6 to 5, so that Pause is pressed away from "Exit" and is seen to leave whatever the
  // cursor is on.
  Step({&A::up});
  Step({&A::pause});
  EXPECT_EQ(m.subState, MP_SUBSTATE_LEAVING);
  EXPECT_EQ(m.leaveKind, MP_LEAVE_EXIT);
}

TEST_F(MultiplayerTest, ExitZoomsOutAndReturnsToTheTitle) {
  EnterMenu();
  MoveCursorTo(6);
  // Compared as a difference, so sounds loaded earlier, while the cursor moved for example, do not
  // disturb the check.
  const int before = CountLoaded(mp_test::kDecideSound);
  Step({&A::decide});
  EXPECT_EQ(CountLoaded(mp_test::kDecideSound), before + 1);
  EXPECT_EQ(StepUntilLeft(), 20);  // the background zooms out
  EXPECT_EQ(g_AppState.scene, SCENE_TITLE);
  EXPECT_EQ(g_AppState.previousScene, SCENE_MULTIPLAYER);
  // The title has to set itself up from the start, unlike the world map, which is returned to with
  // this flag at 0.
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
  EXPECT_EQ(GetRequestedBgmPath(), L"");  // the tune fades out
  EXPECT_EQ(g_Multiplayer.menuFont, -1);
  EXPECT_FALSE(g_LobbyTalk.visible);
}

TEST_F(MultiplayerTest, OpenedFromTheMapExitReturnsToItAtOnceWithItsTune) {
  SaveProfile(L"Mira");
  // These four fields are what the map hands over, and they must be set before the entry, which
  // reads them. With returnToStory at 1 the zoom is skipped both ways, one step in place of 20,
  // and "Exit" leads to the map and not to the title.
  g_AppState.previousScene = SCENE_STORY;
  g_AppState.returnToStory = 1;
  g_AppState.storyBackdrop = LoadImageFile(L".\\texture\\背景\\システム用\\通信画面.bmp");
  g_AppState.storyBgm = L".\\bgm\\map.wav";
  EXPECT_EQ(EnterAndZoom(), 1);  // the map's picture is already behind the panels
  EXPECT_EQ(GetRequestedBgmPath(), L".\\bgm\\システム用\\BGM097（ショップ）.wav");
  MoveCursorTo(6);
  Step({&A::decide});
  EXPECT_EQ(StepUntilLeft(), 1);  // no zoom-out
  EXPECT_EQ(g_AppState.scene, SCENE_STORY);
  EXPECT_EQ(g_AppState.previousScene, SCENE_MULTIPLAYER);
  EXPECT_EQ(g_AppState.sceneInitPending, 0);  // the map resumes where it was
  EXPECT_EQ(GetRequestedBgmPath(), L".\\bgm\\map.wav");
  // The hand-over is used up on the way out: flag, picture and tune are all cleared, so a later
  // visit from the title is not taken for one from the map.
  EXPECT_EQ(g_AppState.returnToStory, 0);
  EXPECT_EQ(g_AppState.storyBackdrop, 0);
  EXPECT_TRUE(g_AppState.storyBgm.empty());
}

// Each entry follows the same pattern: the press opens a window and moves to its state, the scene
// waits there while the window is open, and the step after it closes is back on the menu.
TEST_F(MultiplayerTest, NameAvatarShopAndCardsOpenTheirWindowsAndComeBack) {
  EnterMenu();
  CMultiplayerState& m = g_Multiplayer;

  MoveCursorTo(2);
  Step({&A::decide});
  ASSERT_EQ(m.subState, MP_SUBSTATE_CHANGE_NAME);
  // Unlike on the first visit, there is a name to fall back on, so the entry may be cancelled.
  EXPECT_EQ(g_TextEntry.cancelAllowed, 1);
  EXPECT_EQ(g_TextEntry.raised, 1) << "where the first visit opens it, above the talk box";
  CloseEntry(L"Orla");
  Step();
  EXPECT_EQ(m.subState, MP_SUBSTATE_MENU);
  EXPECT_STREQ(ProfileOnDisk().playerName, L"Orla");  // saved on the way back

  MoveCursorTo(3);
  Step({&A::decide});
  ASSERT_EQ(m.subState, MP_SUBSTATE_CHANGE_AVATAR);
  EXPECT_TRUE(m.avatar.avatarSelectOpen);
  EXPECT_EQ(m.avatar.avatarCancelAllowed, 1);
  // The counter has to start again when the selection opens. Had the menu's count run on past 50,
  // the early confirm below would be taken.
  EXPECT_LE(m.frameCounter, 1);  // the selection times its confirm from here
  Step({&A::down});
  Step({&A::decide});  // too early: ignored
  EXPECT_TRUE(m.avatar.avatarSelectOpen);
  while (m.frameCounter <= 50) Step();
  Step({&A::decide});
  Step();
  EXPECT_EQ(m.subState, MP_SUBSTATE_MENU);
  EXPECT_STREQ(ProfileOnDisk().avatarCardId, L"CHR_WIBBO");

  MoveCursorTo(4);
  Step({&A::decide});
  ASSERT_EQ(m.subState, MP_SUBSTATE_SHOP);
  EXPECT_TRUE(g_CardShop.active);
  EXPECT_EQ(g_CardShop.musicStarted, 0);  // the scene's tune goes on
  CloseCardShop();
  Step();
  EXPECT_EQ(m.subState, MP_SUBSTATE_MENU);

  MoveCursorTo(5);
  Step({&A::decide});
  ASSERT_EQ(m.subState, MP_SUBSTATE_CARD_LIST);
  EXPECT_TRUE(g_CardListWindow.open);
  CloseCardListWindow();
  Step();
  EXPECT_EQ(m.subState, MP_SUBSTATE_MENU);
}

// With network.sav unwritable (a folder stands in its place) a name or avatar changed on the menu
// holds for the run, and the player is told over the menu that the profile was not saved.
TEST_F(MultiplayerTest, AProfileThatCouldNotBeSavedIsToldOverTheMenu) {
  EnterMenu();
  CMultiplayerState& m = g_Multiplayer;
  // The file goes first, since create_directories cannot make a folder where a regular file
  // stands. This is done after EnterMenu, so the menu is reached with the file still in order.
  std::filesystem::remove_all(folder / "network.sav");
  std::filesystem::create_directories(folder / "network.sav");
  EXPECT_FALSE(g_Notice.visible);
  MoveCursorTo(2);
  Step({&A::decide});
  ASSERT_EQ(m.subState, MP_SUBSTATE_CHANGE_NAME);
  CloseEntry(L"Orla");
  Step();
  EXPECT_EQ(m.subState, MP_SUBSTATE_MENU);
  // The failed save does not undo the change in memory; only the file lacks it.
  EXPECT_STREQ(g_NetworkProfile.playerName, L"Orla");
  ASSERT_TRUE(g_Notice.visible);
  EXPECT_STREQ(g_Notice.text, L"The profile could not be saved.");
  // The menu goes on working under the notice, which goes by itself.
  MoveCursorTo(3);
  EXPECT_EQ(m.menuCursor, 3);
  // The loop is bounded by the notice's life, so a notice that never goes fails the next check and
  // does not hang the test.
  for (int i = 0; i <= NOTICE_LIFE_UPDATES && g_Notice.visible; ++i) Step();
  EXPECT_FALSE(g_Notice.visible);
  // Once the file can be written again the next save says nothing.
  std::filesystem::remove_all(folder / "network.sav");
  MoveCursorTo(2);
  Step({&A::decide});
  CloseEntry(L"Mira");
  Step();
  EXPECT_FALSE(g_Notice.visible);
  EXPECT_STREQ(ProfileOnDisk().playerName, L"Mira");
}

TEST_F(MultiplayerTest, CreateAndJoinGoOnWithSteamAndShowTheFailureWithout) {
  EnterMenu();
  CMultiplayerState& m = g_Multiplayer;
  Step({&A::decide});
  EXPECT_EQ(m.subState, MP_SUBSTATE_CREATE_FORM);
  EXPECT_EQ(m.formCursor, 4);
  EXPECT_EQ(m.lobbyNameEdit, L"Mira");  // the profile's default
  // Put back by hand, which leaves the cursor where it was, on entry 0. The single down press that
  // follows therefore lands on 1, the join entry.
  m.subState = MP_SUBSTATE_MENU;

  Step({&A::down});
  Step({&A::decide});
  EXPECT_EQ(m.subState, MP_SUBSTATE_LIST_SEARCH);
  EXPECT_EQ(m.waitDots, 0);
  EXPECT_EQ(m.waitDotsRising, 1);
  // The search has already been started by the press itself, not by a later step of the waiting
  // screen.
  EXPECT_EQ(g_Network->GetLobbyBrowser()->GetListState(), LOBBY_LIST_SEARCHING);
  m.subState = MP_SUBSTATE_MENU;

  hub.SetServiceUp(false);
  // Runs Alice's callbacks so that her side has learned of the outage before the menu entry is
  // pressed.
  Run(ALICE);
  m.menuCursor = 0;
  Step({&A::decide});
  EXPECT_EQ(m.subState, MP_SUBSTATE_CREATE_FAILED);
  EXPECT_EQ(m.errorText, L"Can't reach the lobby service at 127.0.0.1:41105.");
  m.subState = MP_SUBSTATE_MENU;
  // Emptied so that the text expected below must have been written by the join entry and is not
  // left from the failed creation.
  m.errorText.clear();
  m.menuCursor = 1;
  Step({&A::decide});
  EXPECT_EQ(m.subState, MP_SUBSTATE_LIST_STEAM_FAILED);
  EXPECT_EQ(m.errorText, L"Can't reach the lobby service at 127.0.0.1:41105.");
}

TEST_F(MultiplayerTest, ThePeriodicCheckOnlyUpdatesTheStatus) {
  EnterMenu();
  CMultiplayerState& m = g_Multiplayer;
  EXPECT_EQ(m.steamOnline, 1);
  hub.SetServiceUp(false);
  Run(ALICE);
  // The check is due only when more than 2000 ms have passed. At exactly 2000 the status still
  // says online although the service is down already; the one millisecond added below makes 2001
  // and brings the check.
  Advance(2000);
  Step();
  EXPECT_EQ(m.steamOnline, 1);  // not yet due
  Advance(1);
  Step();
  EXPECT_EQ(m.steamOnline, 0);
  EXPECT_EQ(m.subState, MP_SUBSTATE_MENU);
  EXPECT_EQ(m.statLevel, -1);
}

TEST_F(MultiplayerTest, AQuitBattleResetsTheSessionWithoutAMessage) {
  SaveProfile(L"Mira");
  const CSteamID lobby = AliceCreates();
  // Fills the session with a lobby and a guest in slot 1, so the reset has something to clear.
  AliceHosts(lobby, BOB);
  g_AppState.previousScene = SCENE_BATTLE;
  // battleExitKind tells how the battle ended: 0 leads back to the room, 1 to a reset without a
  // message, 2 to the lost-connection message, 3 to the room with the failure text. The entry puts
  // it back to 0, so it acts only once.
  g_AppState.battleExitKind = 1;
  EnterAndZoom();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_RESET);
  EXPECT_EQ(g_AppState.battleExitKind, 0);
  Step();
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_MENU);
  EXPECT_FALSE(g_LobbySession.lobbyId.IsValid());
  // AliceHosts had seated Bob there with index 1; a negative index is what the reset leaves in a
  // freed slot.
  EXPECT_LT(g_LobbySession.slots[1].index, 0);
}

TEST_F(MultiplayerTest, ABattleEndedBySteamShowsTheLostConnectionUntilAFreshPress) {
  SaveProfile(L"Mira");
  g_AppState.previousScene = SCENE_BATTLE;
  g_AppState.battleExitKind = 2;
  g_AppState.battleExitMessage = L"Not logged on to the lobby service.";
  EnterAndZoom();
  CMultiplayerState& m = g_Multiplayer;
  EXPECT_EQ(m.subState, MP_SUBSTATE_LOST);
  EXPECT_EQ(m.errorText, L"Not logged on to the lobby service.");
  EXPECT_EQ(m.steamOnline, 0);
  EXPECT_EQ(g_AppState.battleExitKind, 0);
  EXPECT_TRUE(g_AppState.battleExitMessage.empty());
  // The entry marks the key as held, so a press carried over from the battle cannot close the
  // message before it is read.
  EXPECT_EQ(m.actions.decide, AS_HELD);

  // A key held since before the message does not close it.
  m.actions.decide = AS_HELD;
  // Called directly, so the scene sees the held state just written above.
  StepMultiplayerScene();
  EXPECT_EQ(m.subState, MP_SUBSTATE_LOST);
  Step({&A::cancel});
  EXPECT_EQ(m.subState, MP_SUBSTATE_RESET);
  Step();
  EXPECT_EQ(m.subState, MP_SUBSTATE_MENU);
}

TEST_F(MultiplayerTest, TheLobbyRoomsLostConnectionLeavesTheRoom) {
  EnterMenu();
  CMultiplayerState& m = g_Multiplayer;
  m.subState = MP_SUBSTATE_ROOM;
  m.steamOnline = 1;
  m.actions.pause = AS_PRESSED;
  // Kept to show that the check time is taken anew from the clock: after 500 ms it must be the old
  // tick plus 500. The next periodic check then counts from the lost connection.
  const uint64_t tick = m.steamCheckTick;
  Advance(500);
  ShowLostConnection(L"Can't reach the lobby service at 127.0.0.1:41105.");
  EXPECT_EQ(m.subState, MP_SUBSTATE_LOST);
  EXPECT_EQ(m.stateTimer, 0);
  EXPECT_EQ(m.steamOnline, 0);
  EXPECT_EQ(m.steamCheckTick, tick + 500);
  EXPECT_EQ(m.actions.pause, AS_HELD);
  // Cancel was not pressed here and is marked held all the same, so the message waits for a fresh
  // press whatever the keys were doing.
  EXPECT_EQ(m.actions.cancel, AS_HELD);
}

// Alice hosted Bob; the battle was played to its end and both are back in the same room.
TEST_F(MultiplayerTest, ANormalBattleEndReturnsToTheRoomAndTellsTheStats) {
  const CSteamID lobby = EnterAfterABattle(0);

  CMultiplayerState& m = g_Multiplayer;
  EXPECT_EQ(m.subState, MP_SUBSTATE_ROOM);
  EXPECT_EQ(m.menuCursor, 0);
  EXPECT_TRUE(g_LobbySession.isHost);
  EXPECT_EQ(g_LobbySession.slots[0].readyStatus, STATUS_READY);  // the host's own
  // The guest has to declare ready again before another battle, while the host's slot stays ready.
  EXPECT_EQ(g_LobbySession.slots[1].readyStatus, STATUS_NOT_READY);
  // The chat belongs to the session and not to the scene, so on return it must be given the font
  // the scene holds now.
  EXPECT_EQ(g_LobbySession.chat.GetPresentation().GetFont(), m.chatFont);
  EXPECT_EQ(g_LobbySession.slots[0].level, m.statLevel);
  EXPECT_EQ(Joins(CAROL, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));  // joinable again

  const auto stats = Received(BOB, P2P_STATS);
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].first, Id(ALICE));
  // The size is checked before parsing because ParsePlayerInfoPacket gets only a pointer and
  // cannot tell a short message by itself.
  ASSERT_EQ(stats[0].second.size(), PLAYER_INFO_PACKET_SIZE);
  CPlayerInfoPacket info{};
  ASSERT_TRUE(ParsePlayerInfoPacket(stats[0].second.data(), &info));
  EXPECT_EQ(info.version, 1105);
  EXPECT_STREQ(info.password, L"");
  EXPECT_EQ(info.player.steamId, Id(ALICE).ConvertToUint64());
  // The packet carries stats, not a seat: the index goes out as -1 although Alice sits in slot 0.
  EXPECT_EQ(info.player.index, -1);
  EXPECT_STREQ(info.player.name, L"Alice");
  EXPECT_STREQ(info.player.avatarId, L"CHR_ZUBBI");
  EXPECT_EQ(info.player.level, m.statLevel);
  EXPECT_EQ(info.player.onlineGames, m.statGames);
}

// The other player called the start off before it came into the battle: the room again, with
// the text and the sound of a start that failed.
TEST_F(MultiplayerTest, ABattleWhoseStartWasCalledOffReturnsToTheRoomWithTheFailureText) {
  // Emptied first, so a failure sound found below can only come from this entry.
  g_PlayingSounds.clear();
  const CSteamID lobby = EnterAfterABattle(3);
  EXPECT_EQ(g_Multiplayer.subState, MP_SUBSTATE_ROOM);
  EXPECT_EQ(g_AppState.battleExitKind, 0);
  EXPECT_EQ(g_LobbySession.slots[1].readyStatus, STATUS_NOT_READY);
  EXPECT_EQ(Joins(CAROL, lobby), static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));  // joinable again
  auto& lines = g_LobbySession.chat.GetMessages();
  // Stops the test here if there are no lines, since back() on an empty container is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().GetText(), PEER_TIMEOUT_TEXT);
  bool failure = false;
  for (const CSoundEntry& e : g_PlayingSounds)
    failure = failure || std::wcscmp(e.name, L".\\sound\\システム用\\A5_04140（合成失敗）.wav") == 0;
  EXPECT_TRUE(failure);
}

TEST_F(MultiplayerTest, TheMatchHandsBothPartiesTheStageAndTheOpponentToTheBattle) {
  EnterMenu();
  CLobbySession& s = g_LobbySession;
  // Alice sits in slot 1, so side 0 must become the remote one. Battle sides follow the lobby
  // slots on both machines; the local player is not moved to the front.
  s.ownSlot = 1;
  s.gameType = GAME_TYPE_LV10;
  s.stage = 7;
  s.slots[0] = MakePlayerSlot(Id(BOB), 0, STATUS_READY, L"Bob the Host", CARD_B, 5, 1, 1);
  s.slots[1] = MakePlayerSlot(Id(ALICE), 1, STATUS_READY, L"Alice", CARD_A, 3, 10, 4);
  const wchar_t* ids[2][3] = {{L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_HAZZELIND"},
                              {L"CHR_IVRAVONDREL", L"CHR_ZUBBI", L"CHR_WIBBO"}};
  for (int p = 0; p < 2; ++p) {
    s.slots[p].party.cardCount = 3;
    for (int i = 0; i < 3; ++i) {
      std::wcscpy(s.slots[p].party.characterIds[i], ids[p][i]);
      // Gives every card its own level, 2, 3, 4 for slot 0 and 5, 6, 7 for slot 1, so that swapped
      // sides or a changed card order shows in the checks below.
      s.slots[p].party.levels[i] = 2 + i + 3 * p;
      s.slots[p].party.cardKeys[i] = 10 * p + i + 1;
    }
  }
  CMultiplayerState& m = g_Multiplayer;
  // Enters the leaving state by hand. Timer 0 and scale 1 start the zoom-out at its beginning,
  // which gives the full 20 steps.
  m.subState = MP_SUBSTATE_LEAVING;
  m.stateTimer = 0;
  m.backgroundScale = 1.0f;
  m.leaveKind = MP_LEAVE_BATTLE;
  EXPECT_EQ(StepUntilLeft(), 20);
  EXPECT_EQ(g_AppState.scene, SCENE_BATTLE);
  EXPECT_EQ(g_AppState.previousScene, SCENE_MULTIPLAYER);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
  EXPECT_STREQ(g_OpponentName, L"Bob the Host");
  EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_ONLINE);
  EXPECT_EQ(g_BattleSetup.category, GAME_TYPE_LV10);
  EXPECT_EQ(g_BattleSetup.sideKind[0], SIDE_KIND_REMOTE);
  EXPECT_EQ(g_BattleSetup.sideKind[1], SIDE_KIND_LOCAL);
  EXPECT_EQ(g_BattleSetup.background, GetOnlineStageBackground(7));
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(g_BattleSetup.cardCount[p], 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(g_BattleSetup.cards[p][i].characterId, ids[p][i]) << p << i;
      EXPECT_EQ(g_BattleSetup.cards[p][i].level, 2 + i + 3 * p);
    }
  }
}

// The highest level picks the game type: up to 1 gives 0, 2 to 5 gives 1, 6 to 10 gives 2, 11 to
// 23 gives 3, and 24 or more gives 4. The highest rarity is found separately and may come from
// another card: a level 30 card of rarity 0 beside a level 3 card of rarity 2 gives 4 and 2.
TEST_F(MultiplayerTest, TheFormsDefaultsComeFromTheBestCharacterCard) {
  struct Case {
    std::vector<std::pair<const wchar_t*, int>> cards;
    int gameType;
    int rarity;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{{L"CHR_ZUBBI", 1}}, 0, 0},
      {{{L"CHR_ZUBBI", 2}}, 1, 0},
      {{{L"CHR_ZUBBI", 5}}, 1, 0},
      {{{L"CHR_ZUBBI", 6}}, 2, 0},
      {{{L"CHR_ZUBBI", 10}}, 2, 0},
      {{{L"CHR_ZUBBI", 11}}, 3, 0},
      {{{L"CHR_ZUBBI", 21}, {L"CHR_HAZZELIND", 23}}, 3, 1},
      {{{L"CHR_ZUBBI", 24}}, 4, 0},
      {{{L"CHR_IVRAVONDREL", 3}, {L"CHR_ZUBBI", 30}}, 4, 2},
      {{{L"CHR_ODEK_GORVATH", 1}}, 0, 3},
      // An item card counts for neither.
      {{{L"CHR_ZUBBI", 3}, {L"CHR_ODEK", 30}}, 1, 0},
  };
  for (const Case& c : cases) {
    // Emptied for each case, or a strong card from an earlier row would decide the later ones.
    g_SaveData.cards.clear();
    for (const auto& [id, level] : c.cards) Own({{id, level}});
    g_AppState.sceneInitPending = 1;
    EnterMultiplayerScene();
    EXPECT_EQ(g_Multiplayer.gameTypeIndex, c.gameType) << c.cards.size();
    EXPECT_EQ(g_Multiplayer.rarityIndex, c.rarity) << c.cards.size();
  }
  g_SaveData.cards.clear();
  // Start at -1 so that the zeros prove both outputs are written even when no card is owned.
  int level = -1, rarity = -1;
  GetBestCardLevelAndRarity(level, rarity);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(rarity, 0);
}

// Name and password are chosen separately: the last one used wins, and if it is empty the
// profile's default is taken. With "Night" and no last password, the name is "Night" but the
// password is still the profile's "abc". What the session held before never counts.
TEST_F(MultiplayerTest, PreparingTheFormGivesTheSessionWhatTheFormShows) {
  struct Case {
    const wchar_t* lastName;
    const wchar_t* lastPassword;
    const wchar_t* profilePassword;
    const wchar_t* sessionPasswordBefore;
    const wchar_t* name;      // shown and the session's
    const wchar_t* password;  // shown and the session's
    const wchar_t* mask;
  };
  const Case cases[] = {
      {L"", L"", L"", L"", L"Mira's table", L"", L""},
      {L"", L"", L"sesame", L"", L"Mira's table", L"sesame", L"******"},  // a saved default is private
      {L"", L"", L"", L"joined", L"Mira's table", L"", L""},  // no password of a lobby joined before
      {L"Night", L"", L"abc", L"", L"Night", L"abc", L"***"},
      {L"Night", L"zz", L"abc", L"", L"Night", L"zz", L"**"},
      {L"", L"", L"0123456789abc", L"", L"Mira's table", L"0123456789abc", L"**********"},
  };
  for (const Case& c : cases) {
    g_NetworkProfile = CNetworkProfile{};
    std::wcscpy(g_NetworkProfile.lobbyName, L"Mira's table");
    std::wcscpy(g_NetworkProfile.lobbyPassword, c.profilePassword);
    CMultiplayerState& m = g_Multiplayer;
    m.lastLobbyName = c.lastName;
    m.lastLobbyPassword = c.lastPassword;
    // Moved off its default, so the 4 expected below must be set by the preparation.
    m.formCursor = 0;
    g_LobbySession.lobbyName = L"old";
    g_LobbySession.lobbyPassword = c.sessionPasswordBefore;
    PrepareCreateLobbyForm();
    EXPECT_EQ(m.lobbyNameEdit, c.name) << WideToUtf8(c.profilePassword);
    EXPECT_EQ(g_LobbySession.lobbyName, c.name);
    EXPECT_EQ(m.lastLobbyName, c.name);
    EXPECT_EQ(m.lobbyPasswordEdit, c.password);
    EXPECT_EQ(g_LobbySession.lobbyPassword, c.password) << WideToUtf8(c.profilePassword);
    // The mask shows one star for each character but stops at ten: the 13-character password gives
    // ten stars, while the session still gets all 13.
    EXPECT_EQ(std::wstring(m.passwordMask), c.mask);
    EXPECT_EQ(m.formCursor, 4);
    int32_t expected[LOBBY_EDIT_GLYPHS];
    TextToGlyphCodes(expected, LOBBY_EDIT_GLYPHS, c.name);
    // The whole array is compared, including the places after the end of the name, so codes left
    // from a longer name would be noticed.
    for (int i = 0; i < LOBBY_EDIT_GLYPHS; ++i) EXPECT_EQ(m.lobbyNameCodes[i], expected[i]);
  }
  // A default as long as its field is taken whole, never read past it.
  g_NetworkProfile = CNetworkProfile{};
  // Writes 63 characters and no terminator; the end of the text comes from the fresh profile
  // assigned just before.
  for (int i = 0; i < 63; ++i) g_NetworkProfile.lobbyName[i] = L'n';
  // The last case left "Mira's table" here, and a last name wins over the profile's, so without
  // this the long default would not be used.
  g_Multiplayer.lastLobbyName.clear();
  PrepareCreateLobbyForm();
  EXPECT_EQ(g_Multiplayer.lobbyNameEdit.size(), 63u);
}

}  // namespace
