/*
 * Carries the game's lobby requests and peer-to-peer messages to Steam and turns the answers into
 * state that can be polled. CreateLobby and JoinLobby only start a call; the outcome comes later
 * through OnLobbyCreated or OnLobbyEnter, which set m_lobbyId and the matching state. That id then
 * decides which session requests OnP2PSessionRequest accepts, so peers get in only after the
 * answer has been handled. Channel rules are kept in members here and sent to Steam whenever they
 * change and before each creation or entry.
 */
#include "online/services/steam_network.h"

#include <cstring>

#include "platform/os/os.h"

CQMRSteamNetwork* g_Network = nullptr;

namespace {

constexpr int LOBBY_MEMBERS = 8;
constexpr size_t LOBBY_NAME_BYTES = 255;

// Cut to at most max bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string text, size_t max) {
  if (text.size() <= max) return text;
  // text[n] is the first byte to be cut. While it is a continuation byte the cut moves back to the
  // start of that character, which is then dropped whole: the 5 bytes 61 62 63 C3 A9 with max 4 go
  // from n = 4 to n = 3 and leave "abc".
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  return text;
}

}  // namespace

const wchar_t* LobbyCreateErrorText(EResult result) {
  switch (result) {
    case k_EResultFail:
      return L"The lobby service had an internal error.";
    case k_EResultNoConnection:
      return L"No connection to the lobby service.";
    case k_EResultAccessDenied:
      return L"No rights to create lobby.";
    case k_EResultTimeout:
      return L"No response from the lobby service.";
    case k_EResultLimitExceeded:
      return L"Too many created lobbies.";
    default:
      return L"Unknown lobby service error.";
  }
}

// The callbacks register with this object as their target. Being declared last in the class, they
// start after the members they use exist and stop before those are destroyed.
CQMRSteamNetwork::CQMRSteamNetwork()
    : m_lobby(std::make_unique<CSteamLobby>()),
      m_browser(std::make_unique<CSteamLobbyBrowser>()),
      m_sessionRequestCallback(this, &CQMRSteamNetwork::OnP2PSessionRequest),
      m_connectFailCallback(this, &CQMRSteamNetwork::OnP2PSessionConnectFail),
      m_friendChatCallback(this, &CQMRSteamNetwork::OnFriendChatMessage) {}

CQMRSteamNetwork::~CQMRSteamNetwork() = default;  // callbacks and pending calls unregister themselves

void CQMRSteamNetwork::CreateLobby() {
  m_errorText.clear();
  // A mark left by an earlier give-up would make OnLobbyCreated leave the new lobby as well.
  m_createAbandoned = false;
  if (!SteamMatchmaking()) {
    DebugLog("CreateLobby: no matchmaking interface.");
    return;
  }
  ApplyChannelRules();
  m_createCall.Set(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, LOBBY_MEMBERS), this,
                   &CQMRSteamNetwork::OnLobbyCreated);
}

void CQMRSteamNetwork::JoinLobby(CSteamID lobby) {
  m_joinState = LOBBY_JOIN_PENDING;
  m_joinAbandoned = false;
  if (!SteamMatchmaking()) {
    DebugLog("JoinLobby: no matchmaking interface.");
    return;
  }
  ApplyChannelRules();
  m_joinCall.Set(SteamMatchmaking()->JoinLobby(lobby), this, &CQMRSteamNetwork::OnLobbyEnter);
}

void CQMRSteamNetwork::LeaveLobby() {
  // Has to come before the reset, which clears the id needed here. The reset runs even without
  // Steam, so the game forgets the lobby either way.
  if (SteamAPI_IsSteamRunning() && SteamMatchmaking()) SteamMatchmaking()->LeaveLobby(m_lobbyId);
  ResetLobbyState();
}

// m_joinError and m_errorText are kept, so the reason for a failure can still be read after the
// states are back to idle.
void CQMRSteamNetwork::ResetLobbyState() {
  m_createState = LOBBY_CREATE_IDLE;
  m_joinState = LOBBY_JOIN_IDLE;
  m_lobbyId = CSteamID();
}

