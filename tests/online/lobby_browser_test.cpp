// The lobby browser on the hub: the worldwide list with friends' lobbies first, the lobbies it
// leaves out, metadata that comes late, unusable or never (on the test's clock), and searches
// whose answer never comes.
#include <gtest/gtest.h>

#include "online/services/steam_lobby_browser.h"
#include "online_fixture.h"

namespace {

class LobbyBrowserTest : public OnlineTest {
 protected:
  // Alice and Dave name each other; so do Alice and Erin.
  void BeforeLogOn() override {
    hub.MakeFriends(ALICE, DAVE);
    hub.MakeFriends(ALICE, ERIN);
  }
  CSteamLobbyBrowser& Browser() { return *g_Network->GetLobbyBrowser(); }
  // A lobby with the metadata the game writes.
  CSteamID Hosted(int user, const char* name, const char* players, ELobbyType type = k_ELobbyTypePublic) {
    const CSteamID lobby = Creates(user, 8, type);
    SetData(user, lobby, "lobbyname", name);
    SetData(user, lobby, "players", players);
    SetData(user, lobby, "hostid", std::to_string(Id(user).ConvertToUint64()).c_str());
    SetData(user, lobby, "ispublic", "1");
    SetData(user, lobby, "gametype", "3");
    SetData(user, lobby, "cardrarity", "4");
    return lobby;
  }
  // One search answered; the next one may come a second later.
  void Search() {
    Browser().RequestLobbyList();
    Run(ALICE);
    Advance(1000);
  }
  // The service's list reaches Alice's Steam, and the browser's handler is called outside the
  // callbacks, so what the browser asks for meanwhile arrives only at Alice's next callbacks.
  void ListedByHand() {
    hub.Use(ALICE);
    Result<LobbyMatchList_t> list;
    list.Wait(SteamMatchmaking()->RequestLobbyList());
    Run(ALICE);
    ASSERT_TRUE(list.got.has_value());
    Advance(1000);
    Browser().OnLobbyMatchList(&*list.got, false);
  }
};

TEST_F(LobbyBrowserTest, FriendsLobbiesFirstAndEmptyLobbiesLeftOut) {
  const CSteamID bobs = Hosted(BOB, "Bob's room", "1");
  const CSteamID carols = Hosted(CAROL, "Empty", "0");
  const CSteamID daves = Hosted(DAVE, "Dave's r\xc3\xb6\xc3\xb6m \xe2\x99\xaa", "2");
  ASSERT_EQ(Joins(ERIN, bobs),
            static_cast<uint32_t>(k_EChatRoomEnterResponseSuccess));  // a friend in Bob's lobby
  Run(ALICE);                                                         // the friends' presence
  EXPECT_EQ(Browser().GetListState(), LOBBY_LIST_IDLE);
  Search();
  ASSERT_EQ(Browser().GetListState(), LOBBY_LIST_COMPLETE);
  const std::vector<CLobbyEntry>& list = Browser().GetLobbies();
  ASSERT_EQ(list.size(), 2u);
  // Friends' lobbies in friend order, each once, none of them again below.
  EXPECT_EQ(list[0].lobbyId, daves);
  EXPECT_EQ(list[1].lobbyId, bobs);
  for (const CLobbyEntry& e : list) {
    EXPECT_EQ(e.isFriendLobby, 1);
    EXPECT_EQ(e.hasMetadata, 1);
    EXPECT_NE(e.lobbyId, carols);
  }
  EXPECT_EQ(list[0].name, L"Dave's r\u00f6\u00f6m \u266A");
  EXPECT_EQ(list[0].hostId, Id(DAVE));
  EXPECT_EQ(list[0].players, L"2");
  EXPECT_EQ(list[0].isPublic, L"1");
  EXPECT_EQ(list[0].gameType, L"3");
  EXPECT_EQ(list[0].cardRarity, L"4");
  EXPECT_EQ(list[0].requestTick, FakeMs() - 1000);
  EXPECT_FALSE(Browser().IsWaitingForMetadata());

  // Without friends in them, lobbies are listed as the service returns them.
  hub.Use(DAVE);
  SteamMatchmaking()->LeaveLobby(daves);
  hub.Use(ERIN);
  SteamMatchmaking()->LeaveLobby(bobs);
  RunAll();
  Search();
  ASSERT_EQ(Browser().GetLobbies().size(), 1u);
  EXPECT_EQ(Browser().GetLobbies()[0].lobbyId, bobs);
  EXPECT_EQ(Browser().GetLobbies()[0].isFriendLobby, 0);
}

TEST_F(LobbyBrowserTest, AFriendOutsideALobbyOrInAnEmptyOneAddsNothing) {
  Hosted(DAVE, "Dave's", "0");
  RunAll();
  Search();
  EXPECT_TRUE(Browser().GetLobbies().empty());  // Erin is online in no lobby; Dave's says nobody plays
  EXPECT_EQ(Browser().GetListState(), LOBBY_LIST_COMPLETE);
}

TEST_F(LobbyBrowserTest, MetadataThatComesLaterCompletesTheEntry) {
  const CSteamID bare = Creates(BOB);
  hub.Use(ALICE);
  Result<LobbyMatchList_t> list;
  list.Wait(SteamMatchmaking()->RequestLobbyList());
  Run(ALICE);
  // Bob writes his data after the list was answered, before the browser asks for it.
  SetData(BOB, bare, "lobbyname", "Late");
  SetData(BOB, bare, "players", "1");
  SetData(BOB, bare, "hostid", "not a number");
  ASSERT_TRUE(list.got.has_value());
  Browser().OnLobbyMatchList(&*list.got, false);
  ASSERT_EQ(Browser().GetLobbies().size(), 1u);
  CLobbyEntry first = Browser().GetLobbies()[0];
  EXPECT_EQ(first.name, L"Retrieving lobby data...");
  EXPECT_EQ(first.hasMetadata, 0);
  EXPECT_FALSE(first.hostId.IsValid());
  EXPECT_EQ(first.players, L"");
  EXPECT_TRUE(Browser().IsWaitingForMetadata());
  Advance(3000);
  Run(ALICE);
  const CLobbyEntry& done = Browser().GetLobbies()[0];
  EXPECT_EQ(done.name, L"Late");
  EXPECT_EQ(done.players, L"1");
  EXPECT_EQ(done.hasMetadata, 1);
  EXPECT_FALSE(done.hostId.IsValid());  // "hostid" was not a number
  EXPECT_EQ(done.requestTick, first.requestTick);
  // The next sweep finds nothing waiting and ends the search.
  Browser().UpdateTimeouts();
  EXPECT_FALSE(Browser().IsWaitingForMetadata());

  // A second data update for a completed entry changes nothing.
  LobbyDataUpdate_t again{bare.ConvertToUint64(), bare.ConvertToUint64(), 0};
  Browser().OnLobbyDataUpdate(&again);
  EXPECT_EQ(Browser().GetLobbies().size(), 1u);
}

TEST_F(LobbyBrowserTest, UnusableMetadataRemovesTheEntryAtOnce) {
  struct Case {
    const char* what;
    const char* name;
    const char* players;
  } cases[] = {{"no name", nullptr, "1"}, {"nobody in it", "Ghost", "01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CSteamID lobby = Creates(BOB);
    hub.Use(ALICE);
    Result<LobbyMatchList_t> list;
    list.Wait(SteamMatchmaking()->RequestLobbyList());
    Run(ALICE);
    if (c.name) SetData(BOB, lobby, "lobbyname", c.name);
    SetData(BOB, lobby, "players", c.players);
    ASSERT_TRUE(list.got.has_value());
    Browser().OnLobbyMatchList(&*list.got, false);
    ASSERT_EQ(Browser().GetLobbies().size(), 1u);
    Run(ALICE);
    EXPECT_TRUE(Browser().GetLobbies().empty());
    hub.Use(BOB);
    SteamMatchmaking()->LeaveLobby(lobby);
    Advance(1000);
  }
}

TEST_F(LobbyBrowserTest, MetadataThatNeverComesTimesOut) {
  Creates(BOB);
  Creates(CAROL);
  ListedByHand();
  ASSERT_EQ(Browser().GetLobbies().size(), 2u);
  // The answers to the browser's data requests are never delivered: Alice's callbacks stay still.
  const uint64_t made = FakeMs();
  auto names = [&](const wchar_t* want) {
    for (const CLobbyEntry& e : Browser().GetLobbies()) EXPECT_EQ(e.name, want);
  };
  struct Edge {
    uint64_t age;
    size_t entries;
    const wchar_t* name;
  } edges[] = {{14999, 2, L"Retrieving lobby data..."},
               {15000, 2, L"Lobby data timeout."},
               {19999, 2, L"Lobby data timeout."}};
  for (const Edge& e : edges) {
    FakeMs() = made + e.age;
    Browser().SweepTimedOutEntries();
    ASSERT_EQ(Browser().GetLobbies().size(), e.entries) << e.age;
    names(e.name);
  }
  // The sweep of the list screen's updates runs once a second while entries wait.
  struct Step {
    uint64_t age;
    size_t entries;
    bool waiting;
  } steps[] = {{19500, 2, true}, {20400, 2, true}, {20500, 0, true}, {21499, 0, true}, {21500, 0, false}};
  for (const Step& st : steps) {
    FakeMs() = made + st.age;
    Browser().UpdateTimeouts();
    EXPECT_EQ(Browser().GetLobbies().size(), st.entries) << st.age;
    EXPECT_EQ(Browser().IsWaitingForMetadata(), st.waiting) << st.age;
  }
  // The late answers find no entry to complete.
  Run(ALICE);
  EXPECT_TRUE(Browser().GetLobbies().empty());
}

TEST_F(LobbyBrowserTest, ASearchWhoseAnswerNeverComesDoesNotBlockTheNext) {
  Hosted(BOB, "Bob's room", "1");
  Browser().RequestLobbyList();
  Run(ALICE);
  ASSERT_EQ(Browser().GetListState(), LOBBY_LIST_COMPLETE);
  const uint64_t frames = hub.FramesReceived();
  // Alice's callbacks do not run: for the browser, the answer does not come.
  Browser().RequestLobbyList();
  Browser().RequestLobbyList();  // ignored: one is under way
  EXPECT_EQ(hub.FramesReceived() - frames, 1u);
  EXPECT_EQ(Browser().GetListState(), LOBBY_LIST_SEARCHING);
  EXPECT_EQ(Browser().GetLobbies().size(), 1u);  // the old list stays meanwhile
  EXPECT_TRUE(Browser().IsRequestInFlight());

  // The list screen gives up: the next request goes out.
  Browser().AbandonRequest();
  EXPECT_FALSE(Browser().IsRequestInFlight());
  Browser().RequestLobbyList();
  EXPECT_EQ(hub.FramesReceived() - frames, 2u);
  // Nobody gives up: after 30 s the request counts as lost.
  FakeMs() += 29999;
  Browser().RequestLobbyList();
  EXPECT_EQ(hub.FramesReceived() - frames, 2u);
  FakeMs() += 1;
  Browser().RequestLobbyList();
  EXPECT_EQ(hub.FramesReceived() - frames, 3u);
  // Only the last search's answer counts when the answers come at last.
  Run(ALICE);
  EXPECT_EQ(Browser().GetListState(), LOBBY_LIST_COMPLETE);
  EXPECT_FALSE(Browser().IsRequestInFlight());
  ASSERT_EQ(Browser().GetLobbies().size(), 1u);
}

}  // namespace
