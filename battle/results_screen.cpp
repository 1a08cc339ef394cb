// The result screens: what the player is told after a battle, with the music and the sounds.
// The numbers come from battle_results.cpp.
#include "battle/results_screen.h"

#include <string>

#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_results.h"
#include "battle/message_window.h"
#include "data/character_table.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "online/services/steam_manager.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/game_sounds.h"
#include "shell/input_actions.h"

namespace {

// Values of the result's step field. Offline results pass through the first three only;
// STEP_PLAYER_LEVEL and STEP_SAVE_FAILED are entered by the online path alone, whose last stage is
// the save.
constexpr int STEP_START = 0;
constexpr int STEP_REWARDS = 10;
constexpr int STEP_LEVEL_UPS = 20;
constexpr int STEP_PLAYER_LEVEL = 30;
constexpr int STEP_SAVE_FAILED = 40;

CBattleResult& Result() {
  return g_Battle.flow.result;
}

// True once the step has been up longer than RESULT_STEP_ADVANCE_UPDATES or the local side has
// just pressed decide, so a result moves on even with no input.
bool Advances() {
  const CBattleResult& r = Result();
  return r.stepFrames > RESULT_STEP_ADVANCE_UPDATES || g_Battle.actions[r.localSide].decide == AS_PRESSED;
}

// The frame count restarts with the step because both the automatic advance and the level-up sound
// are timed from it.
void GoToStep(int step) {
  Result().step = step;
  Result().stepFrames = 0;
}

// Everything a result starts from, before the outcome decides the rest.
void StartResult() {
  // Must run before the outcome is set and rewards are granted, since it clears what they fill in.
  // Side 0 is taken as the player's whenever it is local, even if side 1 is local too. The zeroed
  // level arrays matter when no experience is granted: equal levels before and after make
  // ShowLevelUps find nothing.
  CBattleResult& r = Result();
  r.step = STEP_START;
  r.stepFrames = 0;
  r.localSide = g_Battle.sides[0].kind == SIDE_KIND_LOCAL ? 0 : 1;
  r.exp = 0;
  r.stars = 0;
  r.levelUpIndex = 0;
  for (int i = 0; i < BATTLE_PARTY_MAX; ++i) r.levelsBefore[i] = r.levelsAfter[i] = 0;
  ReportBattleStat(STAT_INDEX_GAMES, 1);
}

// Experience and stars of the outcome already set; local battles grant nothing.
void GrantRewards() {
  CBattleResult& r = Result();
  r.exp = ComputeExperienceReward(r.localSide);
  r.stars = ComputeStarReward(r.localSide);
  if (g_Battle.mode == BATTLE_MODE_LOCAL) return;
  GrantPartyExperience(r.localSide, r.levelsBefore, r.levelsAfter, r.exp);
  r.levelUpIndex = 0;
  AddStars(r.stars);
}

void PushRewardLines() {
  CloseBattleMessageWindow();
  PushBattleMessage(IntToWString(Result().exp) + L" experience points acquired.");
  PushBattleMessage(IntToWString(Result().stars) + L" stars obtained.");
}

// Both levels must be positive, because SteamStat gives -1 when there is no Steam manager and that
// must not pass for a level.
bool PlayerLevelRose() {
  const int before = g_Battle.onlineLevelBefore, after = g_Battle.onlineLevelAfter;
  return before > 0 && after > 0 && after > before;
}

void PushPlayerLevelLine() {
  CloseBattleMessageWindow();
  PushBattleMessage(L"Player level " + IntToWString(g_Battle.onlineLevelBefore) + L" -> " +
                    IntToWString(g_Battle.onlineLevelAfter) + L"!");
}

std::wstring OpponentName() {
  return std::wstring(g_OpponentName);
}

int SteamStat(int index) {
  return g_SteamManager != nullptr ? g_SteamManager->GetStat(index) : -1;
}

int RequiredExp(int level) {
  return g_SteamManager != nullptr ? g_SteamManager->GetRequiredExp(level) : -1;
}

// After the online steps: the slot is saved; true means done. A save that fails is told to
// the player, who reads it before the battle closes.
bool SaveAndFinish() {
  if (SaveSlot(g_AppState.saveSlot)) return true;
  GoToStep(STEP_SAVE_FAILED);
  CloseBattleMessageWindow();
  PushBattleMessage(L"The game could not be saved.");
  return false;
}

// What follows the experience and the level-ups of an online result.
bool AfterOnlineLevelUps() {
  // The player's own level gets its screen before the save; STEP_PLAYER_LEVEL then calls
  // SaveAndFinish itself, so either way the save comes last.
  if (PlayerLevelRose()) {
    GoToStep(STEP_PLAYER_LEVEL);
    PushPlayerLevelLine();
    return false;
  }
  return SaveAndFinish();
}

}  // namespace

