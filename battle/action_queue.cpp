/*
 * Plays out one turn's commands as a phase machine, stepped once per UpdateResolution call. On
 * entry both sides' commands become a queue of actions; the priority level then sinks until it
 * meets queued actions, which run together, one script step per update, until they finish and are
 * erased. Between levels the check phase looks for the battle's end and for knock-outs before
 * choosing the next level. The phase, its timer, the level and the queue live in
 * g_Battle.flow.resolution, and ExecuteAction relies on that timer to settle an action's result
 * once.
 */
#include "battle/action_queue.h"

#include <cwchar>
#include <vector>

#include "battle/banners.h"
#include "battle/battle_flow.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/outcome.h"
#include "battle/skill_registry.h"
#include "battle/side_statuses.h"
#include "data/random_table.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"

int g_ActionPriorities[SKILL_KIND_COUNT];
CActionObserver g_ActionObserver = {nullptr, nullptr, nullptr};

namespace {

// Serial numbers of the queued actions, index for index. Actions are only ever appended at the
// end of the queue (here and by the entry triggers) and erased here, so the two stay aligned.
std::vector<int> g_Serials;
// BuildActionQueue clears the queue but not this counter, so serials are not reused from one turn
// to the next.
int g_NextSerial = 0;
// The serial of the action being run, for the observer.
int g_CurrentSerial = -1;

std::vector<CActionContext>& Queue() {
  return g_Battle.flow.resolution.queue;
}

// Gives serials to actions that other code pushed straight onto the queue. It must run before
// g_Serials is indexed, or the index could lie past its end.
void SyncSerials() {
  while (g_Serials.size() < Queue().size()) g_Serials.push_back(g_NextSerial++);
}

void EraseAction(size_t index) {
  SyncSerials();
  Queue().erase(Queue().begin() + static_cast<std::ptrdiff_t>(index));
  g_Serials.erase(g_Serials.begin() + static_cast<std::ptrdiff_t>(index));
}

// The action starts as not runnable, so it waits for SelectNextActions even when queued while
// others run. A skill id is cut after 63 characters.
CActionContext MakeAction(int priority, int side, const wchar_t* skillId, int target, int cardKey) {
  CActionContext a{};
  a.runnable = 0;
  a.priority = priority;
  a.side = side;
  std::wcsncpy(a.skillId, skillId, 63);
  a.skillId[63] = L'\0';
  a.target = target;
  a.cardKey = cardKey;
  a.result = ACTION_RESULT_NONE;
  return a;
}

void Append(const CActionContext& action) {
  SyncSerials();
  Queue().push_back(action);
  g_Serials.push_back(g_NextSerial++);
}

bool IdIs(const wchar_t* id, const wchar_t* other) {
  return std::wcscmp(id, other) == 0;
}

// UpdateResolution steps the timer after its switch, so the first update spent in the new phase
// sees 1, not 0.
void SetPhase(int phase) {
  CResolutionState& r = g_Battle.flow.resolution;
  r.phase = phase;
  r.phaseTimer = 0;
}

// Moves the shown HP by at most 2 per update without overshooting: from 7 towards 10 it shows 9,
// then 10. A side without an active card counts down to 0.
void FollowRealHp() {
  for (int side = 0; side < 2; ++side) {
    CBattleSide& s = g_Battle.sides[side];
    const CBattleCard* card = GetActiveCard(side);
    const int real = card ? card->hp : 0;
    if (s.displayedHp < real) {
      s.displayedHp = s.displayedHp + 2 > real ? real : s.displayedHp + 2;
    } else if (s.displayedHp > real) {
      s.displayedHp = s.displayedHp - 2 < real ? real : s.displayedHp - 2;
    }
  }
}

bool DisplayedHpSettled() {
  for (int side = 0; side < 2; ++side) {
    const CBattleCard* card = GetActiveCard(side);
    if (g_Battle.sides[side].displayedHp != (card ? card->hp : 0)) return false;
  }
  return true;
}

// Runs one update of every runnable action. The queue is walked by index and re-read after
// each call: a script may append actions (entry triggers), which moves the queue's storage, so
// each script works on a copy that is written back afterwards.
bool RunRunnableActions() {
  bool anyRunnable = false;
  for (size_t i = 0; i < Queue().size();) {
    if (!Queue()[i].runnable) {
      ++i;
      continue;
    }
    anyRunnable = true;
    SyncSerials();
    const int serial = g_Serials[i];
    CActionContext action = Queue()[i];
    const int cursorBefore = g_RandomCursor;
    g_CurrentSerial = serial;
    const bool busy = ExecuteAction(&action);
    g_CurrentSerial = -1;
    Queue()[i] = action;
    if (g_ActionObserver.stepped) g_ActionObserver.stepped(serial, action, cursorBefore, g_RandomCursor);
    if (busy) {
      ++i;
      continue;
    }
    const CSkillHooks& hooks = SkillHooksOf(action.skillId);
    // The hook still finds the action in the queue. It may append others, since that leaves index
    // i valid for the erase below, after which i already points at the next action.
    if (hooks.actionFinished) hooks.actionFinished(action);
    if (g_ActionObserver.finished) g_ActionObserver.finished(serial, action);
    EraseAction(i);
  }
  return anyRunnable;
}

}  // namespace

