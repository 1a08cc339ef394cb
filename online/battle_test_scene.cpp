/*
 * Runs the screen as a state machine: each update reads the input into T.actions, gives it to the
 * one function that serves T.state, then draws. The local road goes from the menu through two
 * party choices to the fade. The network road takes a party and an address, connects or listens,
 * swaps parties as battle packets and then fades too. A failure or a cancel while a partner is
 * sought or awaited leads through BackToMenu. When the fade is done, LeaveBattleTestScene hands
 * the chosen parties to the battle setup.
 */
#include "online/battle_test_scene.h"

#include <cwchar>
#include <string>

#include "battle/battle_flow.h"
#include "battle/battle_packets.h"
#include "battle/battle_setup.h"
#include "data/character_table.h"
#include "data/match_codes.h"
#include "data/network_profile.h"
#include "online/direct_connection.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/fades_screenshots.h"

// The values follow the field order of CBattleTestState; the lone -1 is the font, meaning none is
// held yet.
CBattleTestState g_BattleTest = {0, BATTLE_TEST_MENU, 0, {}, 0, 0, {0, 0}, -1, {}, {0, 0, 0, 0}, 0, 0};
std::vector<CBattleParty> g_BattleTestParties;
int32_t g_BattleTestMatchPort = BATTLE_TEST_MATCH_PORT;
void (*g_BattleTestInput)(CActionStates* states) = ReadBattleTestInput;
int (*g_BattleTestTextInput)(int x, int y, int maxChars, int allowCancel, wchar_t* buffer) = InputTextModal;

namespace {

CBattleTestState& T = g_BattleTest;

// Row order must match BattleTestMenu, because T.cursor serves both as the index here and as the
// menu value compared there.
const wchar_t* const kMenuTexts[BATTLE_TEST_MENU_ROWS] = {
    L"プレイヤーvsプレイヤー",
    L"プレイヤーvsＣＰＵ",
    L"ネットワーク対戦（１Ｐ側）",
    L"ネットワーク対戦（２Ｐ側）",
};
const wchar_t* const kMarker = L"▲";
const wchar_t* const kPartnerName = L"へのへのもへじ";
const wchar_t* const kConnectingText = L"接続を試みています。";
const wchar_t* const kWaitingText = L"相手の接続を待っています。";
constexpr int kAddressChars = 256;

bool g_Listening = false;  // side 1's listener is open

// The flag keeps this to a listener the screen opened itself, so calling it with none open, or
// twice, does nothing.
void StopOwnListener() {
  if (g_Listening) StopListening();
  g_Listening = false;
}

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}

// Pads to two digits: 7 gives party07.txt and 42 gives party42.txt.
std::wstring PartyFilePath(int number) {
  std::wstring path = L".\\script\\バトルテスト\\party";
  if (number < 10) path += L'0';
  return path + std::to_wstring(number) + L".txt";
}

// Gives -1 for an empty list; the cast comes before the subtraction so that a size of 0 does not
// wrap to a huge index.
int32_t LastParty() {
  return static_cast<int32_t>(g_BattleTestParties.size()) - 1;
}

// Up and Down move the choosing player's party through the list, within its ends.
void ChooseParty() {
  int32_t& chosen = T.chosen[T.side];
  if (Pressed(T.actions.up) && chosen > 0) --chosen;
  if (Pressed(T.actions.down) && chosen < LastParty()) ++chosen;
}

void UpdateMenu() {
  if (Pressed(T.actions.up) && T.cursor > 0) {
    --T.cursor;
    // Restarting the blink shows the marker at once on its new row, even if it was in its hidden
    // half.
    T.blinkCounter = 0;
  }
  if (Pressed(T.actions.down) && T.cursor < BATTLE_TEST_MENU_ROWS - 1) {
    ++T.cursor;
    T.blinkCounter = 0;
  }
  // The counter starts at 0 on entry, so Decide is ignored for the first eleven updates (0 to 10).
  // BackToMenu leaves the counter running, so the wait does not apply again after a return.
  if (!Pressed(T.actions.decide) || T.frameCounter <= BATTLE_TEST_DECIDE_AFTER) return;
  // Every road needs a party to fight with; without party files the menu stays.
  if (g_BattleTestParties.empty()) {
    OsLog("Battle test: no party file is present; no battle can start");
    return;
  }
  // Index 0 is valid because the list is not empty here. Later code indexes the list with these
  // values unchecked, so they must stay within it.
  T.chosen[0] = T.chosen[1] = 0;
  if (T.cursor == BATTLE_TEST_TWO_PLAYERS || T.cursor == BATTLE_TEST_AGAINST_CPU) {
    T.state = BATTLE_TEST_LOCAL_PARTIES;
    T.side = 0;
  } else {
    T.side = T.cursor == BATTLE_TEST_NETWORK_SIDE_0 ? 0 : 1;
    T.listenOnNetwork = 0;
    T.state = BATTLE_TEST_VERSUS_PARTY;
  }
}

