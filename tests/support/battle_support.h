// What the battle and skill-script tests share: the game's tables built as the entry builds
// them, a battle begun on two parties of the test's choosing, and a sound device that records
// what is loaded and plays nothing.
#pragma once

#include <cwchar>
#include <string>
#include <vector>

#include "battle/battle_flow.h"
#include "battle/battle_records.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "shell/audio.h"
#include "skills/skill_scripts.h"

namespace test_support {

// The data tables, the skill scripts and the built-in random table with its cursor at 0.
inline void BuildBattleTables() {
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
  InstallSkillScripts();
  MakeBuiltInRandomTable(g_RandomTable);
  g_RandomCursor = 0;
}

// One card of a test party: the character and its level.
struct CTestCard {
  const wchar_t* id;
  int level;
};

// Both parties straight into g_BattleSetup (each card at its level's HP, card keys 10, 11, ...
// for side 0 and 20, 21, ... for side 1) and BeginBattleRules: a CPU side starts with its first
// card in play, any other side with none.
inline void BeginPartiesBattle(const std::vector<CTestCard>& party0, const std::vector<CTestCard>& party1,
                               int kind0 = SIDE_KIND_CPU, int kind1 = SIDE_KIND_CPU,
                               int mode = BATTLE_MODE_LOCAL) {
  const std::vector<CTestCard>* parties[2] = {&party0, &party1};
  const int kinds[2] = {kind0, kind1};
  g_BattleSetup.mode = mode;
  for (int side = 0; side < 2; ++side) {
    g_BattleSetup.sideKind[side] = kinds[side];
    g_BattleSetup.sideNumber[side] = side;
    g_BattleSetup.cardCount[side] = static_cast<int>(parties[side]->size());
    for (size_t i = 0; i < parties[side]->size(); ++i) {
      CBattleCard& card = g_BattleSetup.cards[side][i];
      card = CBattleCard{};
      std::wcsncpy(card.characterId, (*parties[side])[i].id, 63);
      card.level = (*parties[side])[i].level;
      card.hp = GetCharacterHp(card.characterId, card.level);
      card.cardKey = 10 * (side + 1) + static_cast<int>(i);
    }
  }
  BeginBattleRules();
}

// The sound files loaded through RecordLoad, in order; a load's handle is its place in the list.
inline std::vector<std::wstring>& LoadedSounds() {
  static std::vector<std::wstring> loaded;
  return loaded;
}
inline int RecordLoad(const wchar_t* path) {
  LoadedSounds().push_back(path);
  return static_cast<int>(LoadedSounds().size());
}

// A sound device whose loads go to `load` (its answer is the handle); it never plays, and no
// sound is ever playing.
inline CSoundDevice RecordingSoundDevice(int (*load)(const wchar_t* path)) {
  return {load,
          [](int, int) { return 0; },
          [](int, int, int) { return 0; },
          [](int) { return 0; },
          [](int) { return 0; },
          [](int) { return 0; }};
}

// Every image, model and font handle of g_Battle set to none, so that EndBattle called without a
// BeginBattle frees nothing.
inline void ForgetBattleHandles() {
  for (int* h : {&g_Battle.backgroundImage, &g_Battle.cardBackImage, &g_Battle.sphereImage,
                 &g_Battle.barImage, &g_Battle.messageImage, &g_Battle.shadowModel, &g_Battle.smallFont,
                 &g_Battle.mediumFont, &g_Battle.largeFont})
    *h = -1;
  for (int& h : g_Battle.dieImages) h = -1;
  for (int& h : g_Battle.damageDigitImages) h = -1;
  for (int& h : g_Battle.healDigitImages) h = -1;
  g_Battle.guidePortrait = 0;
}

}  // namespace test_support