bool IsAttackKind(int kind) {
  return kind == SKILL_KIND_SINGLE_HIT || kind == SKILL_KIND_BULLET_RAIN || kind == SKILL_KIND_CLOSE_COMBAT;
}

void BuildActionQueue() {
  // Indexed by skill kind; a higher number acts earlier. The global table is refilled on every
  // build, so changes made to it elsewhere last only until the next turn.
  static const int kPriorities[SKILL_KIND_COUNT] = {1900, 1990, 1980, 590, 580, 490, 480,
                                                    470,  460,  450,  390, 380, 370};
  for (int k = 0; k < SKILL_KIND_COUNT; ++k) g_ActionPriorities[k] = kPriorities[k];
  Queue().clear();
  g_Serials.clear();

  for (int side = 0; side < 2; ++side) {
    const CBattleCommand& command = g_Battle.flow.command.commands[side];
    const int kind = FindSkill(command.skillId)->kind;
    int priority = kind >= 0 && kind < SKILL_KIND_COUNT ? g_ActionPriorities[kind] : g_ActionPriorities[0];
    if (IsAttackKind(kind)) {
      // Bonuses of several statuses add up: a base of 590 with bonuses of 100 and 50 gives 740. A
      // non-zero fixedPriority below replaces the whole sum.
      for (const CSkillHookBinding& status : g_SkillHookBindings) {
        if (status.hooks->attackPriorityBonus != 0 && HasStatusEffect(side, status.skillId)) {
          priority += status.hooks->attackPriorityBonus;
        }
      }
    }
    const CSkillHooks& own = SkillHooksOf(command.skillId);
    if (own.fixedPriority != 0) priority = own.fixedPriority;
    // Called before the command itself is appended, so anything the hook queues stands ahead of it
    // and runs first at equal priority.
    if (own.commandQueued) own.commandQueued(side, command);
    Append(MakeAction(priority, side, command.skillId, command.target, command.cardKey));
  }

  // A separate pass, so that these hooks run with both sides' commands already in the queue.
  for (int side = 0; side < 2; ++side) {
    const CBattleCard* card = GetActiveCard(side);
    if (!card) continue;
    for (const CSkillHookBinding& skill : g_SkillHookBindings) {
      if (skill.hooks->commandsQueued) skill.hooks->commandsQueued(side, *card);
    }
  }
}

// Call it only after BuildActionQueue, which empties the queue. The level only sinks during a
// turn, so an action queued with a priority above the current level is not selected.
void QueueBattleAction(int priority, int side, const wchar_t* skillId, int target, int cardKey) {
  Append(MakeAction(priority, side, skillId, target, cardKey));
}

// Marks every action at the highest remaining level. With 590 and 480 queued, the first call stops
// at 590; the next starts at 590 again, which picks up actions added there meanwhile, and then
// sinks to 480. False means nothing is left to run.
bool SelectNextActions() {
  CResolutionState& r = g_Battle.flow.resolution;
  if (Queue().empty()) return false;
  while (r.priorityLevel >= 0) {
    bool marked = false;
    for (size_t i = 0; i < Queue().size();) {
      CActionContext& a = Queue()[i];
      if (a.priority != r.priorityLevel) {
        ++i;
        continue;
      }
      const CBattleCard* card = GetActiveCard(a.side);
      if (!card || card->cardKey != a.cardKey) {
        EraseAction(i);  // the card that chose it has left play
        continue;
      }
      a.runnable = 1;
      marked = true;
      ++i;
    }
    if (marked) return true;
    --r.priorityLevel;
  }
  return false;
}