// Works from any network stage, since it closes both the listener and the connection. The cursor
// is kept, so the menu reopens on the row that was chosen. Callers must do nothing after it that
// sets T.state.
void BackToMenu(const char* why) {
  OsLog("Battle test: %s; back to the menu", why);
  StopOwnListener();
  CloseDirectConnection();
  T.state = BATTLE_TEST_MENU;
  T.blinkCounter = 0;
}

// Four typed numbers, the partner's address bytes in order (the low 8 bits of each).
void TypePartnerAddress() {
  for (int i = 0; i < 4; ++i) {
    // Cleared for each number, so nothing typed for the one before carries over; the extra element
    // holds the terminator.
    wchar_t text[kAddressChars + 1] = {};
    g_BattleTestTextInput(320, 100, kAddressChars, 0, text);
    uint8_t parsed[4] = {0, 0, 0, 0};
    ParseIPv4(parsed, text);  // one number: its value lands in the first byte
    T.partnerAddress[i] = parsed[0];
  }
}

void UpdateVersusParty() {
  ChooseParty();
  // Side 1 listens on loopback unless Left or Right switch it to the local network.
  if (T.side == 1 && (Pressed(T.actions.left) || Pressed(T.actions.right))) T.listenOnNetwork ^= 1;
  // What follows runs once per choice, as each outcome below moves to another state.
  if (!Pressed(T.actions.decide)) return;
  g_NetworkProfile.matchPort = g_BattleTestMatchPort;  // in memory only
  // A copy, so the versus battle does not depend on the party list afterwards.
  T.versusParties[T.side] = g_BattleTestParties[static_cast<size_t>(T.chosen[T.side])];
  // Side 1 types an address as well, because AcceptPendingConnection is given it to match the
  // partner.
  TypePartnerAddress();
  T.waitCounter = 0;
  if (T.side == 0) {
    T.state = BATTLE_TEST_CONNECTING;
  } else if (ListenTcp(g_NetworkProfile.matchPort, T.listenOnNetwork != 0) == 0) {
    g_Listening = true;
    T.state = BATTLE_TEST_WAITING;
  } else {
    BackToMenu("cannot listen for the partner");
  }
}

// Connected: the partner gets this side's party as a battle message over the connection.
void Connected(int32_t handle) {
  // For side 0 this does nothing, as only side 1 sets g_Listening.
  StopOwnListener();
  OpenDirectConnection(handle);
  std::wcsncpy(g_OpponentName, kPartnerName, 255);
  // wcsncpy writes no terminator when the source fills the whole count, so the last element is set
  // by hand.
  g_OpponentName[255] = 0;
  uint8_t bytes[BATTLE_PACKET_SIZE];
  SerializeBattlePacket(MakePartyPacket(T.versusParties[T.side]), bytes);
  // The exchange gets a wait of its own, not what was left of the search for the partner.
  T.waitCounter = 0;
  // Set before the send: if that fails, BackToMenu must have the last word on the state.
  T.state = BATTLE_TEST_EXCHANGE;
  if (!SendDirectMessage(bytes, BATTLE_PACKET_SIZE)) BackToMenu("the party could not be sent");
}

void UpdateFindingPartner() {
  if (Pressed(T.actions.cancel)) return BackToMenu("cancelled");
  // The counter rises first and is compared with >, so 3750 updates may search and the next one
  // gives up.
  if (++T.waitCounter > BATTLE_TEST_PARTNER_TIMEOUT) return BackToMenu("no partner came");
  int32_t handle = -1;
  if (T.state == BATTLE_TEST_CONNECTING) {
    // frameCounter runs from entry to the screen, not from Decide: a search begun at 250 first
    // tries at 300, then at 400. In the updates between, the handle stays -1 and nothing happens.
    if (T.frameCounter % BATTLE_TEST_CONNECT_EVERY == 0)
      handle = ConnectTcp(T.partnerAddress, g_NetworkProfile.matchPort);
  } else {
    handle = AcceptPendingConnection(T.partnerAddress);
  }
  if (handle != -1) Connected(handle);
}

// A party from the other machine is read with the battle's checks; one that cannot fight (no
// member, or a member that is not a card) is refused.
bool IsPlayableParty(const CBattleParty& party) {
  if (party.cardCount < 1) return false;
  for (int i = 0; i < party.cardCount; ++i)
    if (party.characterIds[i][0] == 0) return false;
  return true;
}

