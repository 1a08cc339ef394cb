/*
 * Gathers one command for each side, from a menu, the CPU routine, a forced command or the other
 * machine, and moves the battle on once both are there. UpdateCommandPhase drives it: on entry
 * BeginCommandPhase resets the commands, and later updates run the open menu or poll for a packet.
 * A skill identifier other than COMMAND_NONE is what marks a side as done. Two local sides share
 * one menu record and choose in turn, with c.side naming the one whose menu is open and -1 meaning
 * neither.
 */
#include "battle/command_phase.h"

#include <cwchar>
#include <string>
#include <vector>

#include "battle/battle_camera.h"
#include "battle/battle_packets.h"
#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/cpu_routines.h"
#include "battle/side_statuses.h"
#include "battle/turn_start.h"
#include "battle/tutorial_guide.h"
#include "data/character_table.h"
#include "data/save_data.h"
#include "data/skill_table.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "shell/input_actions.h"

namespace {

bool Pressed(int32_t state) {
  return state == AS_PRESSED;
}

// The target must hold 64 characters. wcsncpy writes no terminator when the source fills all 63,
// hence the explicit one.
void CopyId(wchar_t* out, const wchar_t* id) {
  std::wcsncpy(out, id, 63);
  out[63] = L'\0';
}

// Meant for steps of one: with 7 entries, -1 becomes 6 and 7 becomes 0. An empty list gives 0.
int Wrap(int value, int count) {
  if (count <= 0) return 0;
  if (value < 0) return count - 1;
  if (value >= count) return 0;
  return value;
}

// Call it only with the menu's side in c.side and the command fully written, because the packet is
// built from that command here.
void CommitCommand() {
  CCommandPhase& c = g_Battle.flow.command;
  const int side = c.side;
  SetCardMotion(side, CARD_MOTION_ACT);
  c.timer = 0;
  c.menuState = MENU_OPENING;
  // Cleared before the next menu is looked for; OpenCommandMenu sets it again if another local
  // side still has to choose.
  c.side = -1;
  if (g_Battle.mode == BATTLE_MODE_ONLINE) {
    SendBattleMessage(MakeCommandPacket(c.commands[side].skillId, c.commands[side].target));
  }
  // Side 0 goes first. When neither side needs a menu, the state becomes closed while a remote
  // command may still be awaited.
  if (!HasCommand(0) && g_Battle.sides[0].kind == SIDE_KIND_LOCAL) {
    OpenCommandMenu(0);
  } else if (HasCommand(1) || g_Battle.sides[1].kind != SIDE_KIND_LOCAL) {
    c.menuState = MENU_CLOSED;
  } else {
    OpenCommandMenu(1);
  }
}

}  // namespace

bool HasCommand(int side) {
  return std::wcscmp(g_Battle.flow.command.commands[side].skillId, COMMAND_NONE) != 0;
}

void ApplyForcedCommand(int side) {
  const wchar_t* forced = GetForcedCommand(side);
  if (forced) CopyId(g_Battle.flow.command.commands[side].skillId, forced);
}

void BeginCommandPhase() {
  CCommandPhase& c = g_Battle.flow.command;
  c.frames = 0;
  c.timer = 0;
  c.menuState = MENU_OPENING;
  c.side = -1;
  // Both commands are reset before anything is chosen, since HasCommand would otherwise take last
  // turn's command for this one's.
  for (int side = 0; side < 2; ++side) {
    CopyId(c.commands[side].skillId, COMMAND_NONE);
    const CBattleCard* card = GetActiveCard(side);
    c.commands[side].cardKey = card ? card->cardKey : 0;
  }
  for (int side = 0; side < 2; ++side) {
    const CBattleCard* card = GetActiveCard(side);
    g_Battle.sides[side].displayedHp = card ? card->hp : 0;
  }
  // Applied to both sides whatever their kind. A side with a forced command gets no menu, no CPU
  // choice and no wait for a packet.
  ApplyForcedCommand(0);
  ApplyForcedCommand(1);
  for (int side = 0; side < 2; ++side) {
    // Runs after the forced commands so that the CPU routine cannot replace one.
    if (g_Battle.sides[side].kind == SIDE_KIND_CPU && !HasCommand(side)) ChooseCpuCommand(side);
  }
  // Only one menu opens at a time; side 1 gets its own here only if side 0 needs none.
  if (!OpenCommandMenu(0)) OpenCommandMenu(1);
  g_Battle.flow.entered = 0;
}

