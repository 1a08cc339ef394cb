// The Steam entry points and the interface functions, acting for the current user.
#include <algorithm>
#include <cstring>

#include "platform/os/os.h"
#include "platform/steam/steam_client.h"

bool SteamAPI_IsSteamRunning() {
  return SteamClient_Current()->IsRunning();
}
bool SteamAPI_Init() {
  return SteamClient_Current()->Init();
}
void SteamAPI_RunCallbacks() {
  SteamClient_Current()->Pump();
}
void SteamAPI_Shutdown() {
  SteamClient_Current()->Shutdown();
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int iCallback) {
  SteamClient_Current()->RegisterCallback(callback, iCallback);
}
void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
  // From the user it was registered with, whoever is current now.
  CSteamClient::UnregisterCallbackAnywhere(callback);
}
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
  SteamClient_Current()->RegisterCallResult(callback, call);
}
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
  CSteamClient::UnregisterCallResultAnywhere(callback, call);
}

ISteamUser* SteamUser() {
  CSteamClient* c = SteamClient_Current();
  return c->IsInitialized() ? &c->m_user : nullptr;
}
ISteamFriends* SteamFriends() {
  CSteamClient* c = SteamClient_Current();
  return c->IsInitialized() ? &c->m_friends : nullptr;
}
ISteamMatchmaking* SteamMatchmaking() {
  CSteamClient* c = SteamClient_Current();
  return c->IsInitialized() ? &c->m_matchmaking : nullptr;
}
ISteamNetworking* SteamNetworking() {
  CSteamClient* c = SteamClient_Current();
  return c->IsInitialized() ? &c->m_networking : nullptr;
}
ISteamUserStats* SteamUserStats() {
  CSteamClient* c = SteamClient_Current();
  return c->IsInitialized() ? &c->m_userStats : nullptr;
}
ISteamUtils* SteamUtils() {
  CSteamClient* c = SteamClient_Current();
  return c->IsInitialized() ? &c->m_utils : nullptr;
}

namespace {

const char* const kEmpty = "";

bool ValidKey(const char* key) {
  if (!key) return false;
  size_t n = std::strlen(key);
  return n > 0 && n <= lobby::kMaxLobbyKeyBytes && lobby::IsCleanText(key);
}

bool ValidValue(const char* value) {
  return value && std::strlen(value) <= lobby::kMaxLobbyValueBytes;
}

}  // namespace

// ---- ISteamUser ----

bool ISteamUser::BLoggedOn() {
  return m_client->IsLoggedOn();
}
CSteamID ISteamUser::GetSteamID() {
  return m_client->GetSteamID();
}

// ---- ISteamFriends ----

const char* ISteamFriends::GetPersonaName() {
  return m_client->m_identity.personaName.c_str();
}

const char* ISteamFriends::GetFriendPersonaName(CSteamID user) {
  if (user == m_client->GetSteamID()) return GetPersonaName();
  auto it = m_client->m_names.find(user.ConvertToUint64());
  return it == m_client->m_names.end() ? kEmpty : it->second.c_str();
}

int ISteamFriends::GetFriendCount(int friendFlags) {
  if (!(friendFlags & k_EFriendFlagImmediate)) return 0;
  return static_cast<int>(m_client->m_friendList.size());
}

CSteamID ISteamFriends::GetFriendByIndex(int index, int friendFlags) {
  if (!(friendFlags & k_EFriendFlagImmediate) || index < 0 ||
      index >= static_cast<int>(m_client->m_friendList.size()))
    return CSteamID();
  return m_client->m_friendList[static_cast<size_t>(index)].id;
}

bool ISteamFriends::GetFriendGamePlayed(CSteamID user, FriendGameInfo_t* info) {
  for (const CSteamClient::FriendInfo& f : m_client->m_friendList) {
    if (f.id != user) continue;
    if (!f.online || f.app == 0) return false;
    if (info) {
      *info = FriendGameInfo_t{CGameID(), 0, 0, 0, CSteamID()};
      info->m_gameID = CGameID(f.app);
      info->m_steamIDLobby = f.lobby;
    }
    return true;
  }
  return false;
}

// ---- ISteamMatchmaking ----

SteamAPICall_t ISteamMatchmaking::CreateLobby(ELobbyType type, int maxMembers) {
  if (!m_client->IsLoggedOn()) return k_uAPICallInvalid;
  SteamAPICall_t call = m_client->NewCall(CSteamClient::CALL_LOBBY_CREATED);
  lobby::Writer w(lobby::C_CREATE_LOBBY);
  w.U64(call);
  w.U8(static_cast<uint8_t>(type));
  w.I32(maxMembers);
  if (!m_client->SendFrame(w.Frame())) return k_uAPICallInvalid;
  return call;
}