// Both sides send their party on connecting and then wait here, so neither needs a request from
// the other. At most one message is taken per update, and a dropped one does not restart the wait.
void UpdateExchange() {
  if (Pressed(T.actions.cancel)) return BackToMenu("cancelled");
  if (IsDirectConnectionLost()) return BackToMenu("the partner closed the connection");
  if (++T.waitCounter > BATTLE_TEST_PARTY_TIMEOUT) return BackToMenu("the partner's party did not come");
  uint8_t bytes[BATTLE_PACKET_SIZE];
  if (!ReceiveDirectMessage(bytes)) return;
  CBattlePacket packet;
  if (!ParseBattlePacket(bytes, BATTLE_PACKET_SIZE, &packet) || packet.type != BP_PARTY) {
    OsLog("Battle test: a message that is not a party was dropped");
    return;
  }
  if (!IsPlayableParty(packet.party)) return BackToMenu("the partner's party cannot fight");
  // Side 0 stores into index 1 and side 1 into index 0, so both machines end up with the parties
  // in the same order.
  T.versusParties[1 - T.side] = packet.party;
  T.state = BATTLE_TEST_LEAVING;
  StartScreenFade(FADE_OUT_FAST);
}

// Serves both players in turn with the same controls: the first Decide passes the choice to player
// 1, the second starts the fade.
void UpdateLocalParties() {
  ChooseParty();
  if (!Pressed(T.actions.decide)) return;
  if (T.side == 0) {
    T.side = 1;
  } else {
    T.state = BATTLE_TEST_LEAVING;
    StartScreenFade(FADE_OUT_FAST);
  }
}

void DrawParty(int player, unsigned colour) {
  // Player 0's column starts at 60 and player 1's at 380.
  const int x = 60 + 320 * player;
  DrawTextWithFont(x, 50, (L"PLAYER." + std::to_wstring(player + 1)).c_str(), colour, T.font);
  const int32_t index = T.chosen[player];
  if (index < 0 || index > LastParty()) return;
  const CBattleParty& party = g_BattleTestParties[static_cast<size_t>(index)];
  for (int k = 0; k < ClampPartyCount(party.cardCount); ++k) {
    std::wstring level = std::to_wstring(party.levels[k]);
    // Right-aligns one-digit levels: 5 becomes " 5", while 12 stays as it is.
    if (level.size() < 2) level.insert(0, 2 - level.size(), L' ');
    const std::wstring line = L"LV." + level + L":" + party.characterIds[k];
    DrawTextWithFont(x, 100 + 50 * k, line.c_str(), colour, T.font);
  }
}

}  // namespace

bool ReadBattleTestParty(int handle, CBattleParty* party) {
  *party = CBattleParty{};
  int count = 0;
  if (ScanFile(handle, L"人数\t= [ %d ]\n", &count) != 1) return false;
  // The clamped count bounds the loop and with it kept, which indexes the party's arrays.
  count = ClampPartyCount(count);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    // The width 63 in the format must stay below BATTLE_ID_CHARS, as the terminator needs a place
    // too.
    wchar_t id[BATTLE_ID_CHARS] = {};
    int level = 0;
    // A line that does not read whole ends the party: what follows it is not trusted either.
    if (ScanFile(handle, L"%63s %d\n", id, &level) != 2) break;
    // An unknown name leaves kept alone, so later members close the gap: with the second of three
    // lines unknown, the party has members 0 and 1 with keys 10 and 11.
    if (!IsKnownCharacter(id)) continue;
    CopyCardId(party->characterIds[kept], id);
    party->levels[kept] = ClampCardLevel(level);
    party->cardKeys[kept] = 10 + kept;
    ++kept;
  }
  party->cardCount = kept;
  return kept > 0;
}

void ReadBattleTestInput(CActionStates* states) {
  uint16_t mask = 0;
  ReadPlayerInput(0, &mask);
  UpdateActionStates(&mask, states, true);  // held directions pulse
}

void LoadBattleTestParties() {
  g_BattleTestParties.clear();
  for (int number = 0; number < BATTLE_TEST_PARTY_FILES; ++number) {
    const std::wstring path = PartyFilePath(number);
    const int handle = OpenFileRead(path.c_str());
    // Missing numbers are passed over, so a list index is not a file number: with only party03 and
    // party07 present they become 0 and 1.
    if (handle == 0) continue;
    CBattleParty party;
    if (ReadBattleTestParty(handle, &party)) {
      g_BattleTestParties.push_back(party);
    } else {
      OsLog("Battle test: %s holds no readable member and is skipped", WideToUtf8(path).c_str());
    }
    ReleaseHandle(handle);
  }
}

