// Two copies of the game meet through a real vellamor-lobbyd on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>

#include "lobbyd_harness.h"
#include "online/services/steam_ach_stats.h"
#include "online/services/steam_manager.h"
#include "platform/wire/lobby_protocol.h"

namespace fs = std::filesystem;
using namespace lobbyd_test;

namespace {

// Both sides send kPerChannel messages on each of these eleven channels, 55 each way. Channel 0
// and channel 109 also appear by number in the relay lines that the test looks for in the log.
const int kChannels[] = {0, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
constexpr int kPerChannel = 5;

// The text carries sender, channel and position, so a message that is lost, repeated, reordered or
// on the wrong channel shows as a mismatch. Text(109, 'J', 0) gives "J109-0".
std::string Text(int channel, char who, int i) {
  return std::string(1, who) + std::to_string(channel) + "-" + std::to_string(i);
}

// Reads every message of the channel; false when one is not the next expected from sender.
bool ReadInOrder(int channel, CSteamID sender, char who, int& next) {
  // Drains what has arrived on one channel and returns true when there is nothing to read. The
  // position lives in the caller's next, so a later call goes on where this one stopped.
  uint32_t size = 0;
  while (SteamNetworking()->IsP2PPacketAvailable(&size, channel)) {
    char buffer[64] = {};
    uint32_t read = 0;
    CSteamID from;
    if (!SteamNetworking()->ReadP2PPacket(buffer, sizeof buffer, &read, &from, channel)) return false;
    // The text is built from read, the received length, so trailing bytes count as a mismatch too.
    // The packet is already taken off the queue here; after a mismatch the channel cannot be read
    // again from the same place.
    if (from != sender || std::string(buffer, read) != Text(channel, who, next)) {
      std::fprintf(stderr, "channel %d: got \"%.*s\" from %u, wanted %s\n", channel, static_cast<int>(read),
                   buffer, from.GetAccountID(), Text(channel, who, next).c_str());
      return false;
    }
    ++next;
  }
  return true;
}

// Returns 0 when each check held; a failed CHILD_CHECK returns 1, which becomes the exit code the
// parent gets from Wait. The steps interlock with GuestScript, so a change of order here needs the
// matching change there.
int HostScript(Child& self) {
  CHILD_CHECK(SteamAPI_IsSteamRunning());
  CHILD_CHECK(SteamAPI_Init());
  // Both recorders are registered before the lobby exists, so the guest's arrival and his first
  // packet cannot come before there is something to record them.
  Recorder<LobbyChatUpdate_t> updates;
  Recorder<P2PSessionRequest_t> requests;
  Result<LobbyCreated_t> created;
  created.Wait(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 8));
  CHILD_CHECK(PumpUntil([&] { return created.done; }));
  CHILD_CHECK(created.got.m_eResult == k_EResultOK);
  const CSteamID lobby(created.got.m_ulSteamIDLobby);
  CHILD_CHECK(SteamMatchmaking()->SetLobbyData(lobby, "lobbyname", "Mira's room"));
  CHILD_CHECK(SteamMatchmaking()->SetLobbyData(lobby, "players", "1"));
  // The guest searches by lobby name, so "ready" is said only after the later of the two writes
  // reads back.
  CHILD_CHECK(
      PumpUntil([&] { return std::string(SteamMatchmaking()->GetLobbyData(lobby, "players")) == "1"; }));
  self.Say("ready");

  CHILD_CHECK(PumpUntil([&] { return SteamMatchmaking()->GetNumLobbyMembers(lobby) == 2; }));
  const CSteamID guest = SteamMatchmaking()->GetLobbyMemberByIndex(lobby, 1);
  // The first recorded update has to name the guest, so the host's own entry on creating the lobby
  // must not have produced one.
  CHILD_CHECK(!updates.got.empty() && updates.got[0].m_ulSteamIDUserChanged == guest.ConvertToUint64());
  // The game's rule: accept members of the current lobby.
  CHILD_CHECK(PumpUntil([&] { return !requests.got.empty(); }));
  CHILD_CHECK(requests.got[0].m_steamIDRemote == guest);
  CHILD_CHECK(SteamNetworking()->AcceptP2PSessionWithUser(guest));

  // One expected position per channel, all starting at 0, so messages the guest sent before the
  // session was accepted must arrive as well.
  int next[sizeof kChannels / sizeof kChannels[0]] = {};
  bool ordered = true;
  CHILD_CHECK(PumpUntil([&] {
    bool all = true;
    for (size_t c = 0; c < sizeof kChannels / sizeof kChannels[0]; ++c) {
      // Once a mismatch is seen, the short circuit stops further reads. The predicate then returns
      // true to end the wait at once instead of running out the ten seconds, and the check of
      // ordered after the wait tells failure from success.
      ordered = ordered && ReadInOrder(kChannels[c], guest, 'J', next[c]);
      all = all && next[c] == kPerChannel;
    }
    return all || !ordered;
  }));
  CHILD_CHECK(ordered);
  for (int channel : kChannels)
    for (int i = 0; i < kPerChannel; ++i) {
      std::string t = Text(channel, 'H', i);
      CHILD_CHECK(SteamNetworking()->SendP2PPacket(guest, t.data(), static_cast<uint32_t>(t.size()),
                                                   k_EP2PSendReliable, channel));
    }
  // The guest leaves; the lobby is the host's alone.
  CHILD_CHECK(PumpUntil([&] { return SteamMatchmaking()->GetNumLobbyMembers(lobby) == 1; }));
  // The guest leaves only after reading all 55 of the host's messages, so this wait also keeps the
  // host running until they are delivered. The last update must say left, not disconnected.
  CHILD_CHECK(updates.got.back().m_rgfChatMemberStateChange == k_EChatMemberStateChangeLeft);
  SteamMatchmaking()->LeaveLobby(lobby);
  CHILD_CHECK(PumpUntil([&] { return SteamMatchmaking()->GetNumLobbyMembers(lobby) == 0; }));
  SteamAPI_Shutdown();
  return 0;
}

int GuestScript(Child& self, CSteamID host) {
  // Blocks until the parent passes on the host's "ready"; the two children have no pipe between
  // them.
  CHILD_CHECK(self.Hear() == "ready");
  CHILD_CHECK(SteamAPI_Init());
  // Find the host's lobby in the list.
  CSteamID lobby;
  // The list is asked for again until the lobby shows up. Each try pumps callbacks itself for up
  // to 3 seconds, and the outer limit is checked only between tries, so the whole search can run
  // past its 10 seconds.
  CHILD_CHECK(PumpUntil(
      [&] {
        // Steam's list filters apply to the next request only, so they are set again on each try.
        SteamMatchmaking()->AddRequestLobbyListDistanceFilter(k_ELobbyDistanceFilterWorldwide);
        SteamMatchmaking()->AddRequestLobbyListResultCountFilter(100);
        Result<LobbyMatchList_t> list;
        list.Wait(SteamMatchmaking()->RequestLobbyList());
        if (!PumpUntil([&] { return list.done; }, 3000)) return false;
        for (uint32_t i = 0; i < list.got.m_nLobbiesMatching; ++i) {
          CSteamID l = SteamMatchmaking()->GetLobbyByIndex(static_cast<int>(i));
          if (std::string(SteamMatchmaking()->GetLobbyData(l, "lobbyname")) == "Mira's room") lobby = l;
        }
        return lobby.IsValid();
      },
      10000));
  Result<LobbyEnter_t> entered;
  entered.Wait(SteamMatchmaking()->JoinLobby(lobby));
  CHILD_CHECK(PumpUntil([&] { return entered.done; }));
  CHILD_CHECK(entered.got.m_EChatRoomEnterResponse == k_EChatRoomEnterResponseSuccess);
  CHILD_CHECK(SteamMatchmaking()->GetLobbyOwner(lobby) == host);
  CHILD_CHECK(SteamMatchmaking()->GetNumLobbyMembers(lobby) == 2);
  CHILD_CHECK(std::string(SteamFriends()->GetFriendPersonaName(host)) == "Mira");
  // Only the owner may write lobby data; for a plain member the call must return false.
  CHILD_CHECK(!SteamMatchmaking()->SetLobbyData(lobby, "lobbyname", "mine now"));

  // The guest sends first, which raises the session request the host waits for. The guest never
  // accepts a session himself: sending to the host already opens it from his side.
  for (int channel : kChannels)
    for (int i = 0; i < kPerChannel; ++i) {
      std::string t = Text(channel, 'J', i);
      CHILD_CHECK(SteamNetworking()->SendP2PPacket(host, t.data(), static_cast<uint32_t>(t.size()),
                                                   k_EP2PSendReliable, channel));
    }
  int next[sizeof kChannels / sizeof kChannels[0]] = {};
  bool ordered = true;
  CHILD_CHECK(PumpUntil([&] {
    bool all = true;
    for (size_t c = 0; c < sizeof kChannels / sizeof kChannels[0]; ++c) {
      ordered = ordered && ReadInOrder(kChannels[c], host, 'H', next[c]);
      all = all && next[c] == kPerChannel;
    }
    return all || !ordered;
  }));
  CHILD_CHECK(ordered);
  // An explicit leave before shutdown, since the host expects the state change of a member who
  // left.
  SteamMatchmaking()->LeaveLobby(lobby);
  CHILD_CHECK(PumpUntil([&] { return SteamMatchmaking()->GetNumLobbyMembers(lobby) == 0; }));
  SteamAPI_Shutdown();
  return 0;
}

TEST_F(LobbydRelayLogTest, TwoGamesMeetInALobbyAndTalkOnEveryChannel) {
  // If an assertion ends the test early, the destructors kill the children still running, and that
  // happens before TearDown stops the service.
  Child host, guest;
  const uint16_t port = service.Port();
  host.Start(Home("host"), 501, SecretOf('1'), "Mira", port, HostScript);
  guest.Start(Home("guest"), 502, SecretOf('2'), "Tavi", port,
              [](Child& self) { return GuestScript(self, MakeUserSteamID(501)); });
  // The parent hands the word from one child to the other. The guest was started already and waits
  // in Hear, which gives up after 15 seconds.
  ASSERT_EQ(host.Hear(), "ready");
  guest.Say("ready");
  EXPECT_EQ(guest.Wait(), 0);
  EXPECT_EQ(host.Wait(), 0);
  // The service logged each relayed message and each lobby-data write.
  const std::string log = Log();
  // The sizes follow from Text: "J109-0" from the guest, user 502, is six bytes, and "H0-0" from
  // the host, user 501, is four.
  EXPECT_NE(log.find("relay from=502 to=501 channel=109 size=6"), std::string::npos);
  EXPECT_NE(log.find("relay from=501 to=502 channel=0 size=4"), std::string::npos);
  EXPECT_NE(log.find("lobby-data"), std::string::npos);
  EXPECT_NE(log.find("key=lobbyname"), std::string::npos);
  EXPECT_EQ(log.find(SecretOf('1')), std::string::npos);  // secrets never reach the log
}

int StoreStatsScript(Child&) {
  ResetSteamTables();
  CSteamManager manager;
  CHILD_CHECK(manager.Initialize());
  CHILD_CHECK(PumpUntil([&] {
    manager.RunCallbacks();
    return manager.GetAchStats()->StatsValid();
  }));
  manager.UpdateStat(STAT_INDEX_GAMES, 3, STAT_PROGRESS_NONE, true);
  manager.UpdateStat(STAT_INDEX_ONLINE_GAMES, 2, STAT_PROGRESS_NONE, true);
  manager.UnlockAchievement(ACH_INDEX_MIX);
  // Registered after the three changes but still in time, because callbacks are delivered when
  // SteamAPI_RunCallbacks runs, and that next happens in the wait below.
  Recorder<UserStatsStored_t> stored;
  // One stored callback for each of the two stats and the achievement. The process ends right
  // after the script, so returning sooner could lose a change on its way.
  CHILD_CHECK(PumpUntil([&] { return stored.got.size() >= 3; }));
  return 0;
}

int ReadStatsScript(Child&) {
  ResetSteamTables();
  CSteamManager manager;
  CHILD_CHECK(manager.Initialize());
  CHILD_CHECK(PumpUntil([&] {
    manager.RunCallbacks();
    // Global stats have a validity flag of their own, and both are needed before the checks below
    // read either kind.
    return manager.GetAchStats()->StatsValid() && manager.GetAchStats()->GlobalStatsValid();
  }));
  CHILD_CHECK(manager.GetStat(STAT_INDEX_GAMES) == 3);
  CHILD_CHECK(manager.GetStat(STAT_INDEX_ONLINE_GAMES) == 2);
  CHILD_CHECK(g_Achievements[ACH_INDEX_MIX].achieved);
  // An achievement the first run did not unlock, so a reader that reports all of them as achieved
  // fails here.
  CHILD_CHECK(!g_Achievements[ACH_INDEX_HOARDER].achieved);
  // One user in a fresh database stored 2 online games, so the total is 2 as well; the 3 belongs
  // to the other stat.
  CHILD_CHECK(g_GlobalStats[0].value == 2);
  return 0;
}

TEST_F(LobbydTest, StatsStoredByOneRunAreReadByTheNext) {
  const std::string home = Home("player");
  {
    Child run;
    // Both runs use the same user id and secret. With another secret the second logon would be
    // refused.
    run.Start(home, 601, SecretOf('6'), "Oren", service.Port(), StoreStatsScript);
    ASSERT_EQ(run.Wait(), 0);
  }
  // Across a restart of the service as well.
  ASSERT_EQ(service.Stop(), 0);
  // The same database path carries the stats over. The port is asked for again below, because a
  // restarted service may listen on another one.
  ASSERT_TRUE(service.Start(dir + "/lobbyd.db", dir + "/lobbyd.log"));
  Child next;
  next.Start(home, 601, SecretOf('6'), "Oren", service.Port(), ReadStatsScript);
  EXPECT_EQ(next.Wait(), 0);
}

TEST_F(LobbydTest, AClientClaimingAnotherUsersIdIsRefused) {
  const uint16_t port = service.Port();
  auto logOn = [&](const std::string& home, char secret, bool expected) {
    Child c;
    c.Start(home, 701, SecretOf(secret), "Someone", port, [expected](Child&) {
      // Holds for the impostor too: it tells that a service is there, not that it accepts this
      // identity. The refusal shows in SteamAPI_Init.
      CHILD_CHECK(SteamAPI_IsSteamRunning());
      CHILD_CHECK(SteamAPI_Init() == expected);
      if (!expected) {
        // After a refused logon the interface getters return null, so the script has to return
        // before the lobby calls below.
        CHILD_CHECK(SteamUser() == nullptr);
        CHILD_CHECK(SteamMatchmaking() == nullptr);
        return 0;
      }
      Result<LobbyCreated_t> created;
      created.Wait(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 2));
      CHILD_CHECK(PumpUntil([&] { return created.done; }));
      CHILD_CHECK(created.got.m_eResult == k_EResultOK);
      return 0;
    });
    return c.Wait();
  };
  // The first logon ties user 701 to secret 'a', the second tries the same id with 'b'. The third
  // shows that the refused attempt neither replaced the stored secret nor locked the owner out.
  EXPECT_EQ(logOn(Home("owner"), 'a', true), 0);
  EXPECT_EQ(logOn(Home("impostor"), 'b', false), 0);
  EXPECT_EQ(logOn(Home("owner"), 'a', true), 0);
  EXPECT_NE(Log().find("logon of user 701 refused"), std::string::npos);
}

