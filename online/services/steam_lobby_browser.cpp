/*
 * Searches Steam for lobbies and keeps the list current while their details arrive one by one.
 * RequestLobbyList sends the search; OnLobbyMatchList rebuilds m_entries from the answer and hands
 * over to AddFriendLobbies, which puts friends' lobbies in front and marks the list complete. An
 * entry whose name Steam cannot give yet starts as a placeholder, which OnLobbyDataUpdate later
 * fills or drops. UpdateTimeouts has to be called repeatedly meanwhile, because the sweep it runs
 * removes silent entries and ends the wait once nothing is outstanding.
 */
#include "online/services/steam_lobby_browser.h"

#include <algorithm>

#include "platform/os/os.h"

const wchar_t* const LOBBY_NAME_RETRIEVING = L"Retrieving lobby data...";
const wchar_t* const LOBBY_NAME_TIMEOUT = L"Lobby data timeout.";

namespace {

constexpr int LIST_RESULTS = 100;
constexpr uint64_t SWEEP_INTERVAL_MS = 1000;
constexpr uint64_t METADATA_LATE_MS = 15000;
// Has to stay above METADATA_LATE_MS: the sweep tests this age first, so the 5000 ms between the
// two are the time the timeout text can be seen.
constexpr uint64_t METADATA_GONE_MS = 20000;
constexpr uint64_t REQUEST_LOST_MS = 30000;

std::string LobbyValue(CSteamID lobby, const char* key) {
  const char* value = SteamMatchmaking() ? SteamMatchmaking()->GetLobbyData(lobby, key) : nullptr;
  return value ? value : "";
}

// An unsigned decimal number with nothing else in it; 0 for anything else (an invalid id).
uint64_t ParseDecimalId(const std::string& text) {
  if (text.empty()) return 0;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, as unsigned overflow would wrap silently to another id. With
    // value 1844674407370955161 a digit 5 still fits and gives UINT64_MAX, while a digit 6 lowers
    // the limit to 1844674407370955160 and the result is 0.
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// A lobby that says no player is in it is not offered.
bool IsEmptyLobby(const std::string& players) {
  return !players.empty() && players[0] == '0';
}

void FillFromMetadata(CSteamID lobby, const std::string& name, CLobbyEntry* entry) {
  entry->name = Utf8ToWide(name);
  entry->hostId = CSteamID(ParseDecimalId(LobbyValue(lobby, "hostid")));
  entry->isPublic = Utf8ToWide(LobbyValue(lobby, "ispublic"));
  entry->gameType = Utf8ToWide(LobbyValue(lobby, "gametype"));
  entry->cardRarity = Utf8ToWide(LobbyValue(lobby, "cardrarity"));
  entry->players = Utf8ToWide(LobbyValue(lobby, "players"));
  // From here on the sweep and OnLobbyDataUpdate pass the entry over, so its texts are not
  // refreshed again.
  entry->hasMetadata = 1;
}

}  // namespace

CSteamLobbyBrowser::CSteamLobbyBrowser()
    : m_lastSweep(OsGetTickCount64()), m_dataCallback(this, &CSteamLobbyBrowser::OnLobbyDataUpdate) {}

CSteamLobbyBrowser::~CSteamLobbyBrowser() = default;  // the call result and callback unregister themselves

void CSteamLobbyBrowser::RequestLobbyList() {
  if (!SteamMatchmaking()) return;
  if (m_requestInFlight) {
    if (OsGetTickCount64() - m_requestStarted < REQUEST_LOST_MS) return;
    DebugLog("Lobby list: no answer in %llu ms, asking again.",
             static_cast<unsigned long long>(REQUEST_LOST_MS));
  }
  m_requestInFlight = 1;
  m_requestStarted = OsGetTickCount64();
  m_waitingForMetadata = 0;
  m_listState = LOBBY_LIST_SEARCHING;
  // Steam applies these filters to the next list request only, so they are added again before each
  // one.
  SteamMatchmaking()->AddRequestLobbyListDistanceFilter(k_ELobbyDistanceFilterWorldwide);
  SteamMatchmaking()->AddRequestLobbyListResultCountFilter(LIST_RESULTS);
  // Set drops a call that is still registered, so the late answer to a search counted as lost
  // cannot replace this one's.
  m_listCall.Set(SteamMatchmaking()->RequestLobbyList(), this, &CSteamLobbyBrowser::OnLobbyMatchList);
}

void CSteamLobbyBrowser::AbandonRequest() {
  m_listCall.Cancel();
  m_requestInFlight = 0;
}

bool CSteamLobbyBrowser::IsListed(CSteamID lobby, std::vector<CLobbyEntry> entries) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const CLobbyEntry& e) { return e.lobbyId == lobby; });
}