SteamAPICall_t ISteamMatchmaking::JoinLobby(CSteamID lobbyId) {
  if (!m_client->IsLoggedOn()) return k_uAPICallInvalid;
  SteamAPICall_t call = m_client->NewCall(CSteamClient::CALL_LOBBY_ENTER);
  lobby::Writer w(lobby::C_JOIN_LOBBY);
  w.U64(call);
  w.U64(lobbyId.ConvertToUint64());
  if (!m_client->SendFrame(w.Frame())) return k_uAPICallInvalid;
  return call;
}

void ISteamMatchmaking::LeaveLobby(CSteamID lobbyId) {
  if (!m_client->IsLoggedOn() || !lobbyId.IsValid()) return;
  lobby::Writer w(lobby::C_LEAVE_LOBBY);
  w.U64(lobbyId.ConvertToUint64());
  m_client->SendFrame(w.Frame());
}

void ISteamMatchmaking::AddRequestLobbyListNumericalFilter(const char* key, int value,
                                                           ELobbyComparison comparison) {
  lobby::LobbyListRequest& f = m_client->m_listFilters;
  if (!ValidKey(key) || f.numbers.size() >= lobby::kMaxFilters) return;
  f.numbers.push_back(lobby::NumberFilter{key, value, comparison});
}

void ISteamMatchmaking::AddRequestLobbyListDistanceFilter(ELobbyDistanceFilter filter) {
  m_client->m_listFilters.distance = static_cast<uint8_t>(filter);
}

void ISteamMatchmaking::AddRequestLobbyListResultCountFilter(int maxResults) {
  m_client->m_listFilters.maxResults = std::clamp(maxResults, 0, lobby::kMaxLobbyListResults);
}

SteamAPICall_t ISteamMatchmaking::RequestLobbyList() {
  lobby::LobbyListRequest request = m_client->m_listFilters;
  m_client->m_listFilters = lobby::LobbyListRequest();
  if (!m_client->IsLoggedOn()) return k_uAPICallInvalid;
  request.call = m_client->NewCall(CSteamClient::CALL_LOBBY_LIST);
  if (!m_client->SendFrame(lobby::EncodeLobbyListRequest(request))) return k_uAPICallInvalid;
  return request.call;
}

CSteamID ISteamMatchmaking::GetLobbyByIndex(int index) {
  if (index < 0 || index >= static_cast<int>(m_client->m_lastList.size())) return CSteamID();
  return m_client->m_lastList[static_cast<size_t>(index)];
}

const char* ISteamMatchmaking::GetLobbyData(CSteamID lobbyId, const char* key) {
  CSteamClient::Lobby* l = m_client->FindLobby(lobbyId);
  if (!l || !key) return kEmpty;
  auto it = l->data.find(key);
  return it == l->data.end() ? kEmpty : it->second.c_str();
}

bool ISteamMatchmaking::SetLobbyData(CSteamID lobbyId, const char* key, const char* value) {
  if (!m_client->IsLoggedOn() || !ValidKey(key) || !ValidValue(value)) return false;
  CSteamClient::Lobby* l = m_client->FindMemberLobby(lobbyId);
  if (!l || l->owner != m_client->GetSteamID()) return false;
  // The value the lobby already holds is not written again: a waiting host refreshes its keys
  // every few seconds, and each write would go to every member.
  auto held = l->data.find(key);
  if (held == l->data.end() ? !*value : held->second == value) return true;
  if (*value) {
    // The service refuses what would pass the lobby's caps: say so here.
    size_t bytes = 0;
    for (const auto& [k, v] : l->data)
      if (k != key) bytes += k.size() + v.size();
    if (bytes + std::strlen(key) + std::strlen(value) > lobby::kMaxLobbyDataBytes) return false;
    if (!l->data.count(key) && l->data.size() >= lobby::kMaxLobbyKeys) return false;
  }
  lobby::Writer w(lobby::C_SET_LOBBY_DATA);
  w.U64(lobbyId.ConvertToUint64());
  w.Str(key);
  w.Str(value);
  return m_client->SendFrame(w.Frame());
}

