/*
 * Builds battles by hand for the rule tests, writing straight into the global battle, character,
 * skill and random tables that the rules read. SetUp fills the tables and resets both sides to no
 * cards and no command; a test then adds records, places cards, picks the active ones and fixes
 * the rolls. A character has to be added before a card of it is placed with full HP, because that
 * HP is looked up in the character table.
 */
#include "battle_fixture.h"

#include <algorithm>
#include <cwchar>

#include "skills/skill_scripts.h"
#include "data/growth_tables.h"
#include "data/random_table.h"
#include "data/save_data.h"
#include "data/value_table.h"
#include "platform/os/os.h"

std::string Narrow(const std::wstring& text) {
  return WideToUtf8(text);
}

void BattleRules::SetUp() {
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
  // The named skills' rules are hooks on their groups' lists.
  InstallSkillScripts();
  // With the table all zeros, a roll is 0 unless SetRolls gave it a value.
  std::fill(std::begin(g_RandomTable), std::end(g_RandomTable), 0);
  SetRandomCursor(0);

  g_Battle.mode = BATTLE_MODE_LOCAL;
  g_Battle.turn = 1;
  g_Battle.winner = -1;
  g_Battle.comebackFlag = 0;
  g_Battle.comebackTurn = 0;
  for (int s = 0; s < BATTLE_SIDE_COUNT; ++s) {
    CBattleSide& side = g_Battle.sides[s];
    side.kind = s == 0 ? SIDE_KIND_LOCAL : SIDE_KIND_CPU;
    side.sideNumber = s;
    side.sp = 3;
    side.activeCard = -1;
    side.displayedHp = 0;
    side.knockedOut = 0;
    side.turnsInPlay = 0;
    side.statuses.clear();
    side.usedOnceSkills.clear();
    side.cardCount = 0;
    for (CBattleCard& card : side.cards) card = CBattleCard{};
    SetCommand(s, L"ID_NONE");
  }
  g_Battle.flow.resolution.queue.clear();
  g_Battle.flow.resolution.priorityLevel = 2000;
  g_Battle.flow.resolution.phaseTimer = 0;
}

// These globals outlive the test, so what it left in them is dropped here.
void BattleRules::TearDown() {
  for (CBattleSide& side : g_Battle.sides) {
    side.statuses.clear();
    side.usedOnceSkills.clear();
  }
  g_Battle.flow.resolution.queue.clear();
  g_SaveData.cards.clear();
}

void BattleRules::AddCharacter(const CTestCharacter& c) {
  CCharacterRecord r{};
  // Copying one character less than the array holds keeps the terminator from the zeroed record.
  std::wcsncpy(r.name, c.id, CHARACTER_NAME_CHARS - 1);
  r.type = c.type;
  r.rarity = RARITY_C;
  r.category = CATEGORY_CHARACTER;
  r.baseHp = c.hp;
  r.baseAttack = c.attack;
  r.baseDefense = c.defense;
  r.baseDexterity = c.dexterity;
  r.baseSpeed = c.speed;
  r.baseLuck = c.luck;
  for (int i = 0; i < CHARACTER_SKILL_SLOTS; ++i) {
    // A null entry leaves its slot an empty string.
    if (c.skills[i]) std::wcsncpy(r.skillIds[i], c.skills[i], CHARACTER_ID_CHARS - 1);
  }
  g_CharacterTable[c.id] = r;
}

void BattleRules::AddSkill(const CTestSkill& s) {
  CSkillRecord r{};
  r.kind = s.kind;
  std::wcsncpy(r.name, s.id, SKILL_TEXT_CHARS - 1);
  r.selectable = s.selectable ? 1 : 0;
  r.spCost = s.spCost;
  r.learnLevel = 1;
  r.forgetLevel = 0;
  r.power = s.power;
  r.hits = s.hits;
  r.accuracy = s.accuracy;
  r.critical = s.critical;
  g_SkillTable[s.id] = r;
}

void BattleRules::PutCard(int side, int index, const wchar_t* id, int level, int hp) {
  CBattleCard& card = g_Battle.sides[side].cards[index];
  card = CBattleCard{};
  std::wcsncpy(card.characterId, id, BATTLE_ID_CHARS - 1);
  card.level = level;
  // A negative hp means full HP for the level; 0 is kept, which places a knocked-out card.
  card.hp = hp >= 0 ? hp : GetCharacterHp(id, level);
  card.cardKey = 10 + index;
  // The count covers the highest index used: placing card 2 first gives 3, and adding card 0 later
  // leaves it at 3.
  g_Battle.sides[side].cardCount = std::max(g_Battle.sides[side].cardCount, index + 1);
}

void BattleRules::SetActive(int side, int index) {
  g_Battle.sides[side].activeCard = index;
}

void BattleRules::SetRolls(std::initializer_list<int> rolls) {
  // Earlier rolls are wiped first: {40, 7} makes the draws 40, 7, then zeros.
  std::fill(std::begin(g_RandomTable), std::end(g_RandomTable), 0);
  int i = 0;
  for (int roll : rolls) g_RandomTable[i++] = roll;
  SetRandomCursor(0);
}

int BattleRules::Cursor() {
  return g_RandomCursor;
}

void BattleRules::SetCommand(int side, const wchar_t* skillId) {
  CBattleCommand& command = g_Battle.flow.command.commands[side];
  // The whole command is replaced, so nothing of the side's previous one remains.
  command = CBattleCommand{};
  std::wcsncpy(command.skillId, skillId, BATTLE_ID_CHARS - 1);
}
