// The battle-test screen: party files read in number order with bounded words, counts clamped
// and bad members dropped; the menu, the local set-up of both players and the hand-over to the
// battle; the versus test over a loopback connection (parties both ways, the partner filter,
// time-outs, a lost partner, the connection closed once).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include "battle/battle_flow.h"
#include "battle/battle_packets.h"
#include "battle/battle_records.h"
#include "battle/online_supervision.h"
#include "data/network_profile.h"
#include "message_bytes.h"
#include "online/battle_test_scene.h"
#include "online/direct_connection.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/fades_screenshots.h"

namespace {

namespace fs = std::filesystem;

CActionStates g_Pressed;
void ScriptedInput(CActionStates* states) {
  *states = g_Pressed;
  g_Pressed = CActionStates{};
}

class BattleTestScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildGameTables();
    std::string pattern = (fs::temp_directory_path() / "battle-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "script" / fs::u8path("バトルテスト"));
    fs::create_directory_symlink(fs::path(VELLAMOR_GAME_DIR) / "font", root_ / "font");
    OsSetProgramFolder(Utf8ToWide(root_.string()));
    SetKitBackend(KIT_BACKEND_HEADLESS);
    ASSERT_EQ(InitKit(), 0);
    g_BattleTestInput = ScriptedInput;
    g_Pressed = CActionStates{};
    g_BattleTest = CBattleTestState{};
    g_BattleTest.font = -1;
    g_AppState.scene = SCENE_BATTLE_TEST;
    g_AppState.previousScene = SCENE_BATTLE;
    g_AppState.sceneInitPending = 1;
    ResetScreenFade();
  }
  void TearDown() override {
    g_BattleTestInput = ReadBattleTestInput;
    ReleaseHandle(g_BattleTest.font);
    ShutdownKit();
    OsSetProgramFolder(L"");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A party file as the data tree holds it: UTF-16LE with a mark, CR LF.
  void WriteParty(int number, const std::u16string& text) const {
    char name[32];
    std::snprintf(name, sizeof name, "party%02d.txt", number);
    std::ofstream out(root_ / "script" / fs::u8path("バトルテスト") / name, std::ios::binary);
    out.put('\xFF').put('\xFE');
    for (char16_t c : text) {
      if (c == u'\n') out.put('\r').put('\0');
      out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
    }
  }
  static void Update(int times = 1) {
    // Only while the screen is the scene, as the frame loop runs it.
    for (int i = 0; i < times && g_AppState.scene == SCENE_BATTLE_TEST; ++i) {
      BattleTestScene();
      UpdateScreenFade();
    }
  }
  static void Tap(int32_t CActionStates::*action) {
    g_Pressed.*action = AS_PRESSED;
    Update();
  }
  fs::path root_;
};

std::wstring Id(const CBattleParty& p, int i) {
  return p.characterIds[i];
}

TEST_F(BattleTestScreen, PartyFilesAreReadInNumberOrderAndHostileOnesAreTamed) {
  const std::u16string longWord(5000, u'X');
  WriteParty(0, u"人数\t= [ 2 ]\nCHR_HAZZELIND 5\nCHR_NEVKAR 12\n");
  WriteParty(3,
             u"人数\t= [ 99 ]\nCHR_OBBIN 99\nCHR_OBBIN -4\nCHR_OBBIN 1\nCHR_OBBIN 2\nCHR_OBBIN 3\nCHR_OBBIN "
             u"4\nCHR_OBBIN 5\nCHR_OBBIN 6\n");
  WriteParty(7, u"人数\t= [ 3 ]\n" + longWord + u" 5\nCHR_NOT_A_CARD 4\nCHR_KIVVA 8\n");
  WriteParty(12, u"人数\t= [ 4 ]\nCHR_GADDU 3\nCHR_JESKIN\nCHR_LOVRA 2\n");
  WriteParty(20, u"人数\t= [ 2 ]\n");                // no member: skipped
  WriteParty(21, u"garbage\n");                      // no count line: skipped
  WriteParty(22, u"人数\t= [ -3 ]\nCHR_OBBIN 3\n");  // a negative count reads nobody
  WriteParty(99, u"人数\t= [ 1 ]\nCHR_FENNORY 30\n");
  Update();
  ASSERT_EQ(g_BattleTestParties.size(), 5u);
  const CBattleParty& plain = g_BattleTestParties[0];
  EXPECT_EQ(plain.cardCount, 2);
  EXPECT_EQ(Id(plain, 0), L"CHR_HAZZELIND");
  EXPECT_EQ(plain.levels[1], 12);

  const CBattleParty& many = g_BattleTestParties[1];
  EXPECT_EQ(many.cardCount, BATTLE_PARTY_MAX);
  EXPECT_EQ(many.levels[0], BATTLE_LEVEL_MAX);
  EXPECT_EQ(many.levels[1], BATTLE_LEVEL_MIN);

  // The over-long word is cut and names no card; the unknown one is dropped; reading goes on.
  const CBattleParty& odd = g_BattleTestParties[2];
  EXPECT_EQ(odd.cardCount, 1);
  EXPECT_EQ(Id(odd, 0), L"CHR_KIVVA");

  // A member line without its level ends the party there.
  const CBattleParty& cut = g_BattleTestParties[3];
  EXPECT_EQ(cut.cardCount, 1);
  EXPECT_EQ(Id(cut, 0), L"CHR_GADDU");

  EXPECT_EQ(Id(g_BattleTestParties[4], 0), L"CHR_FENNORY");
  for (const CBattleParty& p : g_BattleTestParties)
    for (int i = 0; i < p.cardCount; ++i) EXPECT_LT(std::wcslen(p.characterIds[i]), size_t(BATTLE_ID_CHARS));
}

TEST_F(BattleTestScreen, MenuCursorStopsAtBothEndsAndDecideWaitsForTheEleventhUpdate) {
  WriteParty(0, u"人数\t= [ 1 ]\nCHR_OBBIN 3\n");
  Update();
  struct Step {
    int32_t CActionStates::*key;
    int32_t cursor;
  };
  for (const Step& s :
       {Step{&CActionStates::up, 0}, Step{&CActionStates::down, 1}, Step{&CActionStates::down, 2},
        Step{&CActionStates::down, 3}, Step{&CActionStates::down, 3}, Step{&CActionStates::up, 2},
        Step{&CActionStates::up, 1}}) {
    Tap(s.key);
    EXPECT_EQ(g_BattleTest.cursor, s.cursor);
  }
  // Eight updates have run: the frame counter is 8 while Decide is read, then 9 and 10.
  for (int i = 0; i < 3; ++i) {
    Tap(&CActionStates::decide);
    EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_MENU) << "update " << g_BattleTest.frameCounter;
  }
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_LOCAL_PARTIES);
}