// A bare TCP connection, for bytes the game's client would not send. The caller closes the
// descriptor; -1 means the connection failed and nothing is left open.
int RawConnection(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True when the service closed the connection (read gives end of stream) within the time.
bool ClosedByService(int fd) {
  pollfd p{fd, POLLIN, 0};
  // Fifty waits of 100 ms, about five seconds at most. Bytes the service sends before closing are
  // read and dropped.
  for (int i = 0; i < 50; ++i) {
    if (poll(&p, 1, 100) > 0) {
      char buffer[256];
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      // Zero is an orderly close. A negative result counts too, because closing a socket with
      // unread input can reach this side as a connection reset.
      if (n <= 0) return true;
    }
  }
  return false;
}

TEST_F(LobbydTest, AnyByteStreamClosesOnlyItsOwnConnection) {
  Child bystander;
  bystander.Start(Home("bystander"), 801, SecretOf('8'), "Kel", service.Port(), [](Child& self) {
    CHILD_CHECK(SteamAPI_Init());
    Result<LobbyCreated_t> created;
    created.Wait(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4));
    CHILD_CHECK(PumpUntil([&] { return created.done && created.got.m_eResult == k_EResultOK; }));
    self.Say("up");
    // Longer than the usual 15 seconds: the parent first goes through four cases that may each
    // wait five seconds for the close, 20 in all.
    CHILD_CHECK(self.Hear(60000) == "again");
    // Still logged on, still answered.
    Result<LobbyMatchList_t> list;
    list.Wait(SteamMatchmaking()->RequestLobbyList());
    CHILD_CHECK(PumpUntil([&] { return list.done; }));
    // The bystander's own lobby has to be the one match: it survived, and the raw connections
    // created none.
    CHILD_CHECK(list.got.m_nLobbiesMatching == 1);
    CHILD_CHECK(SteamUser()->BLoggedOn());
    return 0;
  });
  ASSERT_EQ(bystander.Hear(), "up");

  lobby::Writer ping(lobby::C_PING);
  ping.U64(1);
  const std::vector<uint8_t> goodFrame = ping.Frame();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> garbage(4096);
  // The same bytes on every run: 11, 48, 85, 122 and so on. As 37 is odd, each of the 256 byte
  // values occurs, sixteen times in the 4096.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  // The smallest length over the limit, sent low byte first. Only three bytes follow it, so the
  // service must refuse on the length alone and not wait for the rest.
  const uint32_t big = lobby::kMaxFrameBody + 1;
  const Case cases[] = {
      {"garbage", garbage},
      {"oversized length",
       {uint8_t(big), uint8_t(big >> 8), uint8_t(big >> 16), uint8_t(big >> 24), 1, 2, 3}},
      {"zero length", {0, 0, 0, 0}},
      {"a message before logon", goodFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fd = RawConnection(service.Port());
    ASSERT_GE(fd, 0);
    // MSG_NOSIGNAL turns a write to a connection already closed into an error; otherwise SIGPIPE
    // would end the whole test program.
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    EXPECT_TRUE(ClosedByService(fd));
    close(fd);
  }
  // A truncated frame, then the connection goes away mid-frame.
  int fd = RawConnection(service.Port());
  ASSERT_GE(fd, 0);
  // Five bytes are the four of the length and the first of the two-byte message type.
  ASSERT_EQ(send(fd, goodFrame.data(), 5, MSG_NOSIGNAL), 5);
  close(fd);
  EXPECT_TRUE(service.Running());
  bystander.Say("again");
  // The real proof that the service still works: the bystander exits 0 only if his old connection
  // got an answer to a new request.
  EXPECT_EQ(bystander.Wait(), 0);
}

TEST_F(LobbydTest, AClientOutlivesAServiceThatVanishesMidCall) {
  Child c;
  const pid_t servicePid = service.Pid();
  c.Start(Home("survivor"), 901, SecretOf('9'), "Ash", service.Port(), [](Child& self) {
    CHILD_CHECK(SteamAPI_Init());
    self.Say("logged on");
    CHILD_CHECK(self.Hear() == "frozen");
    Result<LobbyCreated_t> created;
    created.Wait(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4));
    self.Say("asked");
    CHILD_CHECK(self.Hear() == "gone");
    // Nobody is left to answer, so the client itself must complete the pending call, with the I/O
    // flag set and a result filled in.
    CHILD_CHECK(PumpUntil([&] { return created.done; }, 5000));
    CHILD_CHECK(created.ioFailure);
    CHILD_CHECK(created.got.m_eResult == k_EResultNoConnection);
    CHILD_CHECK(!SteamAPI_IsSteamRunning());
    CHILD_CHECK(!SteamUser()->BLoggedOn());
    // With the connection gone a new call fails at once with the invalid handle, so no caller
    // waits for a result that cannot come.
    CHILD_CHECK(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4) == k_uAPICallInvalid);
    return 0;
  });
  ASSERT_EQ(c.Hear(), "logged on");
  // The service must be frozen before the child is told to ask. Running, it could answer before
  // the kill and the call would succeed.
  kill(servicePid, SIGSTOP);  // the request will wait, unanswered, in the service's socket
  c.Say("frozen");
  ASSERT_EQ(c.Hear(), "asked");
  service.Kill();
  c.Say("gone");
  EXPECT_EQ(c.Wait(), 0);
}

}  // namespace

