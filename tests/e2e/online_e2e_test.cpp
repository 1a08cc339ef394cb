// Two games on one machine play online through a real vellamor-lobbyd: each its own data home,
// identity and slot, both driven by frame-timed input and paced to the wall clock so that the
// screens' waits and time-outs mean what they mean in play.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/network_profile.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "online/lobby_messages.h"
#include "battle_input.h"
#include "bench/lobbyd_client.h"
#include "game_process.h"
#include "turn_timing.h"
#include "platform/os/os.h"
#include "server/lobbyd_process.h"
#include "tour/tour_check.h"
#include "shell/app_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int T0 = 1007;    // the title's first frame after the splash
constexpr int kPaceMs = 8;  // twice the game's speed: every wait still counts its updates

// Frame-numbered input: taps and typed text.
struct CScript {
  std::ostringstream text;
  CScript& Tap(int frame, const char* key) {
    text << frame << " key " << key << " down\n" << frame + 2 << " key " << key << " up\n";
    return *this;
  }
  // Taps one after another, `gap` frames apart; the frame after the last.
  int Taps(int frame, const std::vector<const char*>& keys, int gap = 8) {
    for (const char* key : keys) {
      Tap(frame, key);
      frame += gap;
    }
    return frame;
  }
  CScript& Type(int frame, const std::string& what) {
    text << frame << " text " << what << "\n";
    return *this;
  }
};

struct CPlayer {
  const char* persona;
  uint32_t user;
  char secretDigit;
  int level;  // of the three common characters of the slot
  fs::path home{};
  CScript input{};
  std::vector<std::pair<int, std::string>> shots{};  // frame and name of a capture to keep
  CRunResult run{};
};

int FirstVisit(CScript& in, const char* name);

class OnlineE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(service_.Start(std::string(VELLAMOR_GAME_DIR) + "/vellamor-lobbyd", dir_ + "/lobbyd.db",
                               dir_ + "/lobbyd.log"))
        << "vellamor-lobbyd did not start";
    BuildCharacterTable();
  }
  // The test's folder, the captures with it, is kept when the test failed, to be looked at.
  void TearDown() override {
    service_.Stop(5000);
    if (HasFailure()) {
      std::printf("kept for a look: %s\n", dir_.c_str());
    } else {
      fs::remove_all(dir_);
    }
  }

  // A data home with the player's identity on the test's service and a slot of three common
  // characters at the player's level, so the title's Multiplayer entry is open.
  // servicePort: where the player's game finds the service (0: the service itself).
  void Prepare(CPlayer& p, uint16_t servicePort = 0) {
    p.home = fs::path(dir_) / p.persona;
    const fs::path save = p.home / "Quillmoor" / "Vellamor!";
    fs::create_directories(save);
    std::ofstream(save / "online_identity.txt")
        << "user_id=" << p.user << "\nsecret=" << std::string(64, p.secretDigit)
        << "\npersona_name=" << p.persona
        << "\nservice=127.0.0.1:" << (servicePort ? servicePort : service_.Port()) << "\nfriends=\n";
    chmod((save / "online_identity.txt").c_str(), 0600);
    std::wcsncpy(g_AppState.saveFolder, Utf8ToWide(save.string()).c_str(), SAVE_FOLDER_CHARS - 1);
    NewGameData(1);
    for (const wchar_t* id : {L"CHR_ZUBBI", L"CHR_FENNORY", L"CHR_UDRIK"})
      ASSERT_TRUE(AddCard(id, false, p.level, 0));
    for (int i = 0; i < 3; ++i) g_SaveData.partyKeys[i] = g_SaveData.cards[i].key;
    ASSERT_TRUE(SaveSlot(0));
  }

  // Both players' data homes and their first visits to the multiplayer scene; the frame by which
  // both are at its menu.
  int PrepareBoth(CPlayer& host, CPlayer& guest, uint16_t guestServicePort = 0) {
    Prepare(host);
    Prepare(guest, guestServicePort);
    return std::max(FirstVisit(host.input, host.persona), FirstVisit(guest.input, guest.persona));
  }

  // Both games at once, for `frames` frames each; a capture every 60 frames of each under
  // shots/<persona>/, and each player's named frames as shots/<persona>_<name>.png.
  void Play(CPlayer& a, CPlayer& b, int frames, const fs::path& shots) {
    const std::vector<std::string> args[2] = {Arguments(a, frames, shots), Arguments(b, frames, shots)};
    auto other = std::async(std::launch::async, [&] { return RunProgram(AutoplayPath(), args[1]); });
    a.run = RunProgram(AutoplayPath(), args[0]);
    b.run = other.get();
  }
  // The autoplay's arguments for one player's game, its input written out.
  static std::vector<std::string> Arguments(CPlayer& p, int frames, const fs::path& shots) {
    const std::string input = (p.home / "input.txt").string();
    std::ofstream(input) << p.input.text.str();
    const fs::path every = shots / p.persona;
    fs::create_directories(every);
    std::vector<std::string> args = {"--data-home",     p.home.string(),
                                     "--frames",        std::to_string(frames),
                                     "--pace",          std::to_string(kPaceMs),
                                     "--input",         input,
                                     "--battle-log",    (p.home / "battle.jsonl").string(),
                                     "--report-turns",  "--check-covered",
                                     "--capture-every", "60",
                                     "--capture-dir",   every.string()};
    for (const auto& [frame, name] : p.shots) {
      args.push_back("--capture");
      args.push_back(std::to_string(frame) + ":" +
                     (shots / (std::string(p.persona) + "_" + name + ".png")).string());
    }
    return args;
  }

  std::string dir_;
  CLobbydProcess service_;
};