TEST_F(BattleTestScreen, WithoutPartyFilesTheMenuStays) {
  Update(20);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_MENU);
  EXPECT_TRUE(g_BattleTestParties.empty());
}

TEST_F(BattleTestScreen, BothPlayersChooseAndTheBattleIsSetUpAgainstTheCpu) {
  WriteParty(0, u"人数\t= [ 1 ]\nCHR_OBBIN 3\n");
  WriteParty(1, u"人数\t= [ 2 ]\nCHR_KIVVA 4\nCHR_GADDU 5\n");
  WriteParty(2, u"人数\t= [ 1 ]\nCHR_LOVRA 6\n");
  Update(12);
  Tap(&CActionStates::down);  // against the CPU
  Tap(&CActionStates::decide);
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_LOCAL_PARTIES);
  // Player 1: Down stops at the last party, Up comes back one.
  for (int i = 0; i < 4; ++i) Tap(&CActionStates::down);
  EXPECT_EQ(g_BattleTest.chosen[0], 2);
  Tap(&CActionStates::up);
  EXPECT_EQ(g_BattleTest.chosen[0], 1);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_BattleTest.side, 1);
  EXPECT_EQ(g_BattleTest.chosen[1], 0) << "the second choice starts from the first party";
  Tap(&CActionStates::up);
  EXPECT_EQ(g_BattleTest.chosen[1], 0);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_LEAVING);
  Update(19);
  EXPECT_EQ(g_AppState.scene, SCENE_BATTLE_TEST) << "the fade to black takes 20 updates";
  Update(2);
  EXPECT_EQ(g_AppState.scene, SCENE_BATTLE);
  EXPECT_EQ(g_AppState.previousScene, SCENE_BATTLE_TEST);
  EXPECT_EQ(g_AppState.sceneInitPending, 1);
  EXPECT_EQ(g_BattleTest.font, -1);
  EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_LOCAL);
  EXPECT_EQ(g_BattleSetup.sideKind[0], SIDE_KIND_LOCAL);
  EXPECT_EQ(g_BattleSetup.sideKind[1], SIDE_KIND_CPU);
  ASSERT_EQ(g_BattleSetup.cardCount[0], 2);
  EXPECT_EQ(std::wstring(g_BattleSetup.cards[0][1].characterId), L"CHR_GADDU");
  ASSERT_EQ(g_BattleSetup.cardCount[1], 1);
  EXPECT_EQ(std::wstring(g_BattleSetup.cards[1][0].characterId), L"CHR_OBBIN");
}