bool CSteamLobbyBrowser::MakeEntry(CSteamID lobby, uint8_t isFriendLobby, CLobbyEntry* entry) {
  *entry = CLobbyEntry();
  entry->lobbyId = lobby;
  entry->isFriendLobby = isFriendLobby;
  entry->requestTick = OsGetTickCount64();
  const std::string name = LobbyValue(lobby, "lobbyname");
  // The name doubles as the sign that the metadata is here, since LobbyValue gives empty text for
  // a missing key.
  if (name.empty()) {
    // Not on this machine yet: listed with a placeholder until it comes.
    if (SteamMatchmaking()) SteamMatchmaking()->RequestLobbyData(lobby);
    m_waitingForMetadata = 1;
    entry->name = LOBBY_NAME_RETRIEVING;
    return true;
  }
  if (IsEmptyLobby(LobbyValue(lobby, "players"))) return false;
  FillFromMetadata(lobby, name, entry);
  return true;
}

void CSteamLobbyBrowser::OnLobbyMatchList(LobbyMatchList_t* list, bool ioFailure) {
  if (ioFailure)
    DebugLog("Lobby list: the answer came with an I/O failure (%u lobbies).", list->m_nLobbiesMatching);
  m_entries.clear();
  m_requestInFlight = 0;
  for (uint32_t i = 0; i < list->m_nLobbiesMatching; ++i) {
    const CSteamID lobby =
        SteamMatchmaking() ? SteamMatchmaking()->GetLobbyByIndex(static_cast<int>(i)) : CSteamID();
    if (IsListed(lobby, m_entries)) continue;
    CLobbyEntry entry;
    if (MakeEntry(lobby, 0, &entry)) m_entries.push_back(entry);
  }
  AddFriendLobbies();
}

void CSteamLobbyBrowser::AddFriendLobbies() {
  std::vector<CLobbyEntry> friends;
  ISteamFriends* steamFriends = SteamFriends();
  const AppId_t app = SteamUtils() ? SteamUtils()->GetAppID() : 0;
  const int n = steamFriends ? steamFriends->GetFriendCount(k_EFriendFlagImmediate) : 0;
  for (int i = 0; i < n; ++i) {
    const CSteamID user = steamFriends->GetFriendByIndex(i, k_EFriendFlagImmediate);
    FriendGameInfo_t game{};
    if (!steamFriends->GetFriendGamePlayed(user, &game) || !game.m_steamIDLobby.IsValid() ||
        game.m_gameID.AppID() != app)
      continue;
    if (IsListed(game.m_steamIDLobby, friends)) continue;
    CLobbyEntry entry;
    if (MakeEntry(game.m_steamIDLobby, 1, &entry)) friends.push_back(entry);
  }
  for (const CLobbyEntry& f : friends)
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const CLobbyEntry& e) { return e.lobbyId == f.lobbyId; }),
                    m_entries.end());
  // Public copies of friends' lobbies were removed above, so the friend entry wins: public A, B, C
  // with friends in C and D becomes C, D, A, B.
  m_entries.insert(m_entries.begin(), friends.begin(), friends.end());
  // Complete means the set of lobbies is known; names may still be placeholders, which
  // m_waitingForMetadata tracks separately.
  m_listState = LOBBY_LIST_COMPLETE;
  if (!m_waitingForMetadata) FinishSearch();
}

// Fills a placeholder or removes it; an update for a lobby not listed, or already filled, is
// ignored. The waiting flag is left to the next sweep, which sees whether other placeholders
// remain.
void CSteamLobbyBrowser::OnLobbyDataUpdate(LobbyDataUpdate_t* update) {
  const CSteamID lobby(update->m_ulSteamIDLobby);
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const CLobbyEntry& e) { return e.lobbyId == lobby && !e.hasMetadata; });
  if (it == m_entries.end()) return;
  const std::string name = LobbyValue(lobby, "lobbyname");
  if (!update->m_bSuccess || name.empty() || IsEmptyLobby(LobbyValue(lobby, "players"))) {
    DebugLog("Lobby list: lobby %u has no usable data and is dropped.", lobby.GetAccountID());
    m_entries.erase(it);
    return;
  }
  FillFromMetadata(lobby, name, &*it);
}

void CSteamLobbyBrowser::UpdateTimeouts() {
  const uint64_t now = OsGetTickCount64();
  if (!m_waitingForMetadata || now - m_lastSweep < SWEEP_INTERVAL_MS) return;
  SweepTimedOutEntries();
  m_lastSweep = now;
}

void CSteamLobbyBrowser::SweepTimedOutEntries() {
  const uint64_t now = OsGetTickCount64();
  bool waiting = false;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->hasMetadata) {
      ++it;
      continue;
    }
    // Set even for an entry erased just below, so the wait ends in the first sweep that meets no
    // placeholder at all, one sweep after the last was dropped.
    waiting = true;
    const uint64_t age = now - it->requestTick;
    if (age >= METADATA_GONE_MS) {
      it = m_entries.erase(it);
      continue;
    }
    if (age >= METADATA_LATE_MS) it->name = LOBBY_NAME_TIMEOUT;
    ++it;
  }
  if (!waiting) FinishSearch();
}