// The title's Multiplayer on slot 1, the first visit's greeting, the name typed in the text
// entry's free typing, the first card as the avatar: the menu. The frame after.
int FirstVisit(CScript& in, const char* name) {
  int f = in.Taps(T0 + 10, {"Down", "Z", "Z"}, 5);
  in.Tap(f + 100, "Z");  // the greeting has been typed
  in.Tap(f + 125, "Z");  // the text entry: free typing
  in.Type(f + 135, name);
  in.Tap(f + 140, "Return");  // back to the entry's menu, on OK
  in.Tap(f + 155, "Z");       // OK
  in.Tap(f + 185, "Z");       // the avatar
  return f + 220;
}

// Into the free typing of an open text entry, the text, and OK; `erase` backspaces first.
int TypeInEntry(CScript& in, int f, const std::string& text, int erase = 0) {
  in.Tap(f + 14, "Z");
  f += 24;
  for (int i = 0; i < erase; ++i, f += 4) in.Tap(f, "Backspace");
  in.Type(f + 4, text);
  in.Tap(f + 10, "Return");
  in.Tap(f + 24, "Z");
  return f + 40;
}

// A chat line: Enter opens the typed line, the text, Enter sends it. The frame after.
int ChatLine(CScript& in, int f, const std::string& text) {
  in.Tap(f, "Return");
  in.Type(f + 8, text);
  in.Tap(f + 14, "Return");
  return f + 30;
}

// The party selection on three common characters, in a section that starts when the selection
// opens: each slot takes the next candidate, then "Confirm". The host's "Start Game" press has
// already opened the first slot's list. The frame after.
int ChooseParty(CScript& in, int f, bool listOpen) {
  std::vector<const char*> keys = {"Z", "Z", "Down", "Z", "Down", "Z", "Down", "Z", "Down", "Z", "Down", "Z"};
  if (listOpen) keys.erase(keys.begin());
  return in.Taps(f, keys, 10);
}

// The host's "Start Game": pressed again every 40 frames until the party selection opens and
// its section takes over. A press before the other player's readiness has arrived starts
// nothing.
void StartGame(CScript& in, int from) {
  for (int f = from; f < from + 1200; f += 40) in.Tap(f, "Z");
}

// The records of one battle of a battle log, in order.
std::vector<std::string> BattleRecords(const fs::path& log, int battle) {
  std::vector<std::string> records;
  std::ifstream in(log);
  const std::string tag = "\"battle\":" + std::to_string(battle) + ",";
  for (std::string line; std::getline(in, line);)
    if (line.find(tag) != std::string::npos) records.push_back(line);
  return records;
}

// A game type's online games and wins in a network.sav, read as the game reads the file.
std::pair<int32_t, int32_t> OnlineCounters(const fs::path& save, int gameType) {
  std::ifstream in(save / "network.sav", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != NETWORK_PROFILE_FILE_SIZE) return {-1, -1};
  CNetworkProfile profile{};
  ApplyNetworkProfileBytes(bytes.data(), bytes.size(), profile);
  return {profile.onlineGames[gameType], profile.onlineWins[gameType]};
}