bool ExecuteAction(CActionContext* action) {
  if (IdIs(action->skillId, L"ID_NONE")) return false;
  // True only in the first update of the running phase, so the result is settled once. Later
  // updates reuse it from the copy written back to the queue.
  if (g_Battle.flow.resolution.phaseTimer == 1) {
    if (g_ActionObserver.settling) g_ActionObserver.settling(g_CurrentSerial, *action);
    const CSkillRecord* record = FindSkill(action->skillId);
    const int kind = record->kind;
    // The order matters: a sealed side fumbles before PaySkillPoints is called, while an attack
    // without a target has already passed the payment.
    if (IsActionSealed(action->side)) {
      action->result = ACTION_RESULT_FUMBLE;
    } else if (!PaySkillPoints(action->side, record->spCost)) {
      action->result = ACTION_RESULT_FUMBLE;
    } else if (IsAttackKind(kind) && GetActiveCard((action->side + 1) % 2) == nullptr) {
      // Nothing to aim at (the foe's card was knocked out earlier this turn): a miss, decided
      // without a roll so that both machines keep drawing the same numbers.
      action->hitCount = 0;
      for (int& d : action->damage) d = 0;
      action->critical = 0;
      action->special = 0;
      action->amount = 0;
      action->result = ACTION_RESULT_MISS;
    } else if (kind >= 0 && kind < SKILL_KIND_COUNT && g_SkillKinds[kind].resolve) {
      g_SkillKinds[kind].resolve(action);
    } else {
      action->result = ACTION_RESULT_SUCCESS;
    }
    // Recorded whatever the result, so a fumble or a miss uses the skill up too.
    if (SkillHooksOf(action->skillId).oncePerBattle) {
      g_Battle.sides[action->side].usedOnceSkills.push_back(action->skillId);
    }
  }
  const SkillScript script =
      FindSkillScript(action->result == ACTION_RESULT_FUMBLE ? L"SKL_CMN_FUMBLE" : action->skillId);
  return script ? script(action) : UnimplementedSkillScript(action);
}

// Judges by the shown HP, so a card falls only once its gauge has reached 0. The first hook that
// returns true saves the card and later hooks are not asked. The card stays active here, and
// UpdateResolution removes it when the knock-out phase ends.
bool CheckKnockOuts() {
  bool any = false;
  for (int side = 0; side < 2; ++side) {
    CBattleSide& s = g_Battle.sides[side];
    const CBattleCard* card = GetActiveCard(side);
    if (!card || s.displayedHp != 0) continue;
    bool saved = false;
    for (const CSkillHookBinding& skill : g_SkillHookBindings) {
      if (skill.hooks->knockedOut && skill.hooks->knockedOut(side, *card)) {
        saved = true;
        break;
      }
    }
    if (saved) continue;
    SetCardMotion(side, CARD_MOTION_KNOCKED_OUT);
    s.knockedOut = 1;
    PlaySoundEffect(kSoundPelnofuKnockDown);
    any = true;
  }
  return any;
}

void BeginResolution() {
  CResolutionState& r = g_Battle.flow.resolution;
  r.frames = 0;
  r.phase = RESOLUTION_OPENING;
  r.phaseTimer = 0;
  // Above the table's highest entry, 1990; the loop below raises it when a bonus or a fixed
  // priority goes higher, say to 2100.
  r.priorityLevel = 2000;
  BuildActionQueue();
  // Start no lower than the highest queued action, so that none is passed over.
  for (const CActionContext& a : Queue()) {
    if (a.priority > r.priorityLevel) r.priorityLevel = a.priority;
  }
  g_Battle.flow.entered = 0;
}

void UpdateResolution() {
  if (g_Battle.flow.entered) BeginResolution();
  CResolutionState& r = g_Battle.flow.resolution;
  FollowRealHp();
  bool done = false;
  switch (r.phase) {
    case RESOLUTION_OPENING:
      // BeginResolution leaves the timer at 0 within this same update, so the opening lasts 65
      // updates, while the closing lasts 64.
      if (r.phaseTimer >= 64) SetPhase(RESOLUTION_CHECK);
      break;
    case RESOLUTION_RUNNING: {
      const bool anyRunnable = RunRunnableActions();
      // Waits for the HP gauges as well as the scripts, because the knock-out check reads the
      // shown HP.
      if (!anyRunnable && DisplayedHpSettled() && !IsAnySideBannerActive()) SetPhase(RESOLUTION_CHECK);
      break;
    }
    case RESOLUTION_CHECK:
      // Tested first, so once the battle is over the actions still queued are not run.
      if (IsBattleOver()) {
        SetPhase(RESOLUTION_CLOSING);
      } else if (CheckKnockOuts()) {
        SetPhase(RESOLUTION_KNOCK_OUT);
      } else {
        SetPhase(SelectNextActions() ? RESOLUTION_RUNNING : RESOLUTION_CLOSING);
      }
      break;
    case RESOLUTION_KNOCK_OUT:
      if (r.phaseTimer >= 64) {
        for (int side = 0; side < 2; ++side) {
          if (g_Battle.sides[side].knockedOut) g_Battle.sides[side].activeCard = -1;
        }
        if (IsBattleOver()) {
          SetPhase(RESOLUTION_CLOSING);
        } else {
          // With no action left it returns to the check phase rather than closing at once, so the
          // battle's end and knock-outs are tested once more.
          SetPhase(SelectNextActions() ? RESOLUTION_RUNNING : RESOLUTION_CHECK);
        }
      }
      break;
    case RESOLUTION_CLOSING:
      done = r.phaseTimer >= 64;
      break;
    default:
      break;
  }
  ++r.frames;
  ++r.phaseTimer;
  // Comes last, so that the counter steps above cannot alter what the next state sets up.
  if (done) AdvanceBattleState();
}