void CQMRSteamNetwork::AbandonLobbyRequest() {
  // The call is marked, not cancelled: only its answer carries the id of the lobby that must be
  // left. With no call pending there is nothing to mark.
  if (m_createCall.IsActive()) m_createAbandoned = true;
  if (m_joinCall.IsActive()) m_joinAbandoned = true;
}

bool CQMRSteamNetwork::SetLobbyJoinable(CSteamID lobby, bool joinable) {
  if (!SteamAPI_IsSteamRunning() || !SteamMatchmaking() || !SteamUser()) return false;
  if (!lobby.IsValid()) return false;
  // Asked from Steam each time, because ownership passes to another member when the owner leaves.
  if (SteamMatchmaking()->GetLobbyOwner(lobby) != SteamUser()->GetSteamID()) return false;
  return SteamMatchmaking()->SetLobbyJoinable(lobby, joinable);
}

bool CQMRSteamNetwork::SendPacket(CSteamID to, const void* data, uint32_t size, int sendType, int channel) {
  if (!SteamAPI_IsSteamRunning() || !SteamNetworking()) return false;
  // True means that Steam took the message for sending, not that it arrived.
  return SteamNetworking()->SendP2PPacket(to, data, size, static_cast<EP2PSend>(sendType), channel);
}

bool CQMRSteamNetwork::IsPacketAvailable(uint32_t& size, int channel) {
  if (!SteamAPI_IsSteamRunning() || !SteamNetworking()) return false;
  return SteamNetworking()->IsP2PPacketAvailable(&size, channel);
}

bool CQMRSteamNetwork::ReadPacket(void* buffer, uint32_t bufferSize, uint32_t& size, CSteamID& sender,
                                  int channel) {
  sender = CSteamID();
  size = 0;
  // After a failed read the first bytes are zero instead of those of an earlier message. A shorter
  // buffer is cleared only for its own length, so bufferSize 2 clears 2 bytes.
  if (buffer) std::memset(buffer, 0, bufferSize < 4 ? bufferSize : 4);
  if (!buffer || !SteamAPI_IsSteamRunning() || !SteamNetworking()) return false;
  return SteamNetworking()->ReadP2PPacket(buffer, bufferSize, &size, &sender, channel);
}

bool CQMRSteamNetwork::ClosePeerSession(CSteamID peer) {
  if (!SteamAPI_IsSteamRunning() || !SteamNetworking() || !SteamFriends() || !peer.IsValid()) return false;
  return SteamNetworking()->CloseP2PSessionWithUser(peer);
}

void CQMRSteamNetwork::SetReadChannels(std::vector<int> channels) {
  m_readChannels = std::move(channels);
  ApplyChannelRules();
}

void CQMRSteamNetwork::SetMatchOpponent(CSteamID opponent, std::vector<int> channels) {
  if (!opponent.IsValid()) channels.clear();
  // Repeated calls with the same values send nothing. The comparison minds order: channels 1, 2
  // after 2, 1 count as a change, which stores and sends them anew.
  if (opponent == m_opponent && channels == m_opponentChannels) return;
  m_opponent = opponent.IsValid() ? opponent : CSteamID();
  m_opponentChannels = std::move(channels);
  ApplyChannelRules();
}

void CQMRSteamNetwork::ApplyChannelRules() {
  // Without Steam the rules simply stay in the members until the next call of this method.
  if (!SteamNetworking()) return;
  SteamNetworking()->SetP2PReadChannels(m_readChannels.data(), static_cast<int>(m_readChannels.size()));
  SteamNetworking()->SetP2PChannelPeer(m_opponent, m_opponentChannels.data(),
                                       static_cast<int>(m_opponentChannels.size()));
}