TEST_F(OnlineE2e, TwoPlayersMeetInALobbyWithAPasswordChatPlayAndOneForfeits) {
#if defined(__SANITIZE_ADDRESS__)
  // 15,000 frames of two whole games at once outrun the pace, and the test's time limit, under
  // the sanitizers; the online screens' own tests cover the same code there.
  GTEST_SKIP() << "too long under the sanitizers";
#endif
  // The host's level-30 characters make the first battle short; the form's defaults follow the
  // best card: "Free Tier" (game type 5) and common cards.
  CPlayer host{"Aster", 41001, 'a', 30}, guest{"Bryn", 41002, 'b', 1};
  const int menu = PrepareBoth(host, guest);

  // The host creates a lobby with a password: the form opens on "Create game"; up to
  // "Lobby pass:", the password typed, down again and create.
  int h = host.input.Taps(menu, {"Z", "Up", "Up", "Up", "Z"});
  h = TypeInEntry(host.input, h, "opal");
  h = host.input.Taps(h, {"Down", "Down", "Down", "Z"});
  // The guest looks for lobbies once the host's is made, picks it, types a wrong password, is
  // refused, retries with the right one and joins.
  int g = guest.input.Taps(menu, {"Down"});
  g = guest.input.Taps(h + 60, {"Z"});  // "Join game": the search
  const int list = g + 50;
  g = guest.input.Taps(g + 60, {"Z"});  // the lobby's row
  // The host answers join requests every 100 updates: each answer is awaited that long and more.
  g = TypeInEntry(guest.input, g, "wrong");
  const int refused = g + 140;
  g = guest.input.Taps(g + 160, {"Z"});  // Retry
  g = TypeInEntry(guest.input, g, "opal", 5);

  // In the room: a chat line each way, the guest ready, the host starts; both choose their
  // three characters; the start handshake and the VS screen; then the battle.
  const int room = g + 160;
  int r = ChatLine(host.input, room, "Hello Bryn");
  r = ChatLine(guest.input, r + 20, "Hi Aster");
  const int chat = r + 10;
  guest.input.Tap(r + 20, "Z");   // "Ready"
  StartGame(host.input, r + 80);  // the selection opens on the first slot's list
  // Each machine's selection opens at a frame of its own (the guest's when the host's start
  // arrives): from there on each counts from its opening. Nominally that is frame r + 80 (for
  // the captures).
  const int party = r + 80;
  for (CPlayer* p : {&host, &guest}) p->input.text << "after party\n";
  ChooseParty(host.input, 30, true);
  const int partyEnd = ChooseParty(guest.input, 30, false);
  const int battle = partyEnd + 430;
  // Commands long enough for a battle of many misses; its end starts the next section.
  host.input.text << SteadyAttackingInput(battle, battle + 9000);
  guest.input.text << SteadyAttackingInput(battle, battle + 9000);

  // Back in the room after the battle: ready, start, the parties again; in the second battle
  // the guest forfeits after a turn, and the host reads the forfeit on its result screen before
  // going on. The two machines leave a battle up to a tap cycle apart, so what the other
  // machine must have done first comes well over a cycle earlier.
  for (CPlayer* p : {&host, &guest}) p->input.text << "after battle\n";
  guest.input.Tap(200, "Z");
  StartGame(host.input, 400);
  for (CPlayer* p : {&host, &guest}) p->input.text << "after party\n";
  ChooseParty(host.input, 30, true);
  const int second = ChooseParty(guest.input, 30, false) + 430;
  host.input.text << SteadyAttackingInput(second, second + 650);
  guest.input.text << SteadyAttackingInput(second, second + 600);
  guest.input.Tap(second + 700, "Escape").Tap(second + 730, "Z");  // the exit dialog: Yes
  for (int f = second + 1300; f < second + 1700; f += 30) host.input.Tap(f, "Z");
  // Once the second battle is behind them, both games are closed.
  for (CPlayer* p : {&host, &guest}) p->input.text << "after battle\n300 close\n";

  const fs::path shots = fs::path(dir_) / "captures";
  host.shots = {{menu - 10, "menu"},
                {h - 20, "create_form"},
                {h + 40, "room_created"},
                {chat, "chat"},
                {party + 90, "party"},
                {party + battle - 150, "versus"},
                {party + battle + 400, "battle"}};
  guest.shots = {
      {list, "list"}, {refused, "wrong_password"}, {chat, "chat"}, {party + battle + 400, "battle"}};
  Play(host, guest, 15000, shots);
  // The tour's covered-words check over every screen both games showed.
  for (const CPlayer* p : {&host, &guest})
    for (const std::string& line : tour::NotAllowed(p->run.output))
      ADD_FAILURE() << p->persona << ": " << line;

  std::smatch m;
  const std::regex handOver("battle winner=(-?\\d+) turns=(\\d+) scene=5 frame=(\\d+)");
  std::vector<std::string> ends[2];
  for (int i = 0; i < 2; ++i) {
    const CPlayer& p = i == 0 ? host : guest;
    ASSERT_EQ(p.run.status, 0) << p.persona << ": " << p.run.output;
    for (std::sregex_iterator it(p.run.output.begin(), p.run.output.end(), handOver), e; it != e; ++it) {
      ends[i].push_back((*it)[1].str() + " " + (*it)[2].str());
      std::printf("%s: %s\n", p.persona, it->str().c_str());  // where to look among the captures
    }
    ASSERT_EQ(ends[i].size(), 2u) << p.persona
                                  << " played two battles back to the multiplayer scene: " << p.run.output;
  }
  EXPECT_EQ(ends[0][0], ends[1][0]) << "the first battle ends alike on both machines";
  EXPECT_EQ(ends[0][0].substr(0, 1), "0") << "the host's side wins the first battle";
  EXPECT_EQ(ends[0][1].substr(0, 1), "0") << "the forfeit gives the host the second";

  // Record for record the same battle on both machines; the forfeited one as far as the guest
  // played it.
  const std::vector<std::string> first = BattleRecords(host.home / "battle.jsonl", 0);
  ASSERT_GT(first.size(), 5u);
  EXPECT_EQ(first, BattleRecords(guest.home / "battle.jsonl", 0));
  const std::vector<std::string> hostSecond = BattleRecords(host.home / "battle.jsonl", 1);
  const std::vector<std::string> guestSecond = BattleRecords(guest.home / "battle.jsonl", 1);
  ASSERT_FALSE(hostSecond.empty());
  EXPECT_NE(hostSecond.back().find("\"ev\":\"end\""), std::string::npos)
      << "the host's battle reaches its result";
  ASSERT_LT(guestSecond.size(), hostSecond.size()) << "the guest left before the result";
  EXPECT_TRUE(std::equal(guestSecond.begin(), guestSecond.end(), hostSecond.begin()));

  // The lock-step exchange through the lobby service's relay, turn by turn.
  const CTurnTiming timing = MeasureTurnExchange(host.run.output, guest.run.output);
  EXPECT_FALSE(timing.resolvedEarly) << "a turn resolved before both sides chose";
  ASSERT_FALSE(timing.delays.empty());
  std::printf(
      "from the later command to the resolution through the relay on loopback: median %.1f ms, max %.1f ms "
      "(%zu)\n",
      timing.delays[timing.delays.size() / 2] / 1000.0, timing.delays.back() / 1000.0, timing.delays.size());

  // The lobby's game type ("Free Tier", 5) counted both games on both machines.
  const fs::path hostSave = host.home / "Quillmoor" / "Vellamor!",
                 guestSave = guest.home / "Quillmoor" / "Vellamor!";
  EXPECT_EQ(OnlineCounters(hostSave, 5), std::make_pair(2, 2));
  EXPECT_EQ(OnlineCounters(guestSave, 5), std::make_pair(2, 0));
}

