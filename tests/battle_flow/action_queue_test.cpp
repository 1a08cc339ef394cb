// The action queue: priorities, the walk by priority level, the resolution's phases, knock-outs
// and the actions that are dropped or never aimed.
#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "battle/action_queue.h"
#include "battle/battle_flow.h"
#include "battle/battle_sides.h"
#include "battle/skill_registry.h"
#include "battle/side_statuses.h"
#include "data/random_table.h"
#include "platform/os/os.h"
#include "flow_fixture.h"

namespace {

// Drives the battle's action queue from its building to the end of a resolution and checks the
// order, timing and outcome of what runs. StartResolution sets up two sides with one command each,
// after which a test adjusts g_Battle directly. Some tests then call BuildActionQueue,
// SelectNextActions, ExecuteAction or CheckKnockOuts on their own, while others step the battle
// and watch its phases. Probe scripts stand in for skill scripts and report through globals, which
// a test must clear before it runs.
const std::vector<CTestCard> kOne = {{L"CHR_ZUBBI", 10}};
const std::vector<CTestCard> kTwo = {{L"CHR_ZUBBI", 10}, {L"CHR_PINDRA", 10}};

void AddStatus(int side, const wchar_t* name) {
  CStatusEffect s;
  MakeStatusEffect(&s, name);
  AddStatusEffect(side, s, 0);
}

// Returns the first match or null. The pointer leads into the queue's own storage, so it must not
// be kept across a rebuild or an append.
const CActionContext* FindAction(const wchar_t* skillId) {
  for (const CActionContext& a : g_Battle.flow.resolution.queue) {
    if (std::wcscmp(a.skillId, skillId) == 0) return &a;
  }
  return nullptr;
}

// One command of side 0, the statuses put on that side before the queue is built, and the priority
// expected from both.
struct PriorityCase {
  const wchar_t* command;
  std::vector<const wchar_t*> statuses;
  int priority;
};

class ActionQueue : public BattleFlowTest {};

TEST_F(ActionQueue, CommandsArePrioritisedByKindActFirstStatusesAndFixedIdentifiers) {
  const PriorityCase cases[] = {
      {L"SKL_CMN_RUNAWAY", {}, 1990},
      {L"SKL_CMN_CHANGE", {}, 1980},
      {L"SKL_CMN_STAN", {}, 1900},
      {L"SKL_CMN_GUARD", {}, 590},
      {L"SKL_CMN_AVOID", {}, 580},
      {L"SKL_FNR_EARTHLIGHT", {}, 490},
      {L"SKL_FNR_ZENKFLAME", {}, 480},
      {L"SKL_FNR_ICEMIRROR", {}, 470},
      {L"SKL_FNR_MEZZUNTOKKEN", {}, 460},
      {L"SKL_ZBI_PARTY", {}, 450},
      {L"SKL_FNR_RIFLE", {}, 390},
      {L"SKL_FNR_LAUNCHER", {}, 380},
      {L"SKL_FNR_SWORD", {}, 370},
      {L"SKL_FNR_RIFLE", {L"SKL_FNR_ACCELERATOR"}, 1390},
      {L"SKL_FNR_SWORD", {L"SKL_ETC_RUNABOUT", L"SKL_ETC_YEMMHERO"}, 2370},
      {L"SKL_FNR_EARTHLIGHT", {L"SKL_FNR_ACCELERATOR"}, 490},  // only attacks act first
      {L"SKL_ZMT_TRAINRUCH", {L"SKL_FNR_ACCELERATOR"}, 200},
      {L"SKL_ZMT_MERCHANTHEART", {}, 190},
      {L"SKL_ZMT_CSLGUN", {}, 200},
      {L"SKL_ZMT_CSLCANNON", {}, 200},
      {L"SKL_ZMT_CSLCANNON_HY", {L"SKL_FNR_ACCELERATOR"}, 200},
      {L"SKL_ETC_FZNSTARGAZER", {}, 195},
  };
  // Each act-first status lifts an attack by 1000: the rifle goes from 390 to 1390 with one, the
  // sword from 370 to 2370 with two. The rows at 200 with an accelerator show that a fixed
  // priority ignores the status.
  for (const PriorityCase& c : cases) {
    StartResolution(kOne, kOne, c.command, L"SKL_CMN_GUARD");
    // Statuses go on between StartResolution and BuildActionQueue because the priority is worked
    // out while the queue is built.
    for (const wchar_t* status : c.statuses) AddStatus(0, status);
    BuildActionQueue();
    ASSERT_FALSE(g_Battle.flow.resolution.queue.empty());
    const CActionContext& a = g_Battle.flow.resolution.queue[0];
    EXPECT_EQ(a.priority, c.priority) << WideToUtf8(c.command);
    EXPECT_EQ(a.side, 0);
    EXPECT_EQ(a.cardKey, g_Battle.sides[0].cards[0].cardKey);
    EXPECT_EQ(a.result, ACTION_RESULT_NONE);
  }
}

// The queue keeps the order of insertion and isn't sorted: the entry with priority 500 stands
// behind the one with 100. Walking by level is what puts them in order later.
TEST_F(ActionQueue, AutomaticActionsFollowTheCommands) {
  StartResolution({{L"CHR_HAZZELIND_BOSS", 30}}, {{L"CHR_FENNORY_F", 20}}, L"SKL_CMN_GUARD",
                  L"SKL_FNR_SNOWTHAW");
  BuildActionQueue();
  const std::vector<CActionContext>& q = g_Battle.flow.resolution.queue;
  ASSERT_EQ(q.size(), 4u);
  // The two commands first, then the automatic actions side by side.
  EXPECT_EQ(std::wstring(q[2].skillId), L"SKL_ETC_HZLEND");
  EXPECT_EQ(q[2].priority, 100);
  EXPECT_EQ(q[2].side, 0);
  EXPECT_EQ(q[2].target, -1);
  EXPECT_EQ(q[2].cardKey, g_Battle.sides[0].cards[0].cardKey);
  EXPECT_EQ(std::wstring(q[3].skillId), L"SKL_FNR_SNOWTHAW_HOLD");
  EXPECT_EQ(q[3].priority, 500);
  EXPECT_EQ(q[3].side, 1);
}

TEST_F(ActionQueue, ChargedMissileAndGunCommandsAddTheirStatusOnceWhenQueued) {
  StartResolution(kOne, kOne, L"SKL_ZMT_VRXMISSILE", L"SKL_ZMT_VRXGUN");
  BuildActionQueue();
  BuildActionQueue();  // a second build must not stack a second status
  int missiles = 0;
  for (const CStatusEffect& s : g_Battle.sides[0].statuses) {
    if (std::wcscmp(s.name, L"SKL_ZMT_VRXMISSILE") == 0) {
      ++missiles;
      EXPECT_TRUE(s.up[CARD_STAT_SPEED]);
      EXPECT_EQ(s.durationTurns, 1);
    }
  }
  EXPECT_EQ(missiles, 1);
  // A size of exactly one covers the same rule for side 1: the second build added nothing.
  ASSERT_EQ(g_Battle.sides[1].statuses.size(), 1u);
  EXPECT_TRUE(g_Battle.sides[1].statuses[0].up[CARD_STAT_DEFENSE]);
}

// An attack with all three act-first statuses is queued above 2000; the walk starts at the
// highest queued level, so it still runs (first).
TEST_F(ActionQueue, AnActionQueuedAboveTwoThousandStillRuns) {
  StartResolution(kOne, kOne, L"SKL_ZBI_ZUBBIFIRE", L"SKL_CMN_GUARD");
  AddStatus(0, L"SKL_FNR_ACCELERATOR");
  AddStatus(0, L"SKL_ETC_YEMMHERO");
  AddStatus(0, L"SKL_ETC_RUNABOUT");
  StepBattle();  // builds the queue
  // The attack's own 390 plus 1000 for each of the three statuses. The level starts here, at the
  // highest priority queued, and not at a fixed ceiling.
  EXPECT_EQ(g_Battle.flow.resolution.priorityLevel, 3390);
  ASSERT_TRUE(SelectNextActions());
  EXPECT_EQ(g_Battle.flow.resolution.priorityLevel, 3390);
  // Selecting marks the actions of the current level runnable. The guard at 590 stays unmarked
  // until the walk comes down to it.
  EXPECT_EQ(g_Battle.flow.resolution.queue[0].runnable, 1);
  EXPECT_EQ(g_Battle.flow.resolution.queue[1].runnable, 0);
}

TEST_F(ActionQueue, ActionsOfACardThatLeftPlayAreDroppedWhenTheirLevelComes) {
  StartResolution(kTwo, kOne, L"SKL_CMN_GUARD", L"SKL_CMN_AVOID");
  BuildActionQueue();
  // The level is set by hand because BuildActionQueue is called directly here. Any value above 590
  // lets the walk meet both commands.
  g_Battle.flow.resolution.priorityLevel = 2000;
  g_Battle.sides[0].activeCard = 1;  // side 0's card was switched out
  // At 590 the queued guard's card is no longer side 0's active one, so the entry is erased. The
  // walk goes on to 580, where side 1's action is found, and the call still returns true.
  ASSERT_TRUE(SelectNextActions());
  EXPECT_EQ(g_Battle.flow.resolution.priorityLevel, 580);
  ASSERT_EQ(g_Battle.flow.resolution.queue.size(), 1u);
  EXPECT_EQ(g_Battle.flow.resolution.queue[0].side, 1);
  // Nothing is queued under 580, so a further call may return false or stay at this level, but it
  // must not settle on a lower one.
  EXPECT_FALSE(SelectNextActions() && g_Battle.flow.resolution.priorityLevel < 580);
}

// ---- the phases ----

// The phase after each update of state 7, run together: (phase, updates).
std::vector<std::pair<int, int>> RunResolutionPhases() {
  std::vector<std::pair<int, int>> phases;
  while (g_Battle.flow.state == BATTLE_STATE_RESOLUTION) {
    StepBattle();
    // The update that leaves the resolution is not counted, since the phase it leaves behind
    // belongs to no further update.
    if (g_Battle.flow.state != BATTLE_STATE_RESOLUTION) break;
    const int phase = g_Battle.flow.resolution.phase;
    // A new entry starts whenever the phase changes, so a phase that is entered twice, such as the
    // check before and after the running, appears twice.
    if (phases.empty() || phases.back().first != phase) phases.push_back({phase, 0});
    ++phases.back().second;
  }
  return phases;
}

std::vector<std::pair<int, int>> g_ProbeCalls;  // (side, frame)
// Returns true to be called again. Frame 128 still asks for more and frame 129 ends the script,
// which gives 129 calls for one action.
bool ProbeScript(CActionContext* action) {
  g_ProbeCalls.push_back({action->side, g_Battle.flow.resolution.phaseTimer});
  return g_Battle.flow.resolution.phaseTimer <= 128;
}

TEST_F(ActionQueue, ResolutionOpensRunsItsLevelsTogetherAndClosesIn64UpdatePhases) {
  const CSkillScriptBinding probe[] = {{L"SKL_CMN_GUARD", L"SkillScript_CMN_GUARD", ProbeScript}};
  SetInstalledSkillScripts(probe, 1);
  g_ProbeCalls.clear();
  StartResolution(kOne, kOne, L"SKL_CMN_GUARD", L"SKL_CMN_GUARD");
  // The running phase spans 130 updates, one more than the probe's 129 frames. Both guards share
  // priority 590, so they run side by side in a single running phase and not in two.
  const std::vector<std::pair<int, int>> expected = {
      {RESOLUTION_OPENING, 64}, {RESOLUTION_CHECK, 1},    {RESOLUTION_RUNNING, 130},
      {RESOLUTION_CHECK, 1},    {RESOLUTION_CLOSING, 64},
  };
  EXPECT_EQ(RunResolutionPhases(), expected);
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_END_OF_TURN);
  // Both actions of the level see the same frames, 1 to 129, the earlier in the queue first.
  ASSERT_EQ(g_ProbeCalls.size(), 258u);
  for (int f = 1; f <= 129; ++f) {
    // Calls come in pairs: frame f sits at 2 * (f - 1) for side 0 and one further for side 1, so
    // frame 129 is at 256 and 257.
    EXPECT_EQ(g_ProbeCalls[2 * (f - 1)], std::make_pair(0, f));
    EXPECT_EQ(g_ProbeCalls[2 * (f - 1) + 1], std::make_pair(1, f));
  }
}