// False, with nothing changed, for a side that is not played at this machine or already has its
// command.
bool OpenCommandMenu(int side) {
  if (g_Battle.sides[side].kind != SIDE_KIND_LOCAL || HasCommand(side)) return false;
  CCommandPhase& c = g_Battle.flow.command;
  c.timer = 0;
  c.side = side;
  c.menuState = MENU_OPENING;
  c.topCursor = 0;
  c.skillCursor = 0;
  CopyId(c.topEntries[0].id, COMMAND_NONE);
  CopyId(c.topEntries[1].id, COMMAND_NONE);
  std::wcsncpy(c.topEntries[0].label, L"Fight", 255);
  std::wcsncpy(c.topEntries[1].label, L"Switch", 255);
  c.topCount = 2;
  BuildSkillMenu(side);
  MoveCameraToSide(side);
  return true;
}

// The first two entries are always offered and usable. The list ends at 7, so at most five of the
// card's own skills fit and further ones are dropped.
void BuildSkillMenu(int side) {
  CCommandPhase& c = g_Battle.flow.command;
  auto fill = [&](int k, const wchar_t* id, const wchar_t* label, int cost, int kind, bool usable) {
    CSkillMenuEntry& e = c.skillEntries[k];
    CopyId(e.skillId, id);
    std::wcsncpy(e.label, label, 255);
    e.label[255] = L'\0';
    e.cost = cost;
    e.kind = kind;
    e.usable = usable;
  };
  fill(0, L"SKL_CMN_GUARD", L"Defend", 0, SKILL_KIND_DEFEND, true);
  fill(1, L"SKL_CMN_AVOID", L"Evade", 0, SKILL_KIND_EVADE, true);
  int count = 2;
  const CBattleCard* card = GetActiveCard(side);
  if (card) {
    std::vector<std::wstring> skills;
    GetCharacterSkills(card->characterId, card->level, &skills);
    for (const std::wstring& id : skills) {
      if (count >= 7) break;
      const CSkillRecord* record = GetSkillRecord(id);
      if (!record->selectable) continue;
      // A skill that costs too much or was already used up stays in the list; UpdateCommandMenu
      // refuses to choose it.
      const bool usable = g_Battle.sides[side].sp >= record->spCost && IsSkillUnused(side, id);
      fill(count++, id.c_str(), record->name, record->spCost, record->kind, usable);
    }
  }
  c.skillCount = count;
}

// Uses the same test as the decision in the switch menu, so that menu opens only if at least one
// card in it can be chosen.
bool CanSwitch(int side) {
  for (int i = 0; i < g_Battle.sides[side].cardCount; ++i)
    if (IsValidCommand(side, L"SKL_CMN_CHANGE", i)) return true;
  return false;
}