// Shows one card per call and remembers where to resume in levelUpIndex. With three cards of which
// 0 and 2 rose, the first call shows card 0 and stores 1, the second skips card 1, shows card 2
// and stores 3, and the third returns false. Callers keep calling it on each advance until then.
bool ShowLevelUps() {
  CBattleResult& r = Result();
  const CBattleSide& own = g_Battle.sides[r.localSide];
  for (int i = r.levelUpIndex; i < own.cardCount && i < BATTLE_PARTY_MAX; ++i) {
    if (r.levelsAfter[i] <= r.levelsBefore[i]) continue;
    CloseBattleMessageWindow();
    PushBattleMessage(GetCharacterName(own.cards[i].characterId));
    PushBattleMessage(L"gained a level!");
    PushBattleMessage(L"LVL．" + IntToWString(r.levelsBefore[i]) + L"　→　LVL．" +
                      IntToWString(r.levelsAfter[i]));
    // Tested only for a card that rose in this battle, so one already at the top beforehand does
    // not reach this line.
    if (r.levelsAfter[i] >= CARD_LEVEL_TOP) UnlockBattleAchievement(ACH_INDEX_FULLYGROWN);
    r.levelUpIndex = i + 1;
    return true;
  }
  r.levelUpIndex = own.cardCount;
  return false;
}

void BeginOfflineResult() {
  StartResult();
  CBattleResult& r = Result();
  const int foe = OtherSide(r.localSide);
  // Only a win grants rewards offline. The outcome is set first because the reward calculation
  // relies on it.
  if (g_Battle.winner == r.localSide) {
    r.outcome = OUTCOME_WIN;
    GrantRewards();
    CheckLineUpAchievements(foe);
    CheckBattleAchievements(r.localSide, foe);
    ReportBattleStat(STAT_INDEX_GAMES_WINS, 1);
    const CBattleSide& f = g_Battle.sides[foe];
    if (f.cardCount == 1) {
      PushBattleMessage(GetCharacterName(f.cards[0].characterId));
      PushBattleMessage(L"defeated!");
    } else {
      PushBattleMessage(L"Enemy party defeated!");
    }
    RequestBgm(kBgmVictoryFanfare, BGM_STOP_NOW);
  } else {
    // An offline draw counts as a loss; a lost offline battle adds to no draw counter.
    r.outcome = OUTCOME_LOSS;
    PushBattleMessage(L"Your party has been defeated...");
    RequestBgm(kBgmDefeat, BGM_STOP_NOW);
  }
  // Clears the entry flag so that the next update continues this result; left set, every update
  // would start it again and grant the rewards again.
  g_Battle.flow.entered = 0;
}

bool StepOfflineRewards() {
  CBattleResult& r = Result();
  switch (r.step) {
    case STEP_START:
      if (Advances()) {
        GoToStep(STEP_REWARDS);
        PushRewardLines();
      }
      return false;
    case STEP_REWARDS:
    case STEP_LEVEL_UPS:
      // Equality makes the sound play once per card, as GoToStep restarts the count for each. A
      // player who advances before frame 8 skips it.
      if (r.step == STEP_LEVEL_UPS && r.stepFrames == 8) PlaySoundEffect(kSoundLevelUp);
      if (!Advances()) return false;
      if (ShowLevelUps()) {
        GoToStep(STEP_LEVEL_UPS);
        return false;
      }
      return true;
    default:
      return true;
  }
}