// A bare account on the service joins the first lobby listed; the lobby's owner, 0 when none came
// before stop was set.
uint64_t JoinFirstLobby(lobbyd_bench::RawClient& c, const std::atomic<bool>& stop) {
  uint64_t lobbyId = 0, owner = 0;
  std::vector<uint8_t> body;
  while (!stop && lobbyId == 0) {
    lobby::LobbyListRequest list;
    list.call = 1;
    list.distance = 3;
    c.Send(lobby::EncodeLobbyListRequest(list));
    if (!c.WaitFor(lobby::S_LOBBY_LIST, body, 2000)) continue;
    lobby::Reader r(body.data(), body.size());
    r.U64();
    const uint32_t n = r.Count(lobby::kMaxLobbyListResults);
    lobby::LobbySnapshot row;
    if (n > 0 && lobby::ReadSnapshot(r, row)) lobbyId = row.id, owner = row.owner;
    if (lobbyId == 0) poll(nullptr, 0, 100);
  }
  if (lobbyId == 0) return 0;
  lobby::Writer join(lobby::C_JOIN_LOBBY);
  join.U64(2);
  join.U64(lobbyId);
  c.Send(join.Frame());
  return c.WaitFor(lobby::S_LOBBY_ENTER, body, 5000) ? owner : 0;
}

void SendP2P(lobbyd_bench::RawClient& c, uint64_t to, int channel, const uint8_t* data, size_t size) {
  lobby::Writer w(lobby::C_P2P_SEND);
  w.U64(to);
  w.I32(channel);
  w.U8(2);
  w.Blob(data, size);
  c.Queue(w.Frame());
}

// A third account of the lobby: it joins the first lobby it finds and then, until told to stop,
// sends its owner message after message on a channel the game never reads, on the battle's
// channel and on the join request's, and reads nothing of what it is sent.
struct CFlooder {
  std::atomic<bool> stop{false};
  std::atomic<bool> joined{false};
  uint64_t sent = 0;

