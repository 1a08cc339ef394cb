/*
 * Holds the state of a two-player meeting and carries its messages. Outgoing data goes through
 * SendToPeers, which picks the receiver by who hosts; incoming data goes through
 * ReadSessionMessage, and its readers then check the sender with IsSessionPeer before they use the
 * content. Removing a player or resetting the session ends in UpdateMatchOpponent, so that the
 * network's sender rule follows the slots. InstallBattleLink hands the same paths to the battle as
 * function pointers, together with the watch for a start that the other player cancels late.
 */
#include "online/lobby_session.h"

#include <algorithm>
#include <cwchar>

#include "battle/battle_flow.h"
#include "battle/online_supervision.h"
#include "data/network_profile.h"
#include "online/services/steam_manager.h"
#include "online/services/steam_network.h"
#include "online/services/steam_queries.h"
#include "platform/kit/kit.h"
#include "platform/os/byte_fields.h"
#include "platform/os/os.h"
#include "platform/steam/steam_api.h"

CLobbySession g_LobbySession;

namespace {

constexpr uint64_t KEEP_ALIVE_MS = 2000;
// Messages looked at on one channel in one call at most, so a flood never holds up an update.
constexpr int kReadsPerLook = 4096;

// The start whose cancel the battle still heeds, while the other player's battle has not shown
// itself.
int g_WatchedStartSeed = -1;
// While this is false the watched seed means nothing. WatchStartCancel sets it; the peer's first
// battle or quit message, or the cancel itself, clears it.
bool g_WatchingStartCancel = false;

// A battle or quit message from the other player: its battle has begun, so it sent no cancel.
void PeerBattleShown() {
  g_WatchingStartCancel = false;
}

// Each call while the watch is on also empties the party channel up to a matching cancel. The
// called-off answer is given once: the watch ends with it, and a later call answers that the other
// player has joined.
int StartStatusForBattle() {
  if (!g_WatchingStartCancel) return BATTLE_START_JOINED;
  if (!ReadStartCancel(g_WatchedStartSeed)) return BATTLE_START_OPEN;
  g_WatchingStartCancel = false;
  return BATTLE_START_CALLED_OFF;
}

// Copies at most N - 1 characters and fills the rest with zeros, so the field is always terminated
// and keeps nothing of a longer earlier text. With N = 4, "abcdef" becomes "abc" and a terminator.
// A null text gives an empty field.
template <size_t N>
void CopyText(wchar_t (&field)[N], const wchar_t* text) {
  size_t n = 0;
  while (text && n < N - 1 && text[n] != L'\0') {
    field[n] = text[n];
    ++n;
  }
  std::fill(field + n, field + N, L'\0');
}

uint64_t Now() {
  return OsGetTickCount64();
}

// The name the session holds for a user: the one of that user's slot.
bool SlotNameOf(CSteamID user, std::wstring* name) {
  for (const CPlayerSlot& slot : g_LobbySession.slots) {
    if (slot.index >= 0 && slot.steamId.IsValid() && slot.steamId == user) {
      *name = slot.name;
      return true;
    }
  }
  return false;
}

unsigned ChatColour(int r, int g, int b) {
  return PackScreenColor(r, g, b);
}

int OccupiedSlots() {
  return static_cast<int>(std::count_if(std::begin(g_LobbySession.slots), std::end(g_LobbySession.slots),
                                        [](const CPlayerSlot& s) { return s.index >= 0; }));
}

void SendBattleBytes(const uint8_t* message, int size) {
  SendToPeers(message, static_cast<uint32_t>(size), P2P_BATTLE);
}

// The buffer must hold BATTLE_PACKET_SIZE bytes. The sender is checked first, so a stranger's
// message cannot end the cancel watch; a peer's message ends it even when its type, the first four
// bytes, is not the awaited one.
bool ReceiveBattleBytes(int type, uint8_t* message) {
  CSteamID sender;
  if (!ReadSessionMessage(P2P_BATTLE, message, BATTLE_PACKET_SIZE, &sender)) return false;
  if (!IsSessionPeer(sender)) {
    OsLog("Battle message from %u dropped: not a session peer.", sender.GetAccountID());
    return false;
  }
  PeerBattleShown();
  const int got = GetInt32(message);
  if (got != type) {
    OsLog("Battle message dropped: type %d while waiting for %d.", got, type);
    return false;
  }
  return true;
}

void SendQuitBytes(const uint8_t* message, int size) {
  SendToPeers(message, static_cast<uint32_t>(size), P2P_QUIT);
}

bool ReadQuitBytes(uint8_t* message, int capacity) {
  CSteamID sender;
  if (!ReadSessionMessage(P2P_QUIT, message, static_cast<uint32_t>(capacity), &sender)) return false;
  if (IsSessionPeer(sender)) {
    PeerBattleShown();
    return true;
  }
  OsLog("Quit message from %u dropped: not a session peer.", sender.GetAccountID());
  return false;
}

// Every slot player who is no longer in the lobby leaves the session. The member count is not
// trusted to tell: a third user waiting in the lobby keeps it at the number of slots.
int RemoveDepartedPlayers(int) {
  CLobbySession& s = g_LobbySession;
  int removed = 0;
  // The search starts afresh on every pass, because removing a player frees the slot and the next
  // search then skips it. The bound ends the loop after one pass per slot at the latest.
  for (int i = 0; i < SESSION_SLOTS; ++i) {
    const int slot = FindDepartedPlayerSlot();
    if (slot < 0) break;
    // The name is copied, and the chat told, before the slot is removed: RemovePlayerSlot wipes
    // both the name and the Steam ID.
    const std::wstring name = s.slots[slot].name;
    s.chat.RemovePeer(s.slots[slot].steamId);
    s.chat.AddSystemText(name + L" has left the game.");
    RemovePlayerSlot(slot);
    // Published after the removal, so that the "players" entry carries the lower count.
    UpdateLobbyData();
    ++removed;
  }
  return removed;
}

}  // namespace

