// Status effects on a battle side: raised or lowered stats, seals, charges and markers that
// other rules find by name (usually the identifier of the skill that made them).
#pragma once

#include <vector>

enum CardStat {
  CARD_STAT_ATTACK = 0,
  CARD_STAT_DEFENSE = 1,
  CARD_STAT_SPEED = 2,
  CARD_STAT_DEXTERITY = 3,
  CARD_STAT_LUCK = 4,
};
constexpr int CARD_STAT_COUNT = 5;
constexpr int STATUS_NAME_CHARS = 64;

struct CStatusEffect {
  wchar_t name[STATUS_NAME_CHARS];
  int elapsedTurns;
  bool up[CARD_STAT_COUNT];
  bool upUp[CARD_STAT_COUNT];
  bool down[CARD_STAT_COUNT];
  bool downDown[CARD_STAT_COUNT];
  int spPerTurn;
  int durationTurns;  // > 0: removed at the turn start at which elapsedTurns reaches it
  int uses;           // > 0: one is taken per hit taken; removed when none is left
};

// Name copied (at most 63 characters), no flags, no SP, no turn or use limit (-1).
CStatusEffect* MakeStatusEffect(CStatusEffect* out, const wchar_t* name);
// False for a null list; true when any status has exactly that name.
bool StatusListContains(const std::vector<CStatusEffect>* statuses, const wchar_t* name);

// The percentage by which a list's stat flags change one stat (0 for a null list).
int SumAttackModifier(const std::vector<CStatusEffect>* statuses);
int SumDefenseModifier(const std::vector<CStatusEffect>* statuses);
int SumSpeedModifier(const std::vector<CStatusEffect>* statuses);
int SumDexterityModifier(const std::vector<CStatusEffect>* statuses);
int SumLuckModifier(const std::vector<CStatusEffect>* statuses);