bool ISteamMatchmaking::RequestLobbyData(CSteamID lobbyId) {
  if (!m_client->IsLoggedOn() || !lobbyId.IsValid()) return false;
  lobby::Writer w(lobby::C_REQUEST_LOBBY_DATA);
  w.U64(lobbyId.ConvertToUint64());
  return m_client->SendFrame(w.Frame());
}

int ISteamMatchmaking::GetNumLobbyMembers(CSteamID lobbyId) {
  CSteamClient::Lobby* l = m_client->FindMemberLobby(lobbyId);
  return l ? static_cast<int>(l->members.size()) : 0;
}

CSteamID ISteamMatchmaking::GetLobbyMemberByIndex(CSteamID lobbyId, int index) {
  CSteamClient::Lobby* l = m_client->FindMemberLobby(lobbyId);
  if (!l || index < 0 || index >= static_cast<int>(l->members.size())) return CSteamID();
  return l->members[static_cast<size_t>(index)].id;
}

int ISteamMatchmaking::GetLobbyMemberLimit(CSteamID lobbyId) {
  CSteamClient::Lobby* l = m_client->FindLobby(lobbyId);
  return l ? l->maxMembers : 0;
}

CSteamID ISteamMatchmaking::GetLobbyOwner(CSteamID lobbyId) {
  CSteamClient::Lobby* l = m_client->FindMemberLobby(lobbyId);
  return l ? l->owner : CSteamID();
}

bool ISteamMatchmaking::SetLobbyOwner(CSteamID lobbyId, CSteamID newOwner) {
  if (!m_client->IsLoggedOn()) return false;
  CSteamClient::Lobby* l = m_client->FindMemberLobby(lobbyId);
  if (!l || l->owner != m_client->GetSteamID() || newOwner == l->owner) return false;
  bool member = std::any_of(l->members.begin(), l->members.end(),
                            [&](const CSteamClient::Member& m) { return m.id == newOwner; });
  if (!member) return false;
  lobby::Writer w(lobby::C_SET_OWNER);
  w.U64(lobbyId.ConvertToUint64());
  w.U64(newOwner.ConvertToUint64());
  return m_client->SendFrame(w.Frame());
}

bool ISteamMatchmaking::SetLobbyJoinable(CSteamID lobbyId, bool joinable) {
  if (!m_client->IsLoggedOn()) return false;
  CSteamClient::Lobby* l = m_client->FindMemberLobby(lobbyId);
  if (!l || l->owner != m_client->GetSteamID()) return false;
  lobby::Writer w(lobby::C_SET_JOINABLE);
  w.U64(lobbyId.ConvertToUint64());
  w.U8(joinable ? 1 : 0);
  return m_client->SendFrame(w.Frame());
}

// ---- ISteamNetworking ----

bool ISteamNetworking::SendP2PPacket(CSteamID remote, const void* data, uint32_t size, EP2PSend sendType,
                                     int channel) {
  if (!m_client->IsLoggedOn() || !remote.IsValid() || !remote.BIndividualAccount() ||
      remote == m_client->GetSteamID())
    return false;
  if ((size > 0 && !data) || size > lobby::kMaxP2PPayload || channel < 0 || channel > lobby::kMaxP2PChannel)
    return false;
  if (!m_client->SharesLobbyWith(remote)) return false;
  lobby::Writer w(lobby::C_P2P_SEND);
  w.U64(remote.ConvertToUint64());
  w.I32(channel);
  w.U8(static_cast<uint8_t>(sendType));
  w.Blob(data, size);
  // Sending opens the session from this side: the remote user's answers are accepted.
  m_client->m_sessionRequests.erase(remote.ConvertToUint64());
  if (!m_client->SendFrame(w.Frame())) return false;
  m_client->m_openSessions.insert(remote.ConvertToUint64());
  return true;
}

bool ISteamNetworking::IsP2PPacketAvailable(uint32_t* size, int channel) {
  uint64_t sender = 0;
  CSteamClient::SenderQueue* q = m_client->NextSender(channel, &sender);
  if (!q) return false;
  if (size) *size = static_cast<uint32_t>(q->packets.front().data.size());
  return true;
}

bool ISteamNetworking::ReadP2PPacket(void* dest, uint32_t destSize, uint32_t* size, CSteamID* remote,
                                     int channel) {
  uint64_t sender = 0;
  if (!m_client->NextSender(channel, &sender)) return false;
  CSteamClient::Packet packet = m_client->TakeFrom(channel, sender);
  uint32_t n = std::min<uint32_t>(destSize, static_cast<uint32_t>(packet.data.size()));
  if (n && dest) std::memcpy(dest, packet.data.data(), n);
  if (!dest) n = 0;
  if (size) *size = n;
  if (remote) *remote = packet.from;
  return true;
}