void UpdateCommandMenu(int side) {
  CCommandPhase& c = g_Battle.flow.command;
  const CActionStates& in = g_Battle.actions[side];
  CBattleCommand& command = c.commands[side];
  switch (c.menuState) {
    case MENU_OPENING:
      // Input is ignored until the timer passes 30, so a press that ended the previous menu does
      // not act in this one.
      if (c.timer > 30) {
        c.menuState = MENU_TOP;
        c.timer = 0;
      }
      break;
    case MENU_TOP:
      if (Pressed(in.up)) {
        c.topCursor = Wrap(c.topCursor - 1, c.topCount);
        c.timer = 0;
      }
      if (Pressed(in.down)) {
        c.topCursor = Wrap(c.topCursor + 1, c.topCount);
        c.timer = 0;
      }
      if (Pressed(in.decide)) {
        if (c.topCursor == 0) {
          // The lesson starts before the skill menu is entered, whose branch below then hands its
          // updates to the guide.
          if (g_Battle.mode == BATTLE_MODE_STORY && g_SaveData.systemFlags[SYSFLAG_TUTORIAL1_DONE] == 0 &&
              !IsFirstTutorialBattle()) {
            StartTutorialLesson(1);
          }
          c.menuState = MENU_SKILLS;
          c.timer = 0;
          PlaySoundEffect(kSoundDecideSmall);
        } else if (c.topCursor == 1 && CanSwitch(side)) {
          c.menuState = MENU_SWITCH;
          c.timer = 0;
          c.switchCursor = 0;
          PlaySoundEffect(kSoundDecideSmall);
        }
      }
      break;
    case MENU_SWITCH:
      // The cursor also stops on cards that cannot be switched to; the decision below tests the
      // one it stands on.
      if (Pressed(in.up)) {
        c.switchCursor = Wrap(c.switchCursor - 1, g_Battle.sides[side].cardCount);
        c.timer = 0;
      }
      if (Pressed(in.down)) {
        c.switchCursor = Wrap(c.switchCursor + 1, g_Battle.sides[side].cardCount);
        c.timer = 0;
      }
      if (Pressed(in.decide) && IsValidCommand(side, L"SKL_CMN_CHANGE", c.switchCursor)) {
        PlaySoundEffect(kSoundDecideSmall);
        CopyId(command.skillId, L"SKL_CMN_CHANGE");
        // The target of a switch is the card's index within the side, stored before CommitCommand
        // sends it.
        command.target = c.switchCursor;
        CommitCommand();
      } else if (Pressed(in.cancel) || Pressed(in.pause)) {
        c.menuState = MENU_TOP;
        c.timer = 0;
      }
      break;
    case MENU_SKILLS:
      // While the guide is active it takes the whole update: cursor, cancel and decide are not
      // read here until its state returns to 0.
      if (g_TutorialGuide.state != 0) {
        UpdateTutorialGuide();
        break;
      }
      if (Pressed(in.up)) {
        c.skillCursor = Wrap(c.skillCursor - 1, c.skillCount);
        c.timer = 0;
      }
      if (Pressed(in.down)) {
        c.skillCursor = Wrap(c.skillCursor + 1, c.skillCount);
        c.timer = 0;
      }
      // Cancel comes before decide here, so pressing both goes back. In the switch menu a valid
      // decision wins instead.
      if (Pressed(in.cancel) || Pressed(in.pause)) {
        c.menuState = MENU_TOP;
        c.timer = 0;
      } else if (Pressed(in.decide) && c.skillCursor < c.skillCount && c.skillEntries[c.skillCursor].usable) {
        PlaySoundEffect(kSoundDecideSmall);
        CopyId(command.skillId, c.skillEntries[c.skillCursor].skillId);
        CommitCommand();
      }
      break;
    default:
      break;
  }
}

void UpdateCommandPhase() {
  if (g_Battle.flow.entered) BeginCommandPhase();
  CCommandPhase& c = g_Battle.flow.command;
  for (int side = 0; side < 2; ++side) {
    const int kind = g_Battle.sides[side].kind;
    if (kind != SIDE_KIND_REMOTE) {
      // A commit by side 0 can set c.side to 1 within this loop, so side 1's menu may get its
      // first update in the same pass; it is still opening and reads no input.
      if (c.side == side && !HasCommand(side)) UpdateCommandMenu(side);
    } else if (!HasCommand(side)) {
      CBattlePacket packet;
      // Polled once per update without waiting. If no packet is there or it is not accepted, the
      // command stays empty and the next update tries again.
      if (ReceiveBattleMessage(BP_COMMAND, &packet) && AcceptBattlePacket(packet, BP_COMMAND, side)) {
        CopyId(c.commands[side].skillId, packet.skillId);
        c.commands[side].target = packet.target;
      }
    }
  }
  ++c.frames;
  ++c.timer;
  // Tested on the entering update too, so when forced commands and CPU choices fill both sides,
  // the phase ends in the update it began.
  if (HasCommand(0) && HasCommand(1)) {
    MoveCameraToCentre();
    AdvanceBattleState();
  }
}
