// What the battle and skill-script tests share: the game's tables built as the entry builds
// them, and a sound device that records what is loaded and plays nothing.
#pragma once

#include <string>
#include <vector>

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