TEST_F(BattleTestScreen, TwoPlayersAtOneMachineGetTwoLocalSides) {
  WriteParty(5, u"人数\t= [ 1 ]\nCHR_OBBIN 3\n");
  Update(12);
  Tap(&CActionStates::decide);
  Tap(&CActionStates::decide);
  Tap(&CActionStates::decide);
  Update(25);
  ASSERT_EQ(g_AppState.scene, SCENE_BATTLE);
  EXPECT_EQ(g_BattleSetup.sideKind[1], SIDE_KIND_LOCAL);
}

}  // namespace

namespace {

// The versus test against a partner the test plays with the kit's own TCP calls.
const uint8_t kLoopback[4] = {127, 0, 0, 1};
std::vector<std::wstring> g_Typed;
int TypedInput(int, int, int, int, wchar_t* buffer) {
  const std::wstring text = g_Typed.empty() ? L"" : g_Typed.front();
  if (!g_Typed.empty()) g_Typed.erase(g_Typed.begin());
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return 0;
}

std::vector<uint8_t> PartyMessage(const wchar_t* id, int level, int count = 1) {
  CBattleParty party{};
  party.cardCount = count;
  std::wcsncpy(party.characterIds[0], id, BATTLE_ID_CHARS - 1);
  party.levels[0] = level;
  std::vector<uint8_t> bytes(BATTLE_PACKET_SIZE);
  SerializeBattlePacket(MakePartyPacket(party), bytes.data());
  return bytes;
}

// A port no one listens on now, on every interface: the system picks it for a socket bound to port
// 0, which is closed again at once. A port made from the process id could be one another test of
// the parallel run, or an outgoing connection, holds.
int UnusedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
    port = ntohs(a.sin_port);
  }
  close(s);
  return port;
}

class VersusTest : public BattleTestScreen {
 protected:
  void SetUp() override {
    BattleTestScreen::SetUp();
    g_BattleTestTextInput = TypedInput;
    port_ = UnusedPort();
    g_BattleTestMatchPort = port_;
    WriteParty(0, u"人数\t= [ 1 ]\nCHR_OBBIN 3\n");
    WriteParty(1, u"人数\t= [ 2 ]\nCHR_KIVVA 4\nCHR_GADDU 5\n");
    ResetDirectConnection();
  }
  void TearDown() override {
    if (partner_ != -1) CloseConnection(partner_);
    StopListening();
    CloseDirectConnection();
    g_BattleTestTextInput = InputTextModal;
    g_BattleTestMatchPort = BATTLE_TEST_MATCH_PORT;
    BattleTestScreen::TearDown();
  }
  // From the menu to the waiting state of a side, party 1 chosen and the address typed.
  void StartSide(int side, std::vector<std::wstring> address) {
    g_Typed = std::move(address);
    Update(12);
    for (int i = 0; i < 2 + side; ++i) Tap(&CActionStates::down);
    Tap(&CActionStates::decide);
    ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_VERSUS_PARTY);
    ASSERT_EQ(g_BattleTest.side, side);
    Tap(&CActionStates::down);
    Tap(&CActionStates::decide);
  }
  // Updates (with a little real time for loopback) until the state changes or the count runs out.
  static void UpdateWhile(int32_t state, int most) {
    // A millisecond between updates: on a loaded machine the other end of a loopback connection
    // may need real time to be seen, while the screen's own time-outs count updates.
    for (int i = 0; i < most && g_BattleTest.state == state; ++i) {
      Update();
      usleep(1000);
    }
  }
  std::vector<uint8_t> ReceiveWhole(int handle) {
    std::vector<uint8_t> got;
    uint8_t buffer[BATTLE_PACKET_SIZE];
    for (int i = 0; i < 400 && got.size() < size_t(BATTLE_PACKET_SIZE); ++i) {
      const int n = ReceiveTcp(handle, buffer, BATTLE_PACKET_SIZE - static_cast<int>(got.size()));
      if (n < 0) break;
      got.insert(got.end(), buffer, buffer + n);
      if (n == 0) usleep(2000);
    }
    return got;
  }
  int port_ = 0;
  int partner_ = -1;
};