namespace {

// The load test program, briefly: 1,000 clients, 500 lobbies, twelve seconds. Run it by hand
// for the full minute: bench_lobbyd_load --seconds 60.
TEST(LobbydLoad, ThousandClientsInFiveHundredLobbies) {
  const std::string exe = std::string(VELLAMOR_BIN_DIR) + "/bench_lobbyd_load";
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe << " is not built";
  // Standard error is merged into the output, so a failure message below shows everything the
  // program wrote.
  const std::string command = exe + " --seconds 12 --clients 1000 --lobbies 500 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char line[512];
  while (std::fgets(line, sizeof line, p)) output += line;
  // Called only after reading to the end of the output; closing the pipe sooner could stop the
  // program in the middle of a write. The result is a wait status, hence the macros.
  int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("load test passed"), std::string::npos) << output;
  std::printf("%s", output.c_str());
}

}  // namespace

namespace {

TEST(LobbydAbsent, WithoutAServiceSteamIsNotRunningAndTheGameGoesOn) {
  const std::string dir = MakeTempDir("noservice");
  ASSERT_FALSE(dir.empty());
  // A port nobody listens on: bind one, note it, let it go.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is still zero, so the system picks a free one and getsockname reads it
  // back. The socket never listens, and once it is closed a connection to that port is refused.
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
  const uint16_t port = ntohs(a.sin_port);
  close(probe);
  Child c;
  // The home folder need not exist yet: Child::Start creates it together with the data folder
  // inside.
  c.Start(dir + "/home", 1001, SecretOf('d'), "Lone", port, [](Child&) {
    ResetSteamTables();
    CHILD_CHECK(!SteamAPI_IsSteamRunning());
    CSteamManager manager;
    CHILD_CHECK(!manager.Initialize());
    // After a failed Initialize the game keeps calling the manager as usual, so these calls must
    // simply return. The stat reads -1 even after the update, not the 1 just given.
    manager.RunCallbacks();
    manager.UpdateStat(STAT_INDEX_GAMES, 1, STAT_PROGRESS_NONE, true);
    CHILD_CHECK(manager.GetStat(STAT_INDEX_GAMES) == -1);
    CHILD_CHECK(SteamUser() == nullptr && SteamMatchmaking() == nullptr && SteamNetworking() == nullptr);
    CHILD_CHECK(!SteamAPI_Init());
    return 0;
  });
  EXPECT_EQ(c.Wait(), 0);
  // A plain TEST has no fixture to clean up, so the folder is removed here, after the child has
  // been waited for.
  std::filesystem::remove_all(dir);
}

}  // namespace
