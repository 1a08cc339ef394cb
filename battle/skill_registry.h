// The skill-script registry: the map that finds a skill's frame-timed script by its identifier.
//
// The skills and their scripts live above the battle engine: each group lists its identifiers
// with the name of the script that serves each and that script, and the lists are installed
// before the first battle (SetInstalledSkillScripts), so the engine never links to them
// directly. A battle start registers every installed identifier, finding its script by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "data/skill_table.h"

// One update of an executing action; true while it is still busy.
using SkillScript = bool (*)(CActionContext*);
// Makes an action's decided outcome happen on the field.
using OutcomeApplier = void (*)(CActionContext*);

// An identifier as its group lists it: the name of the script that serves it (null: registered
// with no script, the placeholder runs) and that script.
struct CSkillScriptBinding {
  const wchar_t* skillId;
  const wchar_t* scriptName;
  SkillScript script;
};

// What the attack calculation knows of one attack, for the hooks that join it.
struct CAttackParties {
  int attacker;
  int defender;
  const CBattleCard* cardA;
  const CBattleCard* cardD;
  int speedA;  // the attacker's speed with its statuses
};

// A skill's own rules inside the battle's common ones, given on the skill's line of its group's
// list (HOOKS in skills/cmn/skill_list.h). Every field is optional. The battle calls a hook at a
// fixed point of its rules; where several skills' hooks may apply at one point they run in the
// order the lists were installed (group by group, line by line).
struct CSkillHooks {
  // ---- as the skill of a command or an action ----
  // The queue priority of its action, whatever its kind's (0: its kind's).
  int fixedPriority = 0;
  // When its command is queued, after its priority is decided.
  void (*commandQueued)(int side, const CBattleCommand& command) = nullptr;
  // Its side may use it once a battle: it is marked used when its action starts, whatever the
  // result.
  bool oncePerBattle = false;
  // When its action's script has ended.
  void (*actionFinished)(const CActionContext& action) = nullptr;
  // For each landed hit: the base damage, before attack and defence.
  int (*attackBase)(CActionContext* action, const CAttackParties& parties, int base) = nullptr;
  // Once the hits are summed: after the defender's softening statuses, before its damage cuts.
  void (*attackTotal)(CActionContext* action, const CAttackParties& parties) = nullptr;
  // On a hit, after the defender's statuses were used up.
  void (*attackHit)(CActionContext* action, const CAttackParties& parties) = nullptr;
  // On a hit the attacker takes half the damage it dealt.
  bool recoil = false;
  // A skill the boss routine saves: taken when this says so, otherwise struck off its choices.
  bool (*bossTakes)(int side) = nullptr;

  // ---- as a status on a side (the status carries the skill's identifier) ----
  // Added to the queue priority of the side's attacks.
  int attackPriorityBonus = 0;
  // On the defender: each hit's chance, after Evade and before the cap at 100.
  int (*hitChance)(int chance, int kind) = nullptr;
  // On the defender: the summed damage, before the attack's own last word (attackTotal).
  int (*softenBlow)(int amount) = nullptr;
  // On the defender: the damage after the attack's own last word.
  int (*cutDamage)(int amount) = nullptr;
  // On the defender: ends when a close-combat attack hits.
  bool endsOnCloseCombatHit = false;
  // On the defender: a bullet rain that hits is turned back on the attacker, with this effect
  // animation (-1: none).
  int deflectAnimation = -1;
  // The side cannot act: its command is the stun and any action it starts fumbles.
  bool sealsAction = false;
  // The side's command must be this one (the first such status in the lists wins; a seal wins
  // over all).
  const wchar_t* forcedCommand = nullptr;
  // The side's SP gain each turn is this, whatever the die says (0: the die's).
  int fixedSpGain = 0;

  // ---- for every side with a card in play, whatever it chose ----
  // Once both commands are queued: the follow-up actions of the side.
  void (*commandsQueued)(int side, const CBattleCard& card) = nullptr;
  // When its card's HP is down to 0: true when the hook saved it from the knock-out.
  bool (*knockedOut)(int side, const CBattleCard& card) = nullptr;
  // On an attack against the side's card, after the damage is decided: a dodge (true) or not.
  bool (*dodgeAttack)(CActionContext* action, int kind, int defender, const CBattleCard& cardD) = nullptr;

  // ---- as a skill the card entering play knows ----
  // Queued as an action of the side when the card is switched in.
  bool entryAttack = false;
};

struct CSkillHookBinding {
  const wchar_t* skillId;
  const CSkillHooks* hooks;
};

// The installed bindings, in the order they were given.
extern std::vector<CSkillScriptBinding> g_SkillScriptBindings;
extern std::map<std::wstring, SkillScript> g_SkillScripts;

// Replaces the installed bindings (the list is copied) and with them the scripts by name; a name
// bound more than once keeps its first script. Identifiers not listed get no map entry.
void SetInstalledSkillScripts(const CSkillScriptBinding* bindings, int count);
// The installed script of that name, null when there is none.
SkillScript FindInstalledSkillScript(const wchar_t* name);
// Refills g_SkillScripts from the installed bindings and rewrites the rules by kind (g_SkillKinds).
void RegisterSkillScripts();
// The script registered for the identifier; null when it is missing or registered with none.
SkillScript FindSkillScript(const wchar_t* skillId);

// The installed hooks, in the order they were given.
extern std::vector<CSkillHookBinding> g_SkillHookBindings;
// Replaces the installed hooks (the list is copied); an identifier given twice keeps its first.
void SetInstalledSkillHooks(const CSkillHookBinding* bindings, int count);
// The hooks of the identifier; hooks with nothing set when it has none.
const CSkillHooks& SkillHooksOf(const wchar_t* skillId);
