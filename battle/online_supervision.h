// The watch over an online battle from the battle scene: the Steam check every 2000 ms, the
// quit handshake with the other machine, the answer to the other player's quit, and the end of
// the battle when the other player leaves the lobby. The lobby session lives in the online
// layer above the battle, which lends the battle what it needs of it through a small link.
#pragma once

#include <cstdint>

enum BattleStartStatus { BATTLE_START_OPEN = 0, BATTLE_START_CALLED_OFF = 1, BATTLE_START_JOINED = 2 };

// What the online layer lends the battle for the supervision. Null entries do nothing.
struct CBattleSupervisionLink {
  // Sends the 4-byte quit message (or its echo) reliably to the other machine.
  void (*sendQuit)(const uint8_t* message, int size);
  // Takes the waiting message of the quit channel, at most capacity bytes of it (the buffer is
  // zeroed first); true only when one was read and it came from the session's other player, a
  // message from anybody else being read and dropped.
  bool (*readQuit)(uint8_t* message, int capacity);
  // Takes every slot player who is no longer in the lobby out of the session (chat peer, chat
  // line, slot, lobby data); how many were taken out.
  int (*removeDepartedPlayers)(int memberCount);
  // The time of the last Steam check, shared with the lobby room; null: the battle keeps its own.
  int64_t* lastSteamCheck;
  // How this battle's start stands with the other machine (BattleStartStatus). A machine that
  // gives the start up after its go signal, before it saw this machine's answer, never comes into
  // the battle and tells so with its cancel of the start: called off once that cancel is read;
  // joined once the other machine's battle has shown itself (no cancel can follow then); open
  // before either. Null: joined.
  int (*startStatus)();
};
extern CBattleSupervisionLink g_BattleSupervisionLink;

constexpr int QUIT_MESSAGE_SIZE = 4;
constexpr int STEAM_CHECK_INTERVAL_MS = 2000;
constexpr int QUIT_POLL_INTERVAL_MS = 200;
constexpr int QUIT_TIMEOUT_MS = 5000;

// From the beginning of an online battle, every update while the start is open: once the other
// machine is in the battle too, the online game counts as played (once); when it called the start
// off, the battle ends unplayed with exit reason 3 and counts nothing, and the scene goes back to
// the lobby room.
void WatchBattleStart();
// The online game counted as played, unless it already is: at the other machine's arrival, or at
// the battle's end for any end but a start called off.
void CountOnlineGame();
// Every 2000 ms of an online battle without a pending quit: whether Steam can still be used; when
// it cannot, the battle ends with exit reason 2 and the check's text.
void CheckSteamDuringBattle();
// Every update while the battle is not finished: the other player's quit is answered with its
// echo and remembered. Skipped while the own quit is pending, so the echo meant for this
// machine is never taken for a request.
void AnswerQuitRequest();
// The exit dialog's Yes in an online battle: the quit message goes out and the notice shows.
void StartQuit();
// Every update while the quit is pending: no input reaches the battle; the echo, or 5000 ms
// without one, ends the battle with exit reason 1.
void PollQuitConfirmation();
// The lobby's member-count handler during an online battle: a player who left is taken out of
// the session and the battle becomes a win for the local player, shown by the online result.
void OnLobbyMembersChanged(int memberCount);
// Installs (true) or removes (false) OnLobbyMembersChanged as the network lobby's handler.
void WatchLobbyMembers(bool on);

// The quit notice's dots, moved one step whenever the notice frame count is a multiple of 40
// when it is drawn; the notice's text for the current dot count, and the widest of its texts,
// which sets where the text starts.
void StepQuitNoticeDots();
const wchar_t* QuitNoticeText();
const wchar_t* QuitNoticeWidestText();