CLobbySession::CLobbySession()
    : hostSlot(0),
      ownSlot(0),
      isHost(false),
      gameType(0),
      cardRarity(0),
      stage(0),
      slots{},
      lastSteamCheck(0) {
  // Lets the chat look up a sender's name by Steam ID in the slots.
  chat.SetSenderNameSource(SlotNameOf);
}

// The index of -1 is what marks the slot free for the rest of the code. The party is not touched
// and keeps its last contents.
void ResetPlayerSlot(CPlayerSlot& slot) {
  slot.steamId = CSteamID();
  slot.index = -1;
  slot.readyStatus = 0;
  slot.keepAliveTick = 0;
  CopyText(slot.name, L"");
  CopyText(slot.avatarId, L"");
  slot.level = 1;
  slot.onlineGames = 0;
  slot.onlineWins = 0;
}

void ResetSession() {
  CLobbySession& s = g_LobbySession;
  // The network calls come before the fields are cleared, as they need the lobby's ID, the own
  // slot number and the other slots' Steam IDs. The handler is taken off so that later member
  // changes no longer reach the lobby room.
  if (g_Network) {
    if (s.lobbyId.IsValid()) g_Network->LeaveLobby();
    g_Network->GetLobby()->SetMemberCountHandler(nullptr);
    for (int i = 0; i < SESSION_SLOTS; ++i)
      if (i != s.ownSlot) g_Network->ClosePeerSession(s.slots[i].steamId);
  }
  s.hostSlot = -1;
  s.hostId = CSteamID();
  s.isHost = false;
  s.lobbyName.clear();
  s.lobbyPassword.clear();
  s.lobbyId = CSteamID();
  s.gameType = -1;
  s.cardRarity = -1;
  s.ownSlot = -1;
  s.lastSteamCheck = 0;
  for (CPlayerSlot& slot : s.slots) ResetPlayerSlot(slot);
  s.chat.ClearMessages();
  s.chat.ClearPeers();
  // With every slot free this passes an invalid opponent, which lifts the sender rule left from
  // the last match.
  UpdateMatchOpponent();
}

void RemovePlayerSlot(int slot) {
  if (slot < 0 || slot >= SESSION_SLOTS) return;
  CPlayerSlot& s = g_LobbySession.slots[slot];
  // Must come before the reset, which clears the ID that names the connection to close.
  if (s.steamId.IsValid() && g_Network) g_Network->ClosePeerSession(s.steamId);
  ResetPlayerSlot(s);
  UpdateMatchOpponent();
}

