// Joining a lobby picked from the lobby list, on both machines: the joining machine enters the
// lobby, sends the host its join request, waits for the reply and shows the join error dialog
// with Retry where retrying can help; the host answers the requests from its lobby room. The
// join works on its part of the scene's record (g_JoinScreen, multiplayer_state.h).
#pragma once

#include <cstdint>
#include <string>

#include "online/lobby_messages.h"
#include "online/multiplayer_state.h"
#include "platform/wire/steam_id.h"

constexpr int JOIN_TIMEOUT_UPDATES = 1000;
// What the player is told when the other machine's answer did not come in time.
extern const wchar_t* const PEER_TIMEOUT_TEXT;
constexpr int JOIN_REQUEST_INTERVAL = 100;  // host updates between two looks at the requests

// A client takes the lobby's rules and texts from its host: the session holds them and the edit
// texts and the password mask show them.
void TakeLobbySettings(int gameType, int cardRarity, const std::wstring& name, const std::wstring& password);

// The on-screen text entry the password retry opens: the edited text, its glyph codes, the
// glyph limit, the room in characters and the title. The scene connects the text entry here;
// without one the retry only changes the sub-state.
typedef void (*JoinPasswordEntryOpener)(std::wstring* text, int32_t* codes, int maxGlyphs, int room,
                                        const wchar_t* title);
void SetJoinPasswordEntryOpener(JoinPasswordEntryOpener opener);

// The text and the dialog's choices of a refused join.
struct CJoinRefusal {
  const wchar_t* text;
  bool retryOffered;
  bool retryAsksPassword;
};
CJoinRefusal JoinRefusalOf(int result);
// The text of a failed lobby entry by its response code; of a failed peer connection by its code.
const wchar_t* LobbyEnterErrorText(int response);
const wchar_t* JoinConnectFailText(int code);

// One step of the joining machine in sub-states 503, 504 and 505.
void UpdateLobbyJoin();
// Steam's report of a failed peer connection; acts while the reply is awaited.
void OnJoinConnectFail(CSteamID remote, uint8_t code);

// The host: answers the join requests waiting on the join channel, each sender's latest once.
void HandleJoinRequests();
// The host's lobby room calls this every update: the requests are answered every 100 of these
// calls, on a counter of their own, so nothing the host does in the room delays a joiner.
void PollJoinRequests();
void ResetJoinRequestCounter();

// Draws the join screens over the lobby list: the waiting texts of 503 and 504 and the dialog of
// 505.
void DrawLobbyJoin();