TEST_F(ActionQueue, AKnockedOutCardLeavesPlayAfterA64UpdateKnockOutPhase) {
  // Side 1 gets two cards so that losing one doesn't decide the battle. With a single card the
  // resolution would close at once, as the next test shows.
  StartResolution(kOne, kTwo, L"SKL_CMN_GUARD", L"SKL_CMN_GUARD");
  g_Battle.sides[1].cards[0].hp = 0;
  g_Battle.sides[1].displayedHp = 0;
  const std::vector<std::pair<int, int>> phases = RunResolutionPhases();
  ASSERT_GE(phases.size(), 4u);
  EXPECT_EQ(phases[1], std::make_pair(static_cast<int>(RESOLUTION_CHECK), 1));
  EXPECT_EQ(phases[2], std::make_pair(static_cast<int>(RESOLUTION_KNOCK_OUT), 64));
  EXPECT_EQ(phases[3].first, RESOLUTION_RUNNING);  // side 0's Defend still runs
  EXPECT_EQ(g_Battle.sides[1].activeCard, -1);
  EXPECT_EQ(g_Battle.sides[1].knockedOut, 1);
  // The knock-out phase lasts 64 updates, yet its sound must be played once, not on every update.
  EXPECT_EQ(
      std::count(s_Sounds.begin(), s_Sounds.end(), L".\\sound\\戦闘用\\pelnofu\\A5_04140（ダウン）.wav"), 1);
  // The knocked-out side chooses its next card after the turn.
  StepUntilState(BATTLE_STATE_LEAD_CHOICE, 100);
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_LEAD_CHOICE);
}