CPlayerSlot MakePlayerSlot(CSteamID id, int index, int readyStatus, const std::wstring& name,
                           const std::wstring& avatarId, int level, int games, int wins) {
  CPlayerSlot slot{};
  slot.steamId = id;
  slot.index = static_cast<int8_t>(index);
  slot.readyStatus = static_cast<uint8_t>(readyStatus);
  // Starting the tick at the present time means a fresh own slot sends its first keep-alive only
  // after the full interval.
  slot.keepAliveTick = static_cast<int64_t>(Now());
  CopyText(slot.name, name.c_str());
  CopyText(slot.avatarId, avatarId.c_str());
  slot.level = level;
  slot.onlineGames = games;
  slot.onlineWins = wins;
  return slot;
}

// The record is the part of a slot that travels. The keep-alive tick stays behind, as it counts on
// this machine's clock, and so does the party.
CPlayerSlotRecord PlayerSlotToRecord(const CPlayerSlot& slot) {
  CPlayerSlotRecord record{};
  record.steamId = slot.steamId.ConvertToUint64();
  record.index = slot.index;
  record.readyStatus = slot.readyStatus;
  CopyText(record.name, slot.name);
  CopyText(record.avatarId, slot.avatarId);
  record.level = slot.level;
  record.onlineGames = slot.onlineGames;
  record.onlineWins = slot.onlineWins;
  return record;
}

CPlayerInfoPacket MakeOwnPlayerInfo(const std::wstring& password, int level, int games, int wins) {
  CPlayerInfoPacket packet{};
  packet.version = LOBBY_PROTOCOL_VERSION;
  CopyText(packet.password, password.c_str());
  const CSteamID own = g_SteamQueries ? g_SteamQueries->GetOwnSteamID() : CSteamID();
  packet.player = PlayerSlotToRecord(MakePlayerSlot(own, -1, 0, g_NetworkProfile.playerName,
                                                    g_NetworkProfile.avatarCardId, level, games, wins));
  return packet;
}

// Built through MakePlayerSlot, so the slot gets a tick from this machine's clock and an empty
// party, neither of which the record carries.
CPlayerSlot PlayerSlotFromRecord(const CPlayerSlotRecord& record) {
  CPlayerSlot slot = MakePlayerSlot(CSteamID(record.steamId), record.index, record.readyStatus, record.name,
                                    record.avatarId, record.level, record.onlineGames, record.onlineWins);
  return slot;
}

void SetupLobbyChat() {
  CQMR_P2PChat& chat = g_LobbySession.chat;
  chat.ClearMessages();
  chat.SetName(g_NetworkProfile.playerName);
  CQMR_Chat_Presentation& p = chat.GetPresentation();
  p.SetRect(CUIRect{32, 3, 608, 115});
  p.SetPaddingAll(10);
  const int prototypeColour = static_cast<int>(ChatColour(192, 192, 192));
  chat.SetPrototype(CQMR_ChatMessage(L"", L"", prototypeColour, prototypeColour));
  p.SetTextColor(static_cast<int>(ChatColour(255, 255, 255)));
  p.SetSystemColor(static_cast<int>(ChatColour(244, 231, 91)));
  p.SetNameColor(static_cast<int>(ChatColour(255, 255, 255)));
  const int typedColour = static_cast<int>(ChatColour(208, 208, 208));
  chat.GetInput().SetTextColor(typedColour);
  chat.GetInput().SetNameColor(typedColour);
  chat.SetChannel(P2P_CHAT);
  chat.GetCharacterCheck().AddExtraCharacters({L'\u266A', L'\u2606', L'\u2605'});
}

bool IsSessionPeer(CSteamID sender) {
  const CLobbySession& s = g_LobbySession;
  // Free slots and a reset host ID hold an invalid Steam ID, so without this test an invalid
  // sender would match them.
  if (!sender.IsValid()) return false;
  if (!s.isHost) return sender == s.hostId;
  for (int i = 0; i < SESSION_SLOTS; ++i)
    if (i != s.ownSlot && s.slots[i].steamId == sender) return true;
  return false;
}

// A new channel has to be added here before it can be read, and also to the list in
// UpdateMatchOpponent if only the opponent may use it.
void InstallLobbyChannels() {
  if (!g_Network) return;
  g_Network->SetReadChannels({P2P_BATTLE, P2P_JOIN_REQUEST, P2P_JOIN_REPLY, P2P_READY, P2P_LOBBY_SETTINGS,
                              P2P_PARTY, P2P_START, P2P_CHAT, P2P_STATS, P2P_KEEP_ALIVE, P2P_QUIT});
}