void CQMRSteamNetwork::OnLobbyCreated(LobbyCreated_t* result, bool) {
  const CSteamID lobby(result->m_ulSteamIDLobby);
  // Tested before the result, so a late answer changes neither the create state nor m_lobbyId. The
  // mark is used up by this one answer.
  if (m_createAbandoned) {
    // Nobody waits for this lobby any more: leaving it keeps it from being listed empty.
    m_createAbandoned = false;
    if (result->m_eResult == k_EResultOK && SteamMatchmaking()) SteamMatchmaking()->LeaveLobby(lobby);
    DebugLog("Lobby creation answered after it was given up (result %d).", result->m_eResult);
    return;
  }
  if (result->m_eResult == k_EResultOK) {
    m_lobbyId = lobby;
    m_lobby->SetLobbyId(lobby);
    if (SteamMatchmaking() && SteamFriends()) {
      const std::string name =
          CutUtf8(std::string(SteamFriends()->GetPersonaName()) + "'s lobby", LOBBY_NAME_BYTES);
      SteamMatchmaking()->SetLobbyData(lobby, "name", name.c_str());
    }
    m_createState = LOBBY_CREATE_DONE;
    return;
  }
  m_createState = LOBBY_CREATE_FAILED;
  m_errorText = LobbyCreateErrorText(result->m_eResult);
  DebugLog("Lobby creation failed: result %d.", result->m_eResult);
}

void CQMRSteamNetwork::OnLobbyEnter(LobbyEnter_t* result, bool) {
  const CSteamID lobby(result->m_ulSteamIDLobby);
  if (m_joinAbandoned) {
    m_joinAbandoned = false;
    if (result->m_EChatRoomEnterResponse == k_EChatRoomEnterResponseSuccess && SteamMatchmaking())
      SteamMatchmaking()->LeaveLobby(lobby);
    DebugLog("Lobby entry answered after it was given up (response %u).", result->m_EChatRoomEnterResponse);
    return;
  }
  if (result->m_EChatRoomEnterResponse == k_EChatRoomEnterResponseSuccess) {
    m_lobbyId = lobby;
    m_lobby->SetLobbyId(lobby);
    m_joinState = LOBBY_JOIN_ENTERED;
    return;
  }
  // Steam's response number is kept as it came, for GetJoinError, and is set before the state that
  // announces the failure.
  m_joinError = static_cast<int>(result->m_EChatRoomEnterResponse);
  m_joinState = LOBBY_JOIN_FAILED;
  DebugLog("Lobby entry failed: response %d.", m_joinError);
}

void CQMRSteamNetwork::OnP2PSessionRequest(P2PSessionRequest_t* request) {
  if (!SteamAPI_IsSteamRunning() || !SteamMatchmaking() || !SteamUser() || !SteamNetworking()) return;
  const CSteamID self = SteamUser()->GetSteamID();
  // The member list is read anew for each request, so someone who has left the lobby is no longer
  // accepted. The local user is skipped, and a request that matches nobody is only logged.
  const int n = SteamMatchmaking()->GetNumLobbyMembers(m_lobbyId);
  bool accepted = false;
  for (int i = 0; i < n; ++i) {
    const CSteamID member = SteamMatchmaking()->GetLobbyMemberByIndex(m_lobbyId, i);
    if (member != self && member == request->m_steamIDRemote) {
      SteamNetworking()->AcceptP2PSessionWithUser(request->m_steamIDRemote);
      accepted = true;
    }
  }
  if (!accepted) DebugLog("Session request from %u not accepted.", request->m_steamIDRemote.GetAccountID());
}

void CQMRSteamNetwork::OnP2PSessionConnectFail(P2PSessionConnectFail_t* failure) {
  DebugLog("Session with %u failed: error %u.", failure->m_steamIDRemote.GetAccountID(),
           failure->m_eP2PSessionError);
  // The handler is optional. The lobby states stay as they are, so any reaction to a lost peer is
  // up to the handler.
  if (m_connectFailHandler) m_connectFailHandler(failure->m_steamIDRemote, failure->m_eP2PSessionError);
}

// The game subscribes to no friend's chat, so none arrives.
void CQMRSteamNetwork::OnFriendChatMessage(GameConnectedFriendChatMsg_t*) {}