TEST_F(ActionQueue, ABattleDecidedMidTurnRunsNoMoreActions) {
  StartResolution(kOne, kOne, L"SKL_CMN_GUARD", L"SKL_CMN_GUARD");
  g_Battle.sides[1].cards[0].hp = 0;
  g_Battle.sides[1].displayedHp = 0;
  g_ProbeCalls.clear();
  const CSkillScriptBinding probe[] = {{L"SKL_CMN_GUARD", L"SkillScript_CMN_GUARD", ProbeScript}};
  SetInstalledSkillScripts(probe, 1);
  // The probe is installed after StartResolution here, so this test registers the scripts itself.
  // The tests that install theirs beforehand make no such call.
  RegisterSkillScripts();
  const std::vector<std::pair<int, int>> phases = RunResolutionPhases();
  // Side 1's guard and side 0's guard are both bound to the probe, so an empty list proves that
  // neither side acted.
  EXPECT_TRUE(g_ProbeCalls.empty());
  EXPECT_EQ(phases.back().first, RESOLUTION_CLOSING);
  EXPECT_EQ(g_Battle.flow.state, BATTLE_STATE_OFFLINE_RESULT);
  EXPECT_EQ(g_Battle.winner, 0);
}

// A script that queues actions while it runs (as a switch queues the new card's entry attacks)
// grows the queue under the walk: the appended actions all run, next, at the same level, and
// what the script writes into its own action after appending is kept.
std::vector<std::pair<int, std::wstring>> g_Runs;  // (frame, skill) of each first update
// Only side 0's guard appends, and only at frame 10, so the queue grows once and in the middle of
// a running action.
bool AppendingGuard(CActionContext* action) {
  const int frame = g_Battle.flow.resolution.phaseTimer;
  if (frame == 1) g_Runs.push_back({frame, action->skillId});
  if (frame == 10 && action->side == 0) {
    for (int i = 0; i < 40; ++i) {
      CActionContext extra{};
      // The current level is used in place of the 1990 that this command normally gets. The walk
      // has already come down to 590.
      extra.priority = g_Battle.flow.resolution.priorityLevel;
      extra.side = 0;
      std::wcscpy(extra.skillId, L"SKL_CMN_RUNAWAY");
      extra.target = -1;
      // The key must be that of the card in play, since an action whose card has left play is
      // dropped when it is selected.
      extra.cardKey = GetActiveCard(0)->cardKey;
      g_Battle.flow.resolution.queue.push_back(extra);
    }
    // Written after the appends on purpose. Forty push_backs can move the vector's elements, so a
    // write through a pointer into the old storage would be lost.
    action->special = 1;
  }
  return frame <= 20;
}
// Also bound to the avoid command, so it logs the skill's identifier from the action. One entry is
// made per action, at frame 1, and the script ends at frame 6.
bool CountingRunAway(CActionContext* action) {
  if (g_Battle.flow.resolution.phaseTimer == 1) g_Runs.push_back({1, action->skillId});
  return g_Battle.flow.resolution.phaseTimer <= 5;
}
int g_SpecialSeen = 0;
// Records the guard's special field as it stands when the action finishes, which shows whether the
// script's late write reached the queue.
void WatchFinished(int, const CActionContext& action) {
  if (std::wcscmp(action.skillId, L"SKL_CMN_GUARD") == 0) g_SpecialSeen = action.special;
}