  void Run(uint16_t port) {
    lobbyd_bench::RawClient c;
    if (!c.Connect(port) || !c.LogOn(41099, "Mallory")) return;
    const uint64_t owner = JoinFirstLobby(c, stop);
    if (owner == 0) return;
    joined = true;
    std::vector<uint8_t> body;
    const std::vector<uint8_t> big(lobby::kMaxP2PPayload, 0x5A), battle(BATTLE_PACKET_SIZE, 0x07),
        request(PLAYER_INFO_PACKET_SIZE, 0x07);
    auto send = [&](int channel, const std::vector<uint8_t>& data) {
      SendP2P(c, owner, channel, data.data(), data.size());
      ++sent;
    };
    // At first 6.4 MB a second on the unread channel, more than the old game's whole queue
    // before the guest comes; then a steady stream. It stays below what the service queues for
    // a connection that reads slowly, so the host's own connection is not what gives way.
    const uint64_t startUs = lobbyd_bench::NowUs();
    while (!stop && !c.broken) {
      if (c.out.size() - c.outPos < 256 * 1024) {
        const bool burst = lobbyd_bench::NowUs() - startUs < 3000000;
        for (int i = 0; i < (burst ? 2 : 1); ++i) send(77, big);
        send(P2P_BATTLE, battle);
        send(P2P_JOIN_REQUEST, request);
      }
      c.Flush();
      c.Read();
      while (c.decoder.Next(body)) {
      }
      poll(nullptr, 0, 10);
    }
    c.Close();
  }
};

TEST_F(OnlineE2e, AThirdMembersFloodNeitherKeepsTheGuestOutNorHoldsUpTheBattle) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "too long under the sanitizers";
#endif
  CPlayer host{"Aster", 41001, 'a', 30}, guest{"Bryn", 41002, 'b', 1};
  const int menu = PrepareBoth(host, guest);
  // The host creates a public lobby on the form's defaults; the flooder joins it as soon as it is
  // listed, long before the guest looks for it.
  const int h = host.input.Taps(menu, {"Z", "Z"});
  int g = guest.input.Taps(menu, {"Down"});
  g = guest.input.Taps(h + 600, {"Z"});  // "Join game": the search
  g = guest.input.Taps(g + 60, {"Z"});   // the lobby's row
  // The host answers join requests every 100 updates, and the flood it reads slows its frames
  // down: the guest's "Ready" comes well after its join should be through.
  const int room = g + 200;
  guest.input.Tap(room + 300, "Z");  // "Ready"
  StartGame(host.input, room + 360);
  for (CPlayer* p : {&host, &guest}) p->input.text << "after party\n";
  ChooseParty(host.input, 30, true);
  const int battle = ChooseParty(guest.input, 30, false) + 430;
  host.input.text << SteadyAttackingInput(battle, battle + 9000);
  guest.input.text << SteadyAttackingInput(battle, battle + 9000);
  for (CPlayer* p : {&host, &guest}) p->input.text << "after battle\n300 close\n";

  CFlooder flooder;
  auto flooding = std::async(std::launch::async, [&] { flooder.Run(service_.Port()); });
  const fs::path shots = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "online" / "e2e_flood";
  fs::remove_all(shots);
  guest.shots = {{room + 10, "room"}};
  Play(host, guest, 12000, shots);
  flooder.stop = true;
  flooding.get();
  std::printf("the third member sent %llu messages\n", static_cast<unsigned long long>(flooder.sent));
  ASSERT_TRUE(flooder.joined) << "the third member never got into the lobby";

  // Both games played the battle to its end and handed over to the room alike.
  const std::regex handOver("battle winner=(-?\\d+) turns=(\\d+) scene=5");
  std::smatch m[2];
  for (int i = 0; i < 2; ++i) {
    const CPlayer& p = i == 0 ? host : guest;
    ASSERT_EQ(p.run.status, 0) << p.persona << ": " << p.run.output;
    ASSERT_TRUE(std::regex_search(p.run.output, m[i], handOver))
        << p.persona << " finished no battle: " << p.run.output;
  }
  EXPECT_EQ(m[0].str(), m[1].str());
  const std::vector<std::string> records = BattleRecords(host.home / "battle.jsonl", 0);
  ASSERT_GT(records.size(), 5u);
  EXPECT_EQ(records, BattleRecords(guest.home / "battle.jsonl", 0));
}

// A guest that is only the protocol: it joins the first lobby, asks to join the room, gets
// ready, sends its party for the host's start, and from the go signal on says nothing more.
struct CSilentGuest {
  std::atomic<bool> stop{false};
  uint64_t goAtUs = 0, calledOffAtUs = 0;
  std::string failure;

  // The next message on the channel from `from`, others skipped; false at stop.
  bool Next(lobbyd_bench::RawClient& c, uint64_t from, int channel, std::vector<uint8_t>& data) {
    std::vector<uint8_t> body;
    while (!stop) {
      if (!c.WaitFor(lobby::S_P2P_MESSAGE, body, 500)) {
        if (c.broken) return false;
        continue;
      }
      lobby::Reader r(body.data(), body.size());
      const uint64_t sender = r.U64();
      const int32_t got = r.I32();
      data = r.Blob(lobby::kMaxP2PPayload);
      if (r.Done() && sender == from && got == channel) {
        data.resize(std::max<size_t>(data.size(), P2PChannelSize(channel)));
        return true;
      }
    }
    return false;
  }