void EnterBattleTestScene() {
  T.frameCounter = 0;
  T.state = BATTLE_TEST_MENU;
  T.blinkCounter = 0;
  T.cursor = 0;
  T.side = 0;
  T.chosen[0] = T.chosen[1] = 0;
  // A versus battle that began here has ended: its connection goes with it.
  StopOwnListener();
  CloseDirectConnection();
  ReleaseHandle(T.font);  // a scene left by another road than its own still holds it
  T.font = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
  LoadBattleTestParties();
  // Without this, BattleTestScene would set the screen up again on every update.
  g_AppState.sceneInitPending = 0;
}

void LeaveBattleTestScene() {
  ReleaseHandle(T.font);
  // Keeps the release in EnterBattleTestScene from being given a handle that is already released.
  T.font = -1;
  // The cursor moves only in the menu, so it still names the road that led here.
  if (T.cursor == BATTLE_TEST_TWO_PLAYERS || T.cursor == BATTLE_TEST_AGAINST_CPU) {
    SetupLocalBattle(T.cursor == BATTLE_TEST_AGAINST_CPU ? 1 : 0,
                     &g_BattleTestParties[static_cast<size_t>(T.chosen[0])],
                     &g_BattleTestParties[static_cast<size_t>(T.chosen[1])]);
  } else {
    // T.side tells the setup which of the two parties is this machine's. The connection stays open
    // for the battle and is closed on the next entry to this screen.
    SetupOnlineBattle(T.side, BATTLE_TEST_VERSUS_CATEGORY, &T.versusParties[0], &T.versusParties[1], 0);
    InstallDirectBattleLink();
  }
  LeaveScene(SCENE_BATTLE_TEST, SCENE_BATTLE);
}

void BattleTestScene() {
  // Entry comes first, so the same update already runs the menu with its parties and font loaded.
  if (g_AppState.sceneInitPending == 1) EnterBattleTestScene();
  g_BattleTestInput(&T.actions);
  bool leave = false;
  switch (T.state) {
    case BATTLE_TEST_MENU:
      UpdateMenu();
      break;
    case BATTLE_TEST_LOCAL_PARTIES:
      UpdateLocalParties();
      break;
    case BATTLE_TEST_VERSUS_PARTY:
      UpdateVersusParty();
      break;
    case BATTLE_TEST_CONNECTING:
    case BATTLE_TEST_WAITING:
      UpdateFindingPartner();
      break;
    case BATTLE_TEST_EXCHANGE:
      UpdateExchange();
      break;
    case BATTLE_TEST_LEAVING:
      leave = g_ScreenFade.done != 0;
      break;
    default:
      break;
  }
  ++T.frameCounter;
  ++T.blinkCounter;
  // The leaving update draws nothing, because LeaveBattleTestScene has released the font that
  // drawing uses.
  if (leave) {
    LeaveBattleTestScene();
  } else {
    DrawBattleTestScene();
  }
}

void DrawBattleTestScene() {
  SetClearColor(10, 10, 10);
  ClearDrawTarget();
  const unsigned white = PackScreenColor(255, 255, 255);
  if (T.state == BATTLE_TEST_MENU) {
    for (int i = 0; i < BATTLE_TEST_MENU_ROWS; ++i) {
      DrawTextWithFont(50, 50 + 25 * i, kMenuTexts[i], white, T.font);
      // Shown for counter values 0 to 15, hidden for 16 to 31, and so on.
      if (i == T.cursor && (T.blinkCounter / 16) % 2 == 0)
        DrawTextWithFont(30, 50 + 25 * i, kMarker, white, T.font);
    }
  } else if (T.state == BATTLE_TEST_LOCAL_PARTIES) {
    const unsigned grey = PackScreenColor(128, 128, 128);
    for (int player = 0; player < 2; ++player) DrawParty(player, player == T.side ? white : grey);
  } else if (T.state == BATTLE_TEST_VERSUS_PARTY) {
    DrawParty(T.side, white);
    if (T.side == 1)
      DrawTextFormatted(60, 420, white, "LISTEN: %s (LEFT/RIGHT)",
                        T.listenOnNetwork ? "LOCAL NETWORK" : "THIS MACHINE ONLY");
  } else if ((T.state == BATTLE_TEST_CONNECTING || T.state == BATTLE_TEST_WAITING) &&
             (T.frameCounter / 20) % 2 == 0) {
    DrawTextFormatted(200, 100, white, "%s",
                      WideToUtf8(T.state == BATTLE_TEST_CONNECTING ? kConnectingText : kWaitingText).c_str());
  }
  // Drawn last so that the fade lies over everything else on the screen.
  DrawScreenFade();
}