TEST_F(VersusTest, SideZeroConnectsSendsItsPartyAndFightsThePartnersParty) {
  StartSide(0, {L"127", L"0", L"0", L"257"});  // 257: the low 8 bits, 1
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_CONNECTING);
  ASSERT_EQ(ListenTcp(port_), 0);
  EXPECT_EQ(g_NetworkProfile.matchPort, port_);
  EXPECT_EQ(std::vector<uint8_t>(g_BattleTest.partnerAddress, g_BattleTest.partnerAddress + 4),
            (std::vector<uint8_t>{127, 0, 0, 1}));
  UpdateWhile(BATTLE_TEST_CONNECTING, 250);
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_EXCHANGE);
  EXPECT_EQ(g_DirectConnectionOpen, 1);
  EXPECT_EQ(std::wstring(g_OpponentName), L"へのへのもへじ");
  usleep(20000);
  partner_ = AcceptPendingConnection(kLoopback);
  ASSERT_NE(partner_, -1);

  const std::vector<uint8_t> sent = ReceiveWhole(partner_);
  CBattlePacket packet;
  ASSERT_TRUE(ParseBattlePacket(sent.data(), sent.size(), &packet));
  EXPECT_EQ(packet.type, BP_PARTY);
  EXPECT_EQ(packet.party.cardCount, 2) << "the chosen party, party01";
  EXPECT_EQ(std::wstring(packet.party.characterIds[1]), L"CHR_GADDU");

  const std::vector<uint8_t> notParty(BATTLE_PACKET_SIZE, 0);
  ASSERT_EQ(SendTcp(partner_, notParty.data(), BATTLE_PACKET_SIZE), BATTLE_PACKET_SIZE);
  const std::vector<uint8_t> reply = PartyMessage(L"CHR_LOVRA", 9);
  ASSERT_EQ(SendTcp(partner_, reply.data(), 100), 100);  // a message may arrive in pieces
  UpdateWhile(BATTLE_TEST_EXCHANGE, 20);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_EXCHANGE) << "a message of another kind is dropped";
  ASSERT_EQ(SendTcp(partner_, reply.data() + 100, BATTLE_PACKET_SIZE - 100), BATTLE_PACKET_SIZE - 100);
  UpdateWhile(BATTLE_TEST_EXCHANGE, 200);
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_LEAVING);
  Update(25);
  ASSERT_EQ(g_AppState.scene, SCENE_BATTLE);
  EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_ONLINE);
  EXPECT_EQ(g_BattleSetup.category, BATTLE_TEST_VERSUS_CATEGORY);
  EXPECT_EQ(g_BattleSetup.sideKind[0], SIDE_KIND_LOCAL);
  EXPECT_EQ(g_BattleSetup.sideKind[1], SIDE_KIND_REMOTE);
  EXPECT_EQ(std::wstring(g_BattleSetup.cards[1][0].characterId), L"CHR_LOVRA");
  EXPECT_EQ(g_BattleSetup.cardCount[0], 2);

  // The battle's messages go over the connection.
  ASSERT_NE(g_BattleLink.send, nullptr);
  const std::vector<uint8_t> cursor(BATTLE_PACKET_SIZE, 0);
  g_BattleLink.send(cursor.data(), BATTLE_PACKET_SIZE);
  EXPECT_EQ(ReceiveWhole(partner_), cursor);

  // Back from the battle the screen enters again and the connection is closed, once.
  g_AppState.scene = SCENE_BATTLE_TEST;
  g_AppState.sceneInitPending = 1;
  Update();
  EXPECT_EQ(g_DirectConnectionOpen, 0);
  EXPECT_EQ(g_DirectConnection, -1);
  uint8_t buffer[8];
  EXPECT_EQ(ReceiveWhole(partner_).size(), 0u);
  EXPECT_EQ(ReceiveTcp(partner_, buffer, 8), -1) << "the partner sees the connection end";
}