  void Run(uint16_t port) {
    lobbyd_bench::RawClient c;
    if (!c.Connect(port) || !c.LogOn(41098, "Quiet")) return void(failure = "no log-on");
    const uint64_t host = JoinFirstLobby(c, stop);
    if (host == 0) return void(failure = "no lobby");
    CPlayerInfoPacket request{};
    request.version = LOBBY_PROTOCOL_VERSION;
    request.player.steamId = c.user;
    request.player.index = -1;
    std::wcscpy(request.player.name, L"Quiet");
    request.player.level = 1;
    uint8_t info[PLAYER_INFO_PACKET_SIZE];
    SerializePlayerInfoPacket(request, info);
    SendP2P(c, host, P2P_JOIN_REQUEST, info, sizeof info);
    std::vector<uint8_t> data;
    CJoinReplyPacket reply;
    if (!Next(c, host, P2P_JOIN_REPLY, data) || !ParseJoinReplyPacket(data.data(), &reply) ||
        reply.result != 1)
      return void(failure = "no room");
    uint8_t ready[READY_PACKET_SIZE];
    SerializeReadyPacket(CReadyPacket{STATUS_READY}, ready);
    SendP2P(c, host, P2P_READY, ready, sizeof ready);
    c.Flush();
    CLobbySettingsPacket start{};
    do {
      if (!Next(c, host, P2P_LOBBY_SETTINGS, data)) return void(failure = "no start");
    } while (!ParseLobbySettingsPacket(data.data(), &start) || start.kind != LOBBY_SETTINGS_START);
    CPartyMessage party{};
    party.seed = start.seed;
    party.party.cardCount = 3;
    const wchar_t* ids[3] = {L"CHR_ZUBBI", L"CHR_FENNORY", L"CHR_UDRIK"};
    for (int i = 0; i < 3; ++i) {
      std::wcscpy(party.party.characterIds[i], ids[i]);
      party.party.levels[i] = 1;
    }
    uint8_t bytes[BATTLE_PACKET_SIZE];
    SerializePartyMessage(party, bytes);
    SendP2P(c, host, P2P_PARTY, bytes, sizeof bytes);
    c.Flush();
    if (!Next(c, host, P2P_START, data)) return void(failure = "no go signal");
    goAtUs = lobbyd_bench::NowUs();
    // Silence from here: the host's answer to it is all that is awaited.
    CPartyMessage message;
    while (Next(c, host, P2P_PARTY, data)) {
      if (ParsePartyMessage(data.data(), &message) && message.cancel && message.seed == start.seed) {
        calledOffAtUs = lobbyd_bench::NowUs();
        return;
      }
    }
    failure = "the start was never called off";
  }
};

TEST_F(OnlineE2e, AGuestSilentAtTheGoSignalIsGivenUpAndTheHostIsBackInTheRoom) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "too long under the sanitizers";
#endif
  CPlayer host{"Aster", 41001, 'a', 30};
  Prepare(host);
  const int menu = FirstVisit(host.input, "Aster");
  const int h = host.input.Taps(menu, {"Z", "Z"});  // a public lobby on the form's defaults
  StartGame(host.input, h + 200);
  host.input.text << "after party\n";
  ChooseParty(host.input, 30, true);
  CSilentGuest guest;
  auto answering = std::async(std::launch::async, [&] { guest.Run(service_.Port()); });
  const fs::path shots = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "online" / "e2e_silent";
  fs::remove_all(shots);
  host.run = RunProgram(AutoplayPath(), Arguments(host, 6000, shots));
  guest.stop = true;
  answering.get();
  ASSERT_EQ(host.run.status, 0) << host.run.output;
  ASSERT_NE(guest.goAtUs, 0u) << guest.failure;
  ASSERT_NE(guest.calledOffAtUs, 0u) << guest.failure;
  std::printf("the host called the start off %.1f s after its go signal (at twice the game's pace)\n",
              (guest.calledOffAtUs - guest.goAtUs) / 1e6);
}

// Between the guest's game and the service: every frame goes on at once, save the guest's first
// `toHold` echoes of the go signal. Each is kept back until the guest next sends its readiness
// (which it can only do from the room) and then goes on just before it, so the host gets its
// answer only after it has given the start up.
struct CEchoDelayingRelay {
  int listenFd = -1;
  uint16_t port = 0;
  int toHold = 2;
  std::atomic<bool> stop{false};
  std::vector<double> heldSeconds;  // how long each held echo was kept back
  int echoes = 0;