TEST_F(ActionQueue, ActionsAppendedWhileAScriptRunsAreNeverLost) {
  const CSkillScriptBinding scripts[] = {{L"SKL_CMN_GUARD", L"SkillScript_CMN_GUARD", AppendingGuard},
                                         {L"SKL_CMN_RUNAWAY", L"SkillScript_CMN_RUNAWAY", CountingRunAway},
                                         {L"SKL_CMN_AVOID", L"SkillScript_CMN_AVOID", CountingRunAway}};
  SetInstalledSkillScripts(scripts, 3);
  g_Runs.clear();
  g_SpecialSeen = 0;
  g_ActionObserver = {nullptr, nullptr, WatchFinished};
  StartResolution(kOne, kOne, L"SKL_CMN_GUARD", L"SKL_CMN_AVOID");
  StepUntilState(BATTLE_STATE_END_OF_TURN);
  // The observer is a global and would otherwise stay set for the tests that follow.
  g_ActionObserver = {nullptr, nullptr, nullptr};
  // One guard, forty appended actions and one avoid.
  ASSERT_EQ(g_Runs.size(), 42u);
  EXPECT_EQ(g_Runs.front().second, L"SKL_CMN_GUARD");
  for (size_t i = 1; i <= 40; ++i) EXPECT_EQ(g_Runs[i].second, L"SKL_CMN_RUNAWAY");
  EXPECT_EQ(g_Runs.back().second, L"SKL_CMN_AVOID");  // the lower level comes after them
  EXPECT_EQ(g_SpecialSeen, 1);
}