bool ISteamNetworking::AcceptP2PSessionWithUser(CSteamID remote) {
  if (!m_client->IsLoggedOn() || !remote.IsValid() || remote == m_client->GetSteamID()) return false;
  bool wasRequested = m_client->m_sessionRequests.erase(remote.ConvertToUint64()) > 0;
  lobby::Writer w(lobby::C_P2P_ACCEPT);
  w.U64(remote.ConvertToUint64());
  if (!m_client->SendFrame(w.Frame())) return false;
  m_client->m_openSessions.insert(remote.ConvertToUint64());
  return wasRequested;
}

bool ISteamNetworking::CloseP2PSessionWithUser(CSteamID remote) {
  if (!m_client->IsLoggedOn() || !remote.IsValid()) return false;
  const uint64_t user = remote.ConvertToUint64();
  m_client->m_sessionRequests.erase(user);
  m_client->m_openSessions.erase(user);
  m_client->DropIncoming([user](int, uint64_t sender) { return sender == user; });
  lobby::Writer w(lobby::C_P2P_CLOSE);
  w.U64(user);
  return m_client->SendFrame(w.Frame());
}

void ISteamNetworking::SetP2PReadChannels(const int* channels, int count) {
  m_client->m_readChannels.clear();
  for (int i = 0; channels && i < count; ++i) m_client->m_readChannels.insert(channels[i]);
  const std::set<int>& read = m_client->m_readChannels;
  if (read.empty()) return;
  m_client->DropIncoming([&read](int channel, uint64_t) { return !read.count(channel); });
}

void ISteamNetworking::SetP2PChannelPeer(CSteamID peer, const int* channels, int count) {
  m_client->m_channelPeer = peer.IsValid() ? peer : CSteamID();
  m_client->m_peerChannels.clear();
  if (!peer.IsValid()) return;
  for (int i = 0; channels && i < count; ++i) m_client->m_peerChannels.insert(channels[i]);
  const std::set<int>& only = m_client->m_peerChannels;
  const uint64_t kept = peer.ConvertToUint64();
  m_client->DropIncoming(
      [&only, kept](int channel, uint64_t sender) { return only.count(channel) && sender != kept; });
}

// ---- ISteamUserStats ----

bool ISteamUserStats::RequestCurrentStats() {
  if (!m_client->IsLoggedOn()) return false;
  lobby::Writer w(lobby::C_REQUEST_STATS);
  return m_client->SendFrame(w.Frame());
}

bool ISteamUserStats::GetStat(const char* name, int32_t* value) {
  if (!m_client->m_statsReceived || !name) return false;
  auto it = m_client->m_stats.find(name);
  if (it == m_client->m_stats.end() || it->second.type != lobby::STAT_TYPE_INT) return false;
  if (value) *value = it->second.ivalue;
  return true;
}

bool ISteamUserStats::GetStat(const char* name, float* value) {
  if (!m_client->m_statsReceived || !name) return false;
  auto it = m_client->m_stats.find(name);
  if (it == m_client->m_stats.end() || it->second.type == lobby::STAT_TYPE_INT) return false;
  if (value) *value = it->second.fvalue;
  return true;
}

bool ISteamUserStats::SetStat(const char* name, int32_t value) {
  if (!m_client->m_statsReceived || !name) return false;
  auto it = m_client->m_stats.find(name);
  if (it == m_client->m_stats.end() || it->second.type != lobby::STAT_TYPE_INT) return false;
  it->second.ivalue = value;
  return true;
}

bool ISteamUserStats::SetStat(const char* name, float value) {
  if (!m_client->m_statsReceived || !name) return false;
  auto it = m_client->m_stats.find(name);
  if (it == m_client->m_stats.end() || it->second.type != lobby::STAT_TYPE_FLOAT) return false;
  it->second.fvalue = value;
  return true;
}

bool ISteamUserStats::UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) {
  if (!m_client->m_statsReceived || !name || !(sessionLength > 0.0)) return false;
  auto it = m_client->m_stats.find(name);
  if (it == m_client->m_stats.end() || it->second.type != lobby::STAT_TYPE_AVGRATE) return false;
  it->second.fvalue = static_cast<float>(countThisSession / sessionLength);
  return true;
}

bool ISteamUserStats::GetAchievement(const char* name, bool* achieved) {
  if (!m_client->m_statsReceived || !name) return false;
  auto it = m_client->m_achievements.find(name);
  if (it == m_client->m_achievements.end()) return false;
  if (achieved) *achieved = it->second.achieved;
  return true;
}

