// The online battle's supervision: Steam check, quit handshake, the other player's quit and
// departure, and the quit notice.
#include "battle/online_supervision.h"

#include <string>

#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_results.h"
#include "online/services/steam_manager.h"
#include "online/services/steam_network.h"
#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "shell/input_actions.h"

CBattleSupervisionLink g_BattleSupervisionLink = {nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

const wchar_t* const kQuitNoticeTexts[3] = {L"Exiting game.", L"Exiting game..", L"Exiting game..."};

// The battle's own record of the last check while the online layer lends none.
int64_t g_OwnLastSteamCheck = 0;

int64_t Now() {
  return ReadBattleClock();
}

// Returns a reference, so the caller's write lands in the shared time when one is lent and in the
// battle's own otherwise.
int64_t& LastSteamCheck() {
  return g_BattleSupervisionLink.lastSteamCheck ? *g_BattleSupervisionLink.lastSteamCheck
                                                : g_OwnLastSteamCheck;
}

bool ReadQuitMessage(uint8_t (&message)[QUIT_MESSAGE_SIZE]) {
  return g_BattleSupervisionLink.readQuit && g_BattleSupervisionLink.readQuit(message, QUIT_MESSAGE_SIZE);
}

void SendQuitMessage(const uint8_t (&message)[QUIT_MESSAGE_SIZE]) {
  if (g_BattleSupervisionLink.sendQuit) g_BattleSupervisionLink.sendQuit(message, QUIT_MESSAGE_SIZE);
}

int LocalSide() {
  return g_Battle.sides[1].kind == SIDE_KIND_LOCAL ? 1 : 0;
}

}  // namespace

void WatchBattleStart() {
  CBattle& b = g_Battle;
  // The counted flag also marks the start as settled: once it is set, the start status is not
  // asked for again.
  if (b.onlineGameCounted || b.finished) return;
  const int status =
      g_BattleSupervisionLink.startStatus ? g_BattleSupervisionLink.startStatus() : BATTLE_START_JOINED;
  if (status == BATTLE_START_JOINED) {
    CountOnlineGame();
  } else if (status == BATTLE_START_CALLED_OFF) {
    // Nobody plays this battle against this machine: it has nothing to quit or to wait for.
    b.quitPending = 0;
    b.exitDialogOpen = 0;
    b.exitReason = 3;
    b.finished = 1;
  }
}

void CountOnlineGame() {
  if (g_Battle.mode != BATTLE_MODE_ONLINE || g_Battle.onlineGameCounted) return;
  g_Battle.onlineGameCounted = 1;
  ReportBattleStat(STAT_INDEX_ONLINE_GAMES, 1);
}

void CheckSteamDuringBattle() {
  const int64_t now = Now();
  int64_t& last = LastSteamCheck();
  if (now - last <= STEAM_CHECK_INTERVAL_MS) return;
  // Stored before the check runs, so the next one is again more than 2000 ms away whatever the
  // result.
  last = now;
  std::wstring message;
  if (CheckSteamStatus(message)) return;
  g_Battle.exitReason = 2;
  g_Battle.exitMessage = message;
  g_Battle.finished = 1;
  PlaySoundEffect(kSoundMixFailure);
}

void AnswerQuitRequest() {
  CBattle& b = g_Battle;
  // After the first request is answered, the flag ends the polling, so one quit gets one echo.
  if (b.opponentForfeited || b.quitPending) return;
  const int64_t now = Now();
  if (now - b.lastQuitPollMs <= QUIT_POLL_INTERVAL_MS) return;
  uint8_t message[QUIT_MESSAGE_SIZE] = {};
  if (ReadQuitMessage(message)) {
    // The bytes go back as received; the asking machine takes this echo as its confirmation in
    // PollQuitConfirmation.
    SendQuitMessage(message);
    b.opponentForfeited = 1;
  }
  b.lastQuitPollMs = now;
}

void StartQuit() {
  CBattle& b = g_Battle;
  b.quitPending = 1;
  // PollQuitConfirmation measures its 5000 ms timeout from this time, so it has to be set anew for
  // each quit.
  b.quitStartMs = Now();
  b.quitNoticeFrames = 0;
  b.quitDotsRising = 1;
  b.quitDots = 0;
  b.exitDialogOpen = 0;
  const uint8_t quit[QUIT_MESSAGE_SIZE] = {0, 0, 0, 0};
  SendQuitMessage(quit);
}

void PollQuitConfirmation() {
  CBattle& b = g_Battle;
  // Both the held and the freshly pressed state of these actions are overwritten on each call, so
  // a key still down cannot act on the battle behind the notice.
  for (CActionStates& a : b.actions) {
    for (int32_t CActionStates::*action :
         {&CActionStates::right, &CActionStates::left, &CActionStates::up, &CActionStates::down,
          &CActionStates::decide, &CActionStates::cancel, &CActionStates::pause})
      a.*action = AS_UP;
  }
  uint8_t echo[QUIT_MESSAGE_SIZE] = {};
  // The message is read first and its content is not looked at. If both players quit at once, each
  // side's request therefore serves as the other's confirmation. Without a message, the wait ends
  // at exactly 5000 ms.
  const bool confirmed = ReadQuitMessage(echo) || Now() - b.quitStartMs >= QUIT_TIMEOUT_MS;
  if (confirmed) {
    b.exitReason = 1;
    b.finished = 1;
  }
  ++b.quitNoticeFrames;
}

void OnLobbyMembersChanged(int memberCount) {
  if (!g_BattleSupervisionLink.removeDepartedPlayers) return;
  const int removed = g_BattleSupervisionLink.removeDepartedPlayers(memberCount);
  // A count change that took nobody out, such as someone joining, leaves the battle alone.
  if (removed <= 0) return;
  PlaySoundEffect(kSoundPelnofuCardEject);
  CBattle& b = g_Battle;
  // A battle already at its online result keeps its winner; the departed player has still been
  // taken out of the session above.
  if (b.flow.state == BATTLE_STATE_ONLINE_RESULT) return;
  b.winner = LocalSide();
  b.flow.state = BATTLE_STATE_ONLINE_RESULT;
  b.flow.entered = 1;
  b.opponentLeft = 1;
}

void WatchLobbyMembers(bool on) {
  // Passing nullptr takes the handler off again, so later lobby changes no longer write to the
  // battle's state.
  if (g_Network) g_Network->GetLobby()->SetMemberCountHandler(on ? OnLobbyMembersChanged : nullptr);
}

// The count swings between the ends instead of wrapping: from 0 the steps give 1, 2, 1, 0. At one
// step per 40 frames, a full swing takes 160 frames.
void StepQuitNoticeDots() {
  CBattle& b = g_Battle;
  if (b.quitNoticeFrames % 40 != 0) return;
  if (b.quitDotsRising) {
    ++b.quitDots;
    if (b.quitDots >= 2) b.quitDotsRising = 0;
  } else {
    --b.quitDots;
    if (b.quitDots <= 0) b.quitDotsRising = 1;
  }
}

const wchar_t* QuitNoticeWidestText() {
  return kQuitNoticeTexts[2];
}

const wchar_t* QuitNoticeText() {
  const int dots = g_Battle.quitDots;
  // The clamp keeps the index inside the three texts whatever the count holds.
  return kQuitNoticeTexts[dots < 0 ? 0 : dots > 2 ? 2 : dots];
}