// ---- settling an action ----

TEST_F(ActionQueue, AnAttackOnASideWithoutACardIsAMissThatDrawsNothing) {
  StartResolution(kOne, kTwo, L"SKL_ZBI_ZUBBIFIRE", L"SKL_CMN_GUARD");
  BuildActionQueue();
  CActionContext attack = g_Battle.flow.resolution.queue[0];
  g_Battle.flow.resolution.phaseTimer = 1;
  g_Battle.sides[0].sp = 5;
  g_RandomCursor = 200;

  // Settling changes the action, so this run works on a copy and leaves the original untouched for
  // the second run.
  CActionContext aimed = attack;  // the same attack with the foe's card in play draws
  ExecuteAction(&aimed);
  EXPECT_NE(g_RandomCursor, 200);

  // The first run has paid its cost and moved the cursor, so both are put back before the
  // comparison.
  g_Battle.sides[0].sp = 5;
  g_Battle.sides[1].activeCard = -1;
  g_RandomCursor = 200;
  ExecuteAction(&attack);
  EXPECT_EQ(g_RandomCursor, 200);
  EXPECT_EQ(attack.result, ACTION_RESULT_MISS);
  EXPECT_EQ(attack.amount, 0);
  EXPECT_EQ(attack.hitCount, 0);
  EXPECT_EQ(g_Battle.sides[0].sp, 3);  // the cost of 2 is paid as for any miss
}