TEST_F(VersusTest, SideOneAcceptsOnlyTheTypedPartner) {
  StartSide(1, {L"10", L"1", L"2", L"3"});
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_WAITING);
  const int stranger = ConnectTcp(kLoopback, port_);
  ASSERT_NE(stranger, -1) << "the screen listens on loopback";
  UpdateWhile(BATTLE_TEST_WAITING, 30);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_WAITING);
  EXPECT_EQ(g_DirectConnectionOpen, 0);
  CloseConnection(stranger);
  Tap(&CActionStates::cancel);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_MENU);
  EXPECT_EQ(ConnectTcp(kLoopback, port_), -1) << "the listener is gone with the cancel";
}

TEST_F(VersusTest, SideOneListensOnTheLocalNetworkOnlyWhenSwitchedTo) {
  // 127.0.0.2 is this machine, but only a listener on every interface hears it.
  const uint8_t otherLocal[4] = {127, 0, 0, 2};
  StartSide(1, {L"127", L"0", L"0", L"1"});
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_WAITING);
  EXPECT_EQ(g_BattleTest.listenOnNetwork, 0);
  EXPECT_EQ(ConnectTcp(otherLocal, port_), -1) << "by default the screen listens on loopback only";
  Tap(&CActionStates::cancel);
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_MENU);

  g_Typed = {L"127", L"0", L"0", L"1"};
  Tap(&CActionStates::decide);
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_VERSUS_PARTY);
  for (int32_t CActionStates::*key : {&CActionStates::left, &CActionStates::right, &CActionStates::left})
    Tap(key);
  EXPECT_EQ(g_BattleTest.listenOnNetwork, 1);
  Tap(&CActionStates::decide);
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_WAITING);
  partner_ = ConnectTcp(otherLocal, port_);
  ASSERT_NE(partner_, -1);
  UpdateWhile(BATTLE_TEST_WAITING, 50);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_EXCHANGE) << "the typed partner is still the only one taken";

  // Back at the menu the choice starts again from loopback.
  Tap(&CActionStates::cancel);
  Update(2);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_BattleTest.listenOnNetwork, 0);
}

TEST_F(VersusTest, SideOneTakesThePartnerAndRefusesAPartyThatCannotFight) {
  StartSide(1, {L"127", L"0", L"0", L"1"});
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_WAITING);
  partner_ = ConnectTcp(kLoopback, port_);
  ASSERT_NE(partner_, -1);
  UpdateWhile(BATTLE_TEST_WAITING, 50);
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_EXCHANGE);
  EXPECT_EQ(ReceiveWhole(partner_).size(), size_t(BATTLE_PACKET_SIZE));
  const std::vector<uint8_t> empty = PartyMessage(L"CHR_NO_SUCH_CARD", 3);
  ASSERT_EQ(SendTcp(partner_, empty.data(), BATTLE_PACKET_SIZE), BATTLE_PACKET_SIZE);
  UpdateWhile(BATTLE_TEST_EXCHANGE, 100);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_MENU);
  EXPECT_EQ(g_DirectConnectionOpen, 0);
  EXPECT_EQ(g_DirectConnection, -1);
}

TEST_F(VersusTest, WaitingEndsWithATimeOutOrALostPartner) {
  // No partner at all: side 0 gives up and is back at the menu.
  StartSide(0, {L"127", L"0", L"0", L"1"});
  for (int i = 0; i < BATTLE_TEST_PARTNER_TIMEOUT && g_BattleTest.state == BATTLE_TEST_CONNECTING; ++i)
    Update();
  Update();
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_MENU);

  // Connected, but no party comes: the time-out closes the connection.
  ASSERT_EQ(ListenTcp(port_), 0);
  g_Typed = {L"127", L"0", L"0", L"1"};
  Tap(&CActionStates::decide);
  Tap(&CActionStates::decide);
  UpdateWhile(BATTLE_TEST_CONNECTING, 250);
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_EXCHANGE);
  Update(BATTLE_TEST_PARTY_TIMEOUT + 1);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_MENU);
  EXPECT_EQ(g_DirectConnectionOpen, 0);

  // Connected, and the partner leaves.
  g_Typed = {L"127", L"0", L"0", L"1"};
  Tap(&CActionStates::decide);
  Tap(&CActionStates::decide);
  UpdateWhile(BATTLE_TEST_CONNECTING, 250);
  ASSERT_EQ(g_BattleTest.state, BATTLE_TEST_EXCHANGE);
  usleep(20000);
  int first = AcceptPendingConnection(kLoopback);
  while (first != -1) {  // the one of the time-out above may still be waiting
    CloseConnection(first);
    first = AcceptPendingConnection(kLoopback);
  }
  UpdateWhile(BATTLE_TEST_EXCHANGE, 200);
  EXPECT_EQ(g_BattleTest.state, BATTLE_TEST_MENU);
}