void UpdateMatchOpponent() {
  const CLobbySession& s = g_LobbySession;
  if (!g_Network) return;
  // Stays invalid unless both slots are taken; that value is what lifts the rule. A client names
  // the host by hostId, the same ID that SendToPeers and IsSessionPeer use.
  CSteamID opponent;
  if (OccupiedSlots() == SESSION_SLOTS) {
    for (int i = 0; i < SESSION_SLOTS; ++i)
      if (i != s.ownSlot) opponent = s.isHost ? s.slots[i].steamId : s.hostId;
  }
  // A join request stays open to every member, so a third one is told the lobby is full.
  g_Network->SetMatchOpponent(opponent, {P2P_BATTLE, P2P_JOIN_REPLY, P2P_READY, P2P_LOBBY_SETTINGS, P2P_PARTY,
                                         P2P_START, P2P_CHAT, P2P_STATS, P2P_KEEP_ALIVE, P2P_QUIT});
}

bool SendToPeers(const void* data, uint32_t size, int channel) {
  const CLobbySession& s = g_LobbySession;
  if (!g_Network) return false;
  if (!s.isHost) return g_Network->SendPacket(s.hostId, data, size, k_EP2PSendReliable, channel);
  bool result = false;
  for (int i = 0; i < SESSION_SLOTS; ++i)
    if (i != s.ownSlot && s.slots[i].index >= 0)
      result = g_Network->SendPacket(s.slots[i].steamId, data, size, k_EP2PSendReliable, channel);
  return result;
}

bool ReadSessionMessage(int channel, uint8_t* buffer, uint32_t capacity, CSteamID* sender) {
  // Zeroed before looking for a message, so when nothing waits the caller finds zeros rather than
  // its previous message. The sender is left as it was in that case.
  std::fill(buffer, buffer + capacity, uint8_t{0});
  uint32_t waiting = 0, read = 0;
  if (!g_Network || !g_Network->IsPacketAvailable(waiting, channel)) return false;
  return g_Network->ReadPacket(buffer, capacity, read, *sender, channel);
}

void UpdateKeepAlive() {
  CLobbySession& s = g_LobbySession;
  const uint64_t now = Now();
  uint8_t bytes[SIGNAL_PACKET_SIZE];
  CSteamID sender;
  // Takes at most one keep-alive per call and notes its arrival on the sender's slot, by this
  // machine's clock.
  if (ReadSessionMessage(P2P_KEEP_ALIVE, bytes, SIGNAL_PACKET_SIZE, &sender) && IsSessionPeer(sender)) {
    for (int i = 0; i < SESSION_SLOTS; ++i)
      if (i != s.ownSlot && s.slots[i].steamId == sender)
        s.slots[i].keepAliveTick = static_cast<int64_t>(Now());
  }
  if (s.ownSlot < 0 || s.ownSlot >= SESSION_SLOTS) return;
  CPlayerSlot& own = s.slots[s.ownSlot];
  // Unsigned, so a tick in the future counts as long past.
  if (now - static_cast<uint64_t>(own.keepAliveTick) > KEEP_ALIVE_MS) {
    const uint8_t keepAlive[SIGNAL_PACKET_SIZE] = {0, 0, 0, 0};
    SendToPeers(keepAlive, SIGNAL_PACKET_SIZE, P2P_KEEP_ALIVE);
    own.keepAliveTick = static_cast<int64_t>(now);
  }
}

void UpdateLobbyData() {
  const CLobbySession& s = g_LobbySession;
  if (!g_Network) return;
  CSteamLobby* lobby = g_Network->GetLobby();
  lobby->SetLobbyData(s.lobbyId, "hostid", Uint64ToText(s.hostId.ConvertToUint64()));
  lobby->SetLobbyData(s.lobbyId, "lobbyname", WideToUtf8(s.lobbyName));
  // The lobby's public data tells only whether a password is set, never the password itself.
  lobby->SetLobbyData(s.lobbyId, "ispublic", s.lobbyPassword.empty() ? "1" : "0");
  lobby->SetLobbyData(s.lobbyId, "players", IntToText(OccupiedSlots()));
  lobby->SetLobbyData(s.lobbyId, "gametype", IntToText(s.gameType));
  lobby->SetLobbyData(s.lobbyId, "cardrarity", IntToText(s.cardRarity));
}

