// Shared by the battle fuzz targets: the tables built once and a battle whose remote side 1
// holds three cards (active, living, knocked out) for the receive checks.
#pragma once

#include <cstdlib>
#include <cwchar>

#include "battle/battle_records.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/skill_table.h"
#include "data/value_table.h"

// The built-in tables, once.
inline void BuildFuzzTables() {
  static bool built = false;
  if (built) return;
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
  built = true;
}

inline void PrepareFuzzBattle() {
  BuildFuzzTables();
  for (int s = 0; s < BATTLE_SIDE_COUNT; ++s) {
    CBattleSide& side = g_Battle.sides[s];
    side.kind = s == 0 ? SIDE_KIND_LOCAL : SIDE_KIND_REMOTE;
    side.sp = 5;
    side.statuses.clear();
    side.usedOnceSkills.clear();
    side.cardCount = 3;
    side.activeCard = 0;
    for (int i = 0; i < 3; ++i) {
      CBattleCard& card = side.cards[i];
      std::wcsncpy(card.characterId, L"CHR_HAZZELIND", BATTLE_ID_CHARS - 1);
      card.level = 20;
      card.hp = i == 2 ? 0 : GetCharacterHp(card.characterId, card.level);
      card.cardKey = 10 + i;
    }
  }
}