  bool Listen() {
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listenFd, 8) != 0 || getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      return false;
    port = ntohs(a.sin_port);
    return true;
  }

  static bool SendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
      const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  struct CPair {
    int game = -1, service = -1;
    lobby::FrameDecoder frames{64u << 20};
    bool open = true;
  };

  // One frame from the game: held, or passed on (with what waits before it).
  bool FromGame(CPair& p, const std::vector<uint8_t>& body,
                std::vector<std::pair<std::vector<uint8_t>, uint64_t>>& held) {
    std::vector<uint8_t> frame;
    frame.reserve(body.size() + 4);
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
    frame.insert(frame.end(), body.begin(), body.end());
    lobby::Reader r(body.data(), body.size());
    int channel = -1;
    if (r.Type() == lobby::C_P2P_SEND) {
      r.U64();
      channel = r.I32();
    }
    if (channel == P2P_START && echoes++ < toHold) {
      held.emplace_back(std::move(frame), lobbyd_bench::NowUs());
      return true;
    }
    if (channel == P2P_READY) {
      for (auto& [bytes, since] : held) {
        heldSeconds.push_back((lobbyd_bench::NowUs() - since) / 1e6);
        if (!SendAll(p.service, bytes.data(), bytes.size())) return false;
      }
      held.clear();
    }
    return SendAll(p.service, frame.data(), frame.size());
  }

  void Run(uint16_t servicePort) {
    std::vector<std::unique_ptr<CPair>> pairs;
    std::vector<std::pair<std::vector<uint8_t>, uint64_t>> held;
    while (!stop) {
      std::vector<pollfd> fds = {{listenFd, POLLIN, 0}};
      for (auto& p : pairs) {
        fds.push_back({p->game, POLLIN, 0});
        fds.push_back({p->service, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      const size_t polled = pairs.size();  // a pair accepted now is looked at from the next poll on
      if (fds[0].revents & POLLIN) {
        auto p = std::make_unique<CPair>();
        p->game = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        lobbyd_bench::RawClient upstream;
        if (p->game >= 0 && upstream.Connect(servicePort)) {
          p->service = upstream.fd;
          fcntl(p->service, F_SETFL, fcntl(p->service, F_GETFL) & ~O_NONBLOCK);
          pairs.push_back(std::move(p));
        } else if (p->game >= 0) {
          close(p->game);
        }
      }
      for (size_t i = 0; i < polled; ++i) {
        CPair& p = *pairs[i];
        uint8_t chunk[65536];
        if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
          const ssize_t n = recv(p.game, chunk, sizeof chunk, MSG_DONTWAIT);
          if (n <= 0) {
            p.open = n < 0 && (errno == EAGAIN || errno == EINTR);
          } else {
            p.frames.Feed(chunk, static_cast<size_t>(n));
            std::vector<uint8_t> body;
            while (p.open && p.frames.Next(body)) p.open = FromGame(p, body, held);
            if (p.frames.Broken()) p.open = false;
          }
        }
        if (p.open && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
          const ssize_t n = recv(p.service, chunk, sizeof chunk, MSG_DONTWAIT);
          if (n > 0)
            p.open = SendAll(p.game, chunk, static_cast<size_t>(n));
          else
            p.open = n < 0 && (errno == EAGAIN || errno == EINTR);
        }
      }
      for (auto it = pairs.begin(); it != pairs.end();) {
        if ((*it)->open) {
          ++it;
          continue;
        }
        close((*it)->game);
        close((*it)->service);
        it = pairs.erase(it);
      }
    }
    for (auto& p : pairs) {
      close(p->game);
      close(p->service);
    }
    close(listenFd);
  }
};

// The host gives the start up after its go signal while the guest's echo is still on its way:
// first with Cancel while the guest shows the VS screen, then by its wait's time-out while the
// guest's battle waits for the host's first card. Each time the guest comes back to the room
// with the failure text; the third start, whose echo is not held, is played by both to its end.
TEST_F(OnlineE2e, AStartGivenUpAsItsEchoIsOnTheWayBringsTheGuestBackToTheRoom) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "too long under the sanitizers";
#endif
  CEchoDelayingRelay relay;
  ASSERT_TRUE(relay.Listen());
  auto relaying = std::async(std::launch::async, [&] { relay.Run(service_.Port()); });
  CPlayer host{"Aster", 41001, 'a', 30}, guest{"Bryn", 41002, 'b', 1};
  const int menu = PrepareBoth(host, guest, relay.port);
  const int h = host.input.Taps(menu, {"Z", "Z"});  // a public lobby on the form's defaults
  int g = guest.input.Taps(menu, {"Down"});
  g = guest.input.Taps(h + 60, {"Z"});  // "Join game": the search
  g = guest.input.Taps(g + 60, {"Z"});  // the lobby's row
  const int room = g + 160;
  guest.input.Tap(room, "Z");  // "Ready"
  StartGame(host.input, room + 60);

  // The first start: both parties, then 128 updates, then the go signal at about frame 270 of the
  // section; the host's Cancel comes 130 frames later, while the guest shows the VS screen (256
  // updates). The guest, back in the room, gets ready again and the host starts again.
  for (CPlayer* p : {&host, &guest}) p->input.text << "after party\n";
  ChooseParty(host.input, 30, true);
  ChooseParty(guest.input, 30, false);
  host.input.Tap(400, "X");
  guest.input.Tap(900, "Z");
  StartGame(host.input, 1000);

  // The second start: nobody cancels. The host's wait for the echo times out after 1000 updates,
  // long after the guest went into the battle, whose lead card it chooses.
  for (CPlayer* p : {&host, &guest}) p->input.text << "after party\n";
  ChooseParty(host.input, 30, true);
  const int battle = ChooseParty(guest.input, 30, false) + 430;
  guest.input.text << SteadyAttackingInput(battle, battle + 3000);
  // The guest's battle ends when the host's cancel comes: ready again from the room. The host,
  // back in the room since its time-out, starts again once the guest is ready.
  guest.input.text << "after battle\n";
  guest.input.Tap(200, "Z");
  StartGame(host.input, 1700);

  // The third start is played to its end on both machines.
  for (CPlayer* p : {&host, &guest}) p->input.text << "after party\n";
  ChooseParty(host.input, 30, true);
  const int third = ChooseParty(guest.input, 30, false) + 430;
  host.input.text << SteadyAttackingInput(third, third + 9000);
  guest.input.text << SteadyAttackingInput(third, third + 9000);
  for (CPlayer* p : {&host, &guest}) p->input.text << "after battle\n300 close\n";

  const fs::path shots = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "online" / "e2e_start_race";
  fs::remove_all(shots);
  Play(host, guest, 14000, shots);
  relay.stop = true;
  relaying.get();
  for (double held : relay.heldSeconds) std::printf("an echo was held back %.1f s\n", held);

  const std::regex handOver("battle winner=(-?\\d+) turns=(\\d+) scene=5 frame=(\\d+)");
  std::vector<std::string> ends[2];
  for (int i = 0; i < 2; ++i) {
    const CPlayer& p = i == 0 ? host : guest;
    EXPECT_EQ(p.run.status, 0) << p.persona << ": " << p.run.output;
    for (std::sregex_iterator it(p.run.output.begin(), p.run.output.end(), handOver), e; it != e; ++it) {
      ends[i].push_back((*it)[1].str() + " " + (*it)[2].str());
      std::printf("%s: %s\n", p.persona, it->str().c_str());
    }
  }
  EXPECT_EQ(relay.heldSeconds.size(), 2u) << "the guest was ready again after each start given up";
  // The host played one battle; the guest left the VS screen of the first start, left the battle
  // of the second before its first turn, and played the third's.
  ASSERT_EQ(ends[0].size(), 1u) << "the host's battles: " << host.run.output;
  ASSERT_EQ(ends[1].size(), 2u) << "the guest's battles: " << guest.run.output;
  EXPECT_EQ(ends[1][0], "-1 0") << "the guest's second start never came to a turn";
  EXPECT_EQ(ends[1][1], ends[0][0]) << "the third start ends alike on both machines";
  const std::vector<std::string> calledOff = BattleRecords(guest.home / "battle.jsonl", 0);
  for (const std::string& record : calledOff)
    EXPECT_EQ(record.find("\"ev\":\"end\""), std::string::npos) << "the battle given up has no result";
  const std::vector<std::string> played = BattleRecords(host.home / "battle.jsonl", 0);
  ASSERT_GT(played.size(), 5u);
  // The guest's log numbers it after the battle given up.
  std::vector<std::string> guestPlayed = BattleRecords(guest.home / "battle.jsonl", 1);
  for (std::string& record : guestPlayed)
    record = std::regex_replace(record, std::regex("\"battle\":1,"), "\"battle\":0,");
  EXPECT_EQ(played, guestPlayed) << "the same battle on both machines";
  // Only the battle played counts, on both machines: the stats were never counted for the battle
  // given up (the service would refuse a count taken back).
  std::ifstream serviceLog(dir_ + "/lobbyd.log");
  for (std::string line; std::getline(serviceLog, line);)
    EXPECT_EQ(line.find("refused"), std::string::npos) << line;
  EXPECT_EQ(OnlineCounters(host.home / "Quillmoor" / "Vellamor!", 5), std::make_pair(1, 1));
  EXPECT_EQ(OnlineCounters(guest.home / "Quillmoor" / "Vellamor!", 5), std::make_pair(1, 0));
}

}  // namespace