TEST_F(ActionQueue, SealedOrUnpaidActionsFumbleWithoutPaying) {
  struct Case {
    const wchar_t* seal;
    int sp;
    const wchar_t* command;
  };
  const Case cases[] = {
      {L"SKL_FNR_MEZZUNTOKKEN", 9, L"SKL_ZBI_ZUBBIFIRE"},
      {L"SKL_ZMT_CSLCANNON_HY", 9, L"SKL_CMN_GUARD"},
      {nullptr, 1, L"SKL_ZBI_ZUBBIFIRE"},  // costs 2
  };
  // The first two cases have points to spare and fail through the status. The third has no status
  // and fails because 1 is less than the cost of 2.
  for (const Case& c : cases) {
    StartResolution(kOne, kOne, c.command, L"SKL_CMN_GUARD");
    if (c.seal) AddStatus(0, c.seal);
    BuildActionQueue();
    CActionContext action = g_Battle.flow.resolution.queue[0];
    g_Battle.sides[0].sp = c.sp;
    g_RandomCursor = 10;
    s_Sounds.clear();
    int frame = 1;
    // Plays the action as the running phase would, one frame at a time, until it reports its end.
    // The counter stops on the frame of the last call, so 129 means a fumble takes 129 frames.
    for (;; ++frame) {
      g_Battle.flow.resolution.phaseTimer = frame;
      if (!ExecuteAction(&action)) break;
    }
    EXPECT_EQ(action.result, ACTION_RESULT_FUMBLE);
    EXPECT_EQ(g_Battle.sides[0].sp, c.sp);
    // An unmoved cursor shows that a fumble draws no random number.
    EXPECT_EQ(g_RandomCursor, 10);
    EXPECT_EQ(frame, 129);
    // Comparing the whole list also proves that the sound is played once over all the frames.
    EXPECT_EQ(s_Sounds, std::vector<std::wstring>{L".\\sound\\戦闘用\\dreffin\\混乱2.wav"});
  }
}

TEST_F(ActionQueue, OncePerBattleSkillsAreMarkedUsedWhateverTheirResult) {
  StartResolution(kOne, kOne, L"SKL_ETC_FZNPOWER", L"SKL_CMN_GUARD");
  BuildActionQueue();
  CActionContext action = g_Battle.flow.resolution.queue[0];
  // Too few points force the fumble, the result most likely to be mistaken for the skill not
  // having been used.
  g_Battle.sides[0].sp = 0;  // it fumbles
  g_Battle.flow.resolution.phaseTimer = 1;
  ExecuteAction(&action);
  EXPECT_EQ(action.result, ACTION_RESULT_FUMBLE);
  EXPECT_FALSE(IsSkillUnused(0, L"SKL_ETC_FZNPOWER"));
}

TEST_F(ActionQueue, AReformingCardRevivesOnceInsteadOfBeingKnockedOut) {
  StartResolution({{L"CHR_FENNORY_F", 20}}, kOne, L"SKL_CMN_GUARD", L"SKL_CMN_GUARD");
  BuildActionQueue();
  g_Battle.flow.resolution.priorityLevel = 590;
  g_Battle.sides[0].cards[0].hp = 0;
  g_Battle.sides[0].displayedHp = 0;
  // False means that no card was knocked out. The check queues the reforming action at the current
  // level, 590, so it can still run before the walk moves down.
  EXPECT_FALSE(CheckKnockOuts());
  const CActionContext* forming = FindAction(L"SKL_FNR_FORMING");
  ASSERT_NE(forming, nullptr);
  EXPECT_EQ(forming->priority, 590);
  EXPECT_EQ(forming->cardKey, g_Battle.sides[0].cards[0].cardKey);
  EXPECT_EQ(g_Battle.sides[0].knockedOut, 0);

  // The queued action never ran, so the card still has 0 hp. Marking the skill as used is enough
  // to make the same check knock the card out.
  g_Battle.sides[0].usedOnceSkills.push_back(L"SKL_FNR_FORMING");
  EXPECT_TRUE(CheckKnockOuts());
  EXPECT_EQ(g_Battle.sides[0].knockedOut, 1);
}

}  // namespace