bool ISteamUserStats::SetAchievement(const char* name) {
  if (!m_client->m_statsReceived || !name) return false;
  auto it = m_client->m_achievements.find(name);
  if (it == m_client->m_achievements.end()) return false;
  it->second.achieved = true;
  return true;
}

const char* ISteamUserStats::GetAchievementDisplayAttribute(const char* name, const char* key) {
  if (!name || !key) return kEmpty;
  auto it = m_client->m_achievements.find(name);
  if (it == m_client->m_achievements.end()) return kEmpty;
  if (std::strcmp(key, "name") == 0) return it->second.displayName.c_str();
  if (std::strcmp(key, "desc") == 0) return it->second.description.c_str();
  if (std::strcmp(key, "hidden") == 0) return it->second.hidden.c_str();
  return kEmpty;
}

bool ISteamUserStats::StoreStats() {
  if (!m_client->IsLoggedOn() || !m_client->m_statsReceived) return false;
  lobby::Writer w(lobby::C_STORE_STATS);
  std::vector<lobby::StatValue> stats;
  for (const auto& [name, s] : m_client->m_stats)
    stats.push_back(lobby::StatValue{name, s.type, s.ivalue, s.fvalue});
  lobby::WriteStats(w, stats);
  std::vector<std::string> achieved;
  for (const auto& [name, a] : m_client->m_achievements)
    if (a.achieved) achieved.push_back(name);
  w.U32(static_cast<uint32_t>(achieved.size()));
  for (const std::string& name : achieved) w.Str(name);
  return m_client->SendFrame(w.Frame());
}

bool ISteamUserStats::IndicateAchievementProgress(const char* name, uint32_t current, uint32_t max) {
  if (!m_client->m_statsReceived || !name || current >= max) return false;
  auto it = m_client->m_achievements.find(name);
  if (it == m_client->m_achievements.end() || it->second.achieved) return false;
  // There is no overlay to show the notice in: the progress goes to the log and to whoever
  // listens for UserAchievementStored_t.
  OsLog("steam: achievement %s progress %u/%u", lobby::LogSafe(name).c_str(), current, max);
  UserAchievementStored_t rec{};
  rec.m_nGameID = k_VellamorAppId;
  size_t n = std::min(sizeof rec.m_rgchAchievementName - 1, std::strlen(name));
  std::memcpy(rec.m_rgchAchievementName, name, n);
  rec.m_nCurProgress = current;
  rec.m_nMaxProgress = max;
  m_client->Post(rec);
  return true;
}

SteamAPICall_t ISteamUserStats::RequestGlobalStats(int historyDays) {
  if (!m_client->IsLoggedOn()) return k_uAPICallInvalid;
  SteamAPICall_t call = m_client->NewCall(CSteamClient::CALL_GLOBAL_STATS);
  lobby::Writer w(lobby::C_REQUEST_GLOBAL_STATS);
  w.U64(call);
  w.I32(std::clamp(historyDays, 0, 60));
  if (!m_client->SendFrame(w.Frame())) return k_uAPICallInvalid;
  return call;
}

bool ISteamUserStats::GetGlobalStat(const char* name, int64_t* value) {
  if (!m_client->m_globalStatsReceived || !name) return false;
  auto it = m_client->m_globalStats.find(name);
  if (it == m_client->m_globalStats.end()) return false;
  if (value) *value = it->second;
  return true;
}

SteamAPICall_t ISteamUserStats::FindLeaderboard(const char* name) {
  if (!m_client->IsLoggedOn() || !name || !*name || std::strlen(name) > lobby::kMaxStatNameBytes)
    return k_uAPICallInvalid;
  SteamAPICall_t call = m_client->NewCall(CSteamClient::CALL_LEADERBOARD);
  lobby::Writer w(lobby::C_FIND_LEADERBOARD);
  w.U64(call);
  w.Str(name);
  if (!m_client->SendFrame(w.Frame())) return k_uAPICallInvalid;
  return call;
}

const char* ISteamUserStats::GetLeaderboardName(SteamLeaderboard_t leaderboard) {
  auto it = m_client->m_leaderboards.find(leaderboard);
  return it == m_client->m_leaderboards.end() ? kEmpty : it->second.first.c_str();
}

// ---- ISteamUtils ----

AppId_t ISteamUtils::GetAppID() {
  return k_VellamorAppId;
}