void UpdateOfflineResult() {
  if (g_Battle.flow.entered) BeginOfflineResult();
  CBattleResult& r = Result();
  // A loss has no reward steps: its single message stays until Advances is true, and then the
  // battle is finished.
  const bool done = r.outcome == OUTCOME_WIN ? StepOfflineRewards() : Advances();
  // Counted after the step has run, so a step entered in this update is first examined with a
  // count of 1, while STEP_START is first seen at 0.
  ++r.stepFrames;
  if (done) g_Battle.finished = 1;
}

void BeginOnlineResult() {
  StartResult();
  CBattleResult& r = Result();
  const int foe = OtherSide(r.localSide);
  const std::wstring name = OpponentName();
  // Unlike offline, all three outcomes grant rewards, each after setting its outcome. A winner
  // value that matches neither side is a draw.
  if (g_Battle.winner == r.localSide) {
    r.outcome = OUTCOME_WIN;
    GrantRewards();
    CheckBattleAchievements(r.localSide, foe);
    ReportBattleStat(STAT_INDEX_ONLINE_GAMES_WINS, 1);
    ReportBattleStat(STAT_INDEX_GAMES_WINS, 1);
    if (g_Battle.opponentLeft == 0) {
      PushBattleMessage(name + L" has been defeated!");
    } else {
      PushBattleMessage(name + (g_Battle.opponentForfeited ? L" has forfeited." : L" has disconnected."));
    }
    RequestBgm(kBgmVictoryFanfare, 0);
  } else if (g_Battle.winner == foe) {
    r.outcome = OUTCOME_LOSS;
    GrantRewards();
    PushBattleMessage(name + L" defeated you...");
    RequestBgm(kBgmDefeat, 0);
  } else {
    r.outcome = OUTCOME_DRAW;
    GrantRewards();
    ReportBattleStat(STAT_INDEX_ONLINE_GAMES_DRAWS, 1);
    ReportBattleStat(STAT_INDEX_GAMES_DRAWS, 1);
    PushBattleMessage(L"Battle ended in a draw.");
    RequestBgm(kBgmDefeat, 0);
  }

  int level = SteamStat(STAT_INDEX_LEVEL);
  g_Battle.onlineLevelBefore = level;
  // Without Steam the level is -1 and the loop is skipped. Otherwise up to five levels are gained
  // per result, the local count rising with each reported one. Starting at 7 with experience
  // enough for levels 7 and 8 but not 9, it stops at 9, and the screen later reads "7 -> 9".
  if (level >= 1 && level <= 998) {
    for (int i = 0; i < 5 && SteamStat(STAT_INDEX_EXP) >= RequiredExp(level); ++i) {
      ReportBattleStat(STAT_INDEX_LEVEL, 1);
      ++level;
    }
  }
  g_Battle.onlineLevelAfter = level;
  g_Battle.flow.entered = 0;
}

bool StepOnlineRewards() {
  CBattleResult& r = Result();
  switch (r.step) {
    case STEP_START:
      if (!Advances()) return false;
      // When both rewards are zero the reward and card level screens are skipped, but the player
      // level and the save still follow.
      if (r.exp > 0 || r.stars > 0) {
        GoToStep(STEP_REWARDS);
        PushRewardLines();
        return false;
      }
      return AfterOnlineLevelUps();
    case STEP_REWARDS:
    case STEP_LEVEL_UPS:
      if (r.step == STEP_LEVEL_UPS && r.stepFrames == 8) PlaySoundEffect(kSoundLevelUp);
      if (!Advances()) return false;
      if (ShowLevelUps()) {
        GoToStep(STEP_LEVEL_UPS);
        return false;
      }
      return AfterOnlineLevelUps();
    case STEP_PLAYER_LEVEL:
      if (r.stepFrames == 8) PlaySoundEffect(kSoundLevelUp);
      if (!Advances()) return false;
      return SaveAndFinish();
    // The save is not tried again here; the message waits for an advance and the battle then
    // finishes unsaved.
    case STEP_SAVE_FAILED:
      return Advances();
    default:
      return true;
  }
}

void UpdateOnlineResult() {
  if (g_Battle.flow.entered) BeginOnlineResult();
  const bool done = StepOnlineRewards();
  ++Result().stepFrames;
  if (done) g_Battle.finished = 1;
}