TEST(DirectConnection, ClosingForgetsTheHandleSoNothingClosesTwice) {
  ResetDirectConnection();
  EXPECT_EQ(g_DirectConnectionOpen, 0);
  EXPECT_EQ(g_DirectConnection, -1);
  CloseDirectConnection();  // nothing open: nothing happens
  ShutdownDirectConnection();
  OpenDirectConnection(987654);  // a handle the kit never gave
  EXPECT_EQ(g_DirectConnectionOpen, 1);
  uint8_t message[BATTLE_PACKET_SIZE] = {};
  EXPECT_FALSE(SendDirectMessage(message, BATTLE_PACKET_SIZE));
  EXPECT_TRUE(IsDirectConnectionLost());
  ShutdownDirectConnection();
  EXPECT_EQ(g_DirectConnectionOpen, 0);
  EXPECT_EQ(g_DirectConnection, -1);
  EXPECT_FALSE(ReceiveDirectMessage(message));
}

// A connection that goes while a turn plays out is the partner's game ending the battle after the
// same turn, or a departure the battle hears of when the turn is over and the battle goes on;
// while the battle needs the partner (choosing commands) it is a departure at once.
TEST(DirectConnection, ALostConnectionIsADepartureOnlyWhenTheBattleStillNeedsThePartner) {
  struct Case {
    int lostIn;       // the state the battle is in when the connection is found gone
    int goesOnTo;     // the state the battle steps to next (NONE: it stays)
    bool toldAtOnce;  // a departure in the first state
    bool toldAfter;   // a departure once in the next state
  };
  const Case cases[] = {
      {BATTLE_STATE_COMMAND, BATTLE_STATE_NONE, true, true},
      {BATTLE_STATE_RESOLUTION, BATTLE_STATE_END_OF_TURN, false, false},
      {BATTLE_STATE_END_OF_TURN, BATTLE_STATE_TURN_START, false, true},
      {BATTLE_STATE_RESOLUTION, BATTLE_STATE_ONLINE_RESULT, false, false},  // the turn ended the battle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lost in state " << c.lostIn << ", then " << c.goesOnTo);
    ResetDirectConnection();
    InstallDirectBattleLink();
    g_Battle = CBattle{};
    g_Battle.mode = BATTLE_MODE_ONLINE;
    g_Battle.sides[1].kind = SIDE_KIND_LOCAL;
    g_Battle.winner = -1;
    g_Battle.flow.state = c.lostIn;
    OpenDirectConnection(987654);  // a handle the kit never gave: the first send finds it gone
    uint8_t message[BATTLE_PACKET_SIZE] = {};
    EXPECT_FALSE(SendDirectMessage(message, BATTLE_PACKET_SIZE));
    ASSERT_TRUE(IsDirectConnectionLost());

    EXPECT_FALSE(g_BattleSupervisionLink.readQuit(message, QUIT_MESSAGE_SIZE));
    EXPECT_EQ(g_Battle.opponentLeft, c.toldAtOnce ? 1 : 0);
    if (!c.toldAtOnce && c.goesOnTo != BATTLE_STATE_NONE) {
      g_Battle.flow.state = c.goesOnTo;
      if (c.goesOnTo == BATTLE_STATE_ONLINE_RESULT) g_Battle.winner = 0;  // the turn's own result
      EXPECT_FALSE(g_BattleSupervisionLink.readQuit(message, QUIT_MESSAGE_SIZE));
    }
    EXPECT_EQ(g_Battle.opponentLeft, c.toldAfter ? 1 : 0);
    if (c.toldAfter) {
      EXPECT_EQ(g_Battle.winner, 1) << "the side left behind wins";
      EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_ONLINE_RESULT);
    } else if (c.goesOnTo == BATTLE_STATE_ONLINE_RESULT) {
      EXPECT_EQ(g_Battle.winner, 0) << "the turn's result stands";
    }
    ShutdownDirectConnection();
  }
  g_Battle = CBattle{};
  g_BattleSupervisionLink = CBattleSupervisionLink{nullptr, nullptr, nullptr, nullptr, nullptr};
}

}  // namespace
