/*
 * Listens to Steam's lobby callbacks and passes membership changes of one lobby to a handler.
 * SetLobbyId chooses that lobby; updates for others are dropped.
 */
#include "online/services/steam_lobby.h"

#include "platform/os/os.h"

CSteamLobby::CSteamLobby()
    : m_personaCallback(this, &CSteamLobby::OnPersonaStateChange),
      m_dataCallback(this, &CSteamLobby::OnLobbyDataUpdate),
      m_chatUpdateCallback(this, &CSteamLobby::OnLobbyChatUpdate),
      m_chatMsgCallback(this, &CSteamLobby::OnLobbyChatMsg) {}

CSteamLobby::~CSteamLobby() = default;  // the callbacks unregister themselves

bool CSteamLobby::SetLobbyData(CSteamID lobby, const std::string& key, const std::string& value) {
  if (!SteamAPI_IsSteamRunning() || !SteamMatchmaking()) return false;
  return SteamMatchmaking()->SetLobbyData(lobby, key.c_str(), value.c_str());
}

void CSteamLobby::SetMemberCountHandler(LobbyMemberCountHandler handler) {
  m_handler = handler;
}

// Stores the id only; the member count keeps its former value until the next member change in this
// lobby.
void CSteamLobby::SetLobbyId(const CSteamID& lobby) {
  m_lobby = lobby;
}

void CSteamLobby::OnPersonaStateChange(PersonaStateChange_t*) {}

// The lobby's data is read where it is used; nothing is kept of it here.
void CSteamLobby::OnLobbyDataUpdate(LobbyDataUpdate_t*) {}

void CSteamLobby::OnLobbyChatUpdate(LobbyChatUpdate_t* update) {
  if (update->m_ulSteamIDLobby != m_lobby.ConvertToUint64()) return;
  // The count is asked of Steam each time rather than stepped up or down, so a missed event cannot
  // leave it wrong for good. Without matchmaking it becomes 0, and the handler is told so.
  m_memberCount = SteamMatchmaking() ? SteamMatchmaking()->GetNumLobbyMembers(m_lobby) : 0;
  DebugLog("Lobby member change 0x%x, %d members.", update->m_rgfChatMemberStateChange, m_memberCount);
  if (m_handler) m_handler(m_memberCount);
}

void CSteamLobby::OnLobbyChatMsg(LobbyChatMsg_t*) {}