// Without the Steam manager all three become -1, which the drawing code takes as "do not show".
void ReadPlayerStats(int& level, int& games, int& wins) {
  level = g_SteamManager ? g_SteamManager->GetStat(STAT_INDEX_LEVEL) : -1;
  games = g_SteamManager ? g_SteamManager->GetStat(STAT_INDEX_ONLINE_GAMES) : -1;
  wins = g_SteamManager ? g_SteamManager->GetStat(STAT_INDEX_ONLINE_GAMES_WINS) : -1;
}

bool PickNewSeed(int& seed, int range) {
  // With a range of 1 and an old seed of 0, the loop below would draw 0 for ever, so such a range
  // is refused before it starts.
  if (range < 2) {
    DebugLog("PickNewSeed: range %d has no new value.", range);
    return false;
  }
  const int old = seed;
  int next = old;
  while (next == old) next = RandomUpTo(range - 1);
  seed = next;
  return true;
}

std::string IntToText(int value) {
  return std::to_string(value);
}
std::string Uint64ToText(uint64_t value) {
  return std::to_string(value);
}

// The type is checked on the raw bytes before parsing and again on the parsed packet, so a true
// result vouches for the packet's own type field.
bool ReceiveBattlePacket(int type, CBattlePacket* out) {
  uint8_t bytes[BATTLE_PACKET_SIZE];
  if (!ReceiveBattleBytes(type, bytes)) return false;
  return ParseBattlePacket(bytes, BATTLE_PACKET_SIZE, out) && out->type == type;
}

void InstallBattleLink() {
  g_BattleLink = CBattleLink{SendBattleBytes, ReceiveBattleBytes};
  // The battle gets the address of lastSteamCheck, not its value, so both sides share one time.
  // The session is a global, so the pointer stays good for the whole run.
  g_BattleSupervisionLink = CBattleSupervisionLink{SendQuitBytes, ReadQuitBytes, RemoveDepartedPlayers,
                                                   &g_LobbySession.lastSteamCheck, StartStatusForBattle};
}

bool ReadStartCancel(int seed) {
  uint8_t bytes[BATTLE_PACKET_SIZE];
  CSteamID sender;
  // Stops at the matching cancel and leaves whatever waits behind it in the channel. Messages read
  // before it are gone, so this may only run once the start's parties are no longer needed from
  // here.
  for (int i = 0; i < kReadsPerLook && ReadSessionMessage(P2P_PARTY, bytes, sizeof bytes, &sender); ++i) {
    CPartyMessage message;
    if (!IsSessionPeer(sender) || !ParsePartyMessage(bytes, &message)) continue;
    if (message.cancel && message.seed == seed) return true;
    OsLog("Party message dropped: the start's parties are known.");
  }
  return false;
}

// Only one start is watched at a time; a second call replaces the first seed.
void WatchStartCancel(int seed) {
  g_WatchedStartSeed = seed;
  g_WatchingStartCancel = true;
}

void DropStaleStartMessages() {
  uint8_t bytes[BATTLE_PACKET_SIZE];
  CSteamID sender;
  // The party channel is not emptied here: its messages carry a seed, by which ReadStartCancel
  // tells one start from another.
  for (int channel : {P2P_BATTLE, P2P_START, P2P_QUIT}) {
    int dropped = 0;
    while (dropped < kReadsPerLook && ReadSessionMessage(channel, bytes, sizeof bytes, &sender)) ++dropped;
    if (dropped > 0)
      OsLog("%d message(s) on channel %d dropped: left from an earlier start.", dropped, channel);
  }
}

int FindDepartedPlayerSlot() {
  const CLobbySession& s = g_LobbySession;
  // Without Steam's view of the lobby nobody can be said to have left.
  if (!SteamAPI_IsSteamRunning() || !SteamMatchmaking()) return -1;
  // If Steam reports no members, the inner loop never runs and the first occupied slot other than
  // the own one counts as departed.
  const int members = SteamMatchmaking()->GetNumLobbyMembers(s.lobbyId);
  for (int i = 0; i < SESSION_SLOTS; ++i) {
    const CPlayerSlot& slot = s.slots[i];
    if (i == s.ownSlot || slot.index < 0) continue;
    bool present = false;
    for (int m = 0; m < members && !present; ++m)
      present = SteamMatchmaking()->GetLobbyMemberByIndex(s.lobbyId, m) == slot.steamId;
    if (!present) return i;
  }
  return -1;
}
