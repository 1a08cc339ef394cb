// Experience needed for each card level and the growth that each of the twelve curves adds to
// HP and to the five parameters at each level.
#pragma once

constexpr int CARD_LEVEL_MAX = 30;
constexpr int GROWTH_CURVE_COUNT = 12;

extern const int g_BuiltInExpTable[CARD_LEVEL_MAX];
extern const int g_BuiltInHpGrowth[CARD_LEVEL_MAX][GROWTH_CURVE_COUNT];    // [level-1][curve-1]
extern const int g_BuiltInParaGrowth[CARD_LEVEL_MAX][GROWTH_CURVE_COUNT];  // [level-1][curve-1]

// Run-time copies, filled by BuildGrowthTables; row 0 and column 0 stay 0.
extern int g_ExpThresholds[CARD_LEVEL_MAX + 1];                       // [level]
extern int g_HpGrowth[GROWTH_CURVE_COUNT + 1][CARD_LEVEL_MAX + 1];    // [curve][level]
extern int g_ParaGrowth[GROWTH_CURVE_COUNT + 1][CARD_LEVEL_MAX + 1];  // [curve][level]

// Throw std::invalid_argument outside their ranges.
int GetExpValue(int level);
int GetHpGrowthValue(int curve, int level);
int GetParaGrowthValue(int curve, int level);
void BuildGrowthTables();
