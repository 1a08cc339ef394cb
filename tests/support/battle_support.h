// What the battle and skill-script tests share: the game's tables built as the entry builds
// them, and a sound device that records what is loaded and plays nothing.
#pragma once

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

}  // namespace test_support
