// Making a decided outcome happen at the skill script's apply frame: damage (with deflection,
// recoil and the comeback tracking), healing, the support results, the entry attacks of a
// switched-in card and the placeholder script of a skill without one. Nothing here draws a
// random number.
#include <cwchar>
#include <string>
#include <vector>

#include "battle/banners.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/outcome.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "data/character_table.h"
#include "data/skill_table.h"
#include "online/services/steam_manager.h"
#include "platform/os/os.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/game_sounds.h"
#include "skills/effects/effect_services.h"

namespace {

bool ActiveCardIsDown(int side) {
  const CBattleCard* card = GetActiveCard(side);
  return card && card->hp == 0;
}

bool ActiveCardIsUp(int side) {
  const CBattleCard* card = GetActiveCard(side);
  return card && card->hp > 0;
}

}  // namespace

void ApplyDamage(CActionContext* action) {
  const int attacker = action->side;
  const int defender = OtherSide(attacker);
  DebugLog("Damage apply. Battle turn: %d. Player side: %d.", g_Battle.turn, attacker);
  // No card in play on the defending side: nothing to hit, nothing shown, no HP changed.
  if (!GetActiveCard(defender)) return;

  int target = defender;
  const int amount = action->amount;
  bool shieldCounter = false;
  const int kind = FindSkill(action->skillId)->kind;

  if (kind == SKILL_KIND_BULLET_RAIN && action->result == ACTION_RESULT_HIT) {
    for (const CSkillHookBinding& mirror : g_SkillHookBindings) {
      if (mirror.hooks->deflectAnimation < 0 || !HasStatusEffect(defender, mirror.skillId)) continue;
      target = attacker;
      SpawnEffectAnimation(mirror.hooks->deflectAnimation, defender, nullptr, 1.5f, 0, false);
      ShowSideBanner(L"Deflected shots!", defender);
      PlaySoundEffect(kSoundEtcShield, true, false);
      if (g_Battle.sides[defender].kind == SIDE_KIND_LOCAL) shieldCounter = true;
    }
  }

  if (action->result == ACTION_RESULT_HIT) {
    ShowBattlePopup(target, POPUP_DAMAGE, amount);
    SetCardMotion(target, CARD_MOTION_HURT);
    PlaySoundEffect(action->critical != 0 ? kSoundVasteloCriticalDamage : kSoundVasteloDamage, true, false);
  } else {
    ShowBattlePopup(target, POPUP_MISS, 0);
    SetCardMotion(target, CARD_MOTION_DODGE);
    PlaySoundEffect(kSoundPelnofuDodge, true, false);
  }

  // A qualification this very call earns is held back until the recoil is known.
  const bool wasClear = g_Battle.comebackFlag == 0;
  DamageActiveCard(target, amount);
  const bool newlySet = wasClear && g_Battle.comebackFlag != 0;
  if (newlySet) g_Battle.comebackFlag = 0;
  if (g_Battle.comebackFlag != 0 && ActiveCardIsDown(target) && g_Battle.turn == g_Battle.comebackTurn) {
    DebugLog("Reversal achievement qualification canceled.");
    g_Battle.comebackFlag = 0;
  }

  if (shieldCounter && ActiveCardIsDown(target) && g_SteamManager) {
    g_SteamManager->UnlockAchievement(ACH_INDEX_SHIELDCOUNTER);
  }

  int recoil = 0;
  if (action->result == ACTION_RESULT_HIT && SkillHooksOf(action->skillId).recoil)
    recoil = action->amount / 2;
  if (recoil == 0) {
    if (newlySet) {
      DebugLog("Player is now valid for reversal achievement1.");
      g_Battle.comebackFlag = 1;
      g_Battle.comebackTurn = g_Battle.turn;
    }
    return;
  }
  // The extra message of a recoil skill shows only when the recoil really happened.
  action->special = 1;
  ShowBattlePopup(attacker, POPUP_DAMAGE, recoil);
  SetCardMotion(attacker, CARD_MOTION_HURT);
  DamageActiveCard(attacker, recoil);
  if (ActiveCardIsUp(attacker) && newlySet) {
    DebugLog("Player is now valid for reversal achievement2.");
    g_Battle.comebackFlag = 1;
    g_Battle.comebackTurn = g_Battle.turn;
  }
}

void ApplyHeal(CActionContext* action) {
  if (action->result == ACTION_RESULT_SUCCESS) {
    ShowBattlePopup(action->side, POPUP_HEAL, action->amount);
  }
  HealActiveCard(action->side, action->amount);
}

void ShowSelfSupportResult(CActionContext* action) {
  ShowBattlePopup(action->side, action->result == ACTION_RESULT_SUCCESS ? POPUP_SUCCESS : POPUP_FAILURE, 0);
}

void ShowFoeSupportResult(CActionContext* action) {
  ShowBattlePopup(OtherSide(action->side),
                  action->result == ACTION_RESULT_SUCCESS ? POPUP_SUCCESS : POPUP_MISS, 0);
}

void QueueEntryTriggers(CActionContext* action) {
  const int side = action->side;
  const CBattleCard* card = GetActiveCard(side);
  if (!card) return;
  std::vector<std::wstring> skills;
  GetCharacterSkills(card->characterId, card->level, &skills);
  CResolutionState& resolution = g_Battle.flow.resolution;
  for (const CSkillHookBinding& trigger : g_SkillHookBindings) {
    if (!trigger.hooks->entryAttack || !ContainsString(skills, trigger.skillId)) continue;
    const wchar_t* id = trigger.skillId;
    CActionContext entry{};
    entry.runnable = 0;
    entry.priority = resolution.priorityLevel;
    entry.side = side;
    std::wcsncpy(entry.skillId, id, BATTLE_ID_CHARS - 1);
    entry.target = -1;
    entry.cardKey = card->cardKey;
    // The action passed in may live in this queue: it is not touched after the append.
    resolution.queue.push_back(entry);
  }
}

bool UnimplementedSkillScript(CActionContext* action) {
  const int t = g_Battle.flow.resolution.phaseTimer;
  if (t == 32) SetCardMotion(action->side, CARD_MOTION_ACT);
  if (t == 128) ShowSideBanner(L"Unimplemented", action->side);
  return t <= 192;
}
