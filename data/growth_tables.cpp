/*
 * Holds the fixed experience and growth tables and hands them out in two ways: through getters
 * that check their 1-based arguments, and through run-time arrays indexed directly by curve and
 * level. BuildGrowthTables fills the arrays by calling the getters for every valid pair, so both
 * ways give the same numbers once it has run. Until then the arrays hold zeros, as static storage
 * does, so code that reads them directly has to run after it; the getters need no preparation. The
 * built-in growth tables are stored level first and the run-time ones curve first, so the indices
 * cannot be carried over unchanged.
 */
#include "data/growth_tables.h"

#include <stdexcept>

// clang-format off
// Total experience a card needs to reach each level (level 1 needs none).
const int g_BuiltInExpTable[CARD_LEVEL_MAX] = {
    0,    50,   145,  250,  380,  525,  715,  955,  1210,  1480,
    1770, 2110, 2510, 2940, 3390, 3860, 4350, 4880, 5460,  6090,
    6770, 7395, 8070, 8895, 9670, 10495, 11470, 12495, 13570, 14720,
};

// HP added at each level. Columns are the curves: early A-D, average A-D, late A-D.
// Early curves grow fast and flatten, late curves start low and climb; no column ever falls.
const int g_BuiltInHpGrowth[CARD_LEVEL_MAX][GROWTH_CURVE_COUNT] = {
    {  5,   5,   4,   3,   3,   2,   2,   2,   2,   1,   1,   1},  // level 1
    { 10,  10,   9,   7,   7,   5,   4,   4,   4,   2,   2,   2},  // level 2
    { 15,  15,  13,  11,  10,   8,   6,   6,   7,   3,   3,   3},  // level 3
    { 21,  20,  18,  15,  14,  10,   8,   8,   9,   4,   4,   4},  // level 4
    { 27,  26,  23,  19,  19,  14,  11,  10,  12,   5,   5,   5},  // level 5
    { 34,  33,  28,  24,  24,  18,  15,  13,  15,   6,   6,   6},  // level 6
    { 42,  40,  34,  29,  30,  24,  19,  16,  17,   8,   7,   7},  // level 7
    { 52,  49,  40,  35,  37,  30,  24,  20,  20,   9,   8,   9},  // level 8
    { 62,  59,  47,  42,  45,  37,  30,  24,  23,  11,  10,  10},  // level 9
    { 75,  70,  55,  50,  55,  45,  37,  29,  27,  14,  12,  12},  // level 10
    { 92,  85,  67,  61,  68,  55,  46,  35,  33,  18,  15,  15},  // level 11
    {114, 106,  83,  76,  87,  67,  56,  44,  42,  25,  19,  19},  // level 12
    {139, 129, 101,  94, 108,  80,  69,  53,  53,  33,  25,  24},  // level 13
    {165, 153, 121, 112, 129,  95,  82,  64,  66,  43,  32,  31},  // level 14
    {190, 175, 140, 130, 150, 110,  95,  75,  80,  55,  40,  38},  // level 15
    {215, 196, 160, 148, 169, 126, 108,  87,  99,  71,  52,  48},  // level 16
    {240, 218, 182, 168, 189, 144, 122, 101, 123,  92,  69,  63},  // level 17
    {266, 239, 204, 188, 208, 164, 137, 117, 151, 117,  90,  81},  // level 18
    {291, 260, 225, 207, 228, 184, 153, 133, 180, 143, 112, 100},  // level 19
    {315, 280, 245, 225, 250, 205, 170, 150, 210, 170, 135, 120},  // level 20
    {339, 300, 262, 242, 273, 227, 188, 168, 240, 197, 158, 142},  // level 21
    {362, 320, 279, 258, 298, 250, 208, 187, 273, 226, 183, 166},  // level 22
    {385, 339, 294, 273, 323, 275, 230, 208, 306, 257, 210, 193},  // level 23
    {406, 358, 310, 287, 349, 300, 252, 229, 341, 288, 237, 219},  // level 24
    {425, 375, 325, 300, 375, 325, 275, 250, 375, 320, 265, 245},  // level 25
    {442, 391, 340, 311, 401, 351, 299, 271, 409, 353, 294, 270},  // level 26
    {457, 406, 355, 321, 428, 378, 325, 293, 444, 386, 323, 295},  // level 27
    {471, 421, 370, 331, 456, 405, 352, 315, 480, 421, 354, 320},  // level 28
    {485, 435, 385, 340, 483, 433, 379, 338, 515, 456, 385, 345},  // level 29
    {500, 450, 400, 350, 510, 460, 405, 360, 550, 490, 415, 370},  // level 30
};

// The same for each of the five parameters (Attack, Defense, Dexterity, Speed, Luck).
const int g_BuiltInParaGrowth[CARD_LEVEL_MAX][GROWTH_CURVE_COUNT] = {
    {  3,   3,   3,   3,   2,   2,   2,   2,   1,   1,   1,   1},  // level 1
    {  7,   7,   7,   7,   5,   5,   4,   4,   2,   2,   2,   2},  // level 2
    { 11,  11,  11,  10,   7,   7,   6,   6,   4,   3,   3,   3},  // level 3
    { 15,  15,  15,  14,  10,  10,   8,   8,   5,   4,   4,   4},  // level 4
    { 19,  19,  19,  18,  13,  13,  10,  10,   7,   5,   5,   5},  // level 5
    { 24,  24,  24,  22,  16,  16,  12,  12,   9,   6,   6,   6},  // level 6
    { 30,  30,  29,  26,  19,  19,  14,  14,  11,   8,   8,   7},  // level 7
    { 36,  36,  34,  30,  23,  22,  16,  16,  13,  10,   9,   8},  // level 8
    { 42,  42,  39,  34,  26,  25,  18,  18,  15,  12,  10,   9},  // level 9
    { 48,  47,  43,  37,  30,  28,  20,  20,  17,  14,  12,  10},  // level 10
    { 54,  52,  46,  40,  34,  31,  22,  22,  19,  17,  14,  11},  // level 11
    { 60,  57,  49,  43,  38,  34,  24,  24,  22,  19,  16,  13},  // level 12
    { 66,  62,  51,  45,  42,  37,  26,  26,  25,  23,  18,  14},  // level 13
    { 71,  66,  53,  47,  46,  40,  28,  28,  28,  26,  20,  15},  // level 14
    { 76,  69,  55,  49,  50,  43,  30,  30,  31,  29,  22,  17},  // level 15
    { 80,  72,  57,  50,  54,  46,  32,  32,  34,  32,  24,  19},  // level 16
    { 84,  74,  58,  52,  58,  49,  35,  34,  36,  35,  26,  21},  // level 17
    { 87,  77,  60,  53,  62,  52,  38,  36,  39,  38,  28,  23},  // level 18
    { 90,  78,  61,  54,  66,  55,  40,  38,  42,  41,  30,  25},  // level 19
    { 93,  80,  62,  55,  70,  58,  43,  40,  46,  44,  32,  27},  // level 20
    { 96,  81,  63,  56,  74,  61,  46,  42,  50,  48,  35,  29},  // level 21
    { 98,  82,  64,  57,  78,  65,  49,  44,  56,  52,  37,  32},  // level 22
    {100,  83,  65,  58,  83,  69,  52,  46,  62,  57,  40,  34},  // level 23
    {102,  84,  66,  59,  87,  73,  55,  48,  68,  62,  44,  38},  // level 24
    {104,  85,  67,  59,  92,  77,  58,  50,  76,  68,  48,  41},  // level 25
    {105,  86,  68,  59,  97,  81,  61,  52,  85,  74,  53,  46},  // level 26
    {107,  87,  68,  59, 103,  86,  65,  54,  97,  82,  59,  51},  // level 27
    {108,  88,  69,  60, 108,  91,  68,  56, 110,  89,  66,  57},  // level 28
    {109,  89,  69,  60, 114,  95,  72,  58, 123,  97,  73,  64},  // level 29
    {110,  90,  70,  60, 120, 100,  75,  60, 135, 105,  80,  70},  // level 30
};
// clang-format on

int g_ExpThresholds[CARD_LEVEL_MAX + 1];
// One larger in each dimension, so that 1-based numbers index it without the -1 the built-in table
// needs. The order is turned round as well: g_HpGrowth[3][10] is 55, which the built-in table
// holds at [9][2].
int g_HpGrowth[GROWTH_CURVE_COUNT + 1][CARD_LEVEL_MAX + 1];
// Same shape and index order as g_HpGrowth: g_ParaGrowth[9][30] is 135, taken from [29][8] of the
// built-in table.
int g_ParaGrowth[GROWTH_CURVE_COUNT + 1][CARD_LEVEL_MAX + 1];

// Gives the running total for a level, not the step from the level before: level 3 gives 145,
// which is 95 more than level 2.
int GetExpValue(int level) {
  // Checked before the subtraction below, since level 0 would read in front of the table and level
  // 31 behind it.
  if (level < 1 || level > CARD_LEVEL_MAX) {
    throw std::invalid_argument("Exp value retrieve error: Invalid level index.");
  }
  return g_BuiltInExpTable[level - 1];
}

// Curves 1-4 are the early ones, 5-8 the average ones and 9-12 the late ones. Curve 5 at level 10
// reads row 9, column 4, and gives 55.
int GetHpGrowthValue(int curve, int level) {
  // The curve is tested first, so a call with both arguments wrong reports the curve. Without this
  // test curve 13 would step past the end of its row, where the next level's values lie.
  if (curve < 1 || curve > GROWTH_CURVE_COUNT) {
    throw std::invalid_argument("HP value retrieve error: Invalid index.");
  }
  if (level < 1 || level > CARD_LEVEL_MAX) {
    throw std::invalid_argument("HP value retrieve error: Invalid level index.");
  }
  return g_BuiltInHpGrowth[level - 1][curve - 1];
}

// Follows the same steps as GetHpGrowthValue on the parameter table; the messages start with
// "Para" so that a caught exception tells which of the two lookups failed.
int GetParaGrowthValue(int curve, int level) {
  if (curve < 1 || curve > GROWTH_CURVE_COUNT) {
    throw std::invalid_argument("Para value retrieve error: Invalid index.");
  }
  if (level < 1 || level > CARD_LEVEL_MAX) {
    throw std::invalid_argument("Para value retrieve error: Invalid level index.");
  }
  // Level picks the row and curve the column: curve 1 at level 5 reads [4][0], which is 19.
  return g_BuiltInParaGrowth[level - 1][curve - 1];
}

// Copies the built-in tables into the run-time arrays. Nothing is accumulated, so a second call
// writes the same values again.
void BuildGrowthTables() {
  // Both loops start at 1 and end at the limits the getters accept, so no call in here throws.
  for (int level = 1; level <= CARD_LEVEL_MAX; ++level) {
    for (int curve = 1; curve <= GROWTH_CURVE_COUNT; ++curve) {
      // The indices change places here: the getter reads [level - 1][curve - 1] and the result is
      // stored at [curve][level].
      g_HpGrowth[curve][level] = GetHpGrowthValue(curve, level);
      g_ParaGrowth[curve][level] = GetParaGrowthValue(curve, level);
    }
  }
  // Set by hand because GetExpValue throws for level 0.
  g_ExpThresholds[0] = 0;
  for (int level = 1; level <= CARD_LEVEL_MAX; ++level) {
    // The entries rise strictly from level to level, and AddCardExp relies on that when it looks
    // for the first threshold above a card's total. A total of 100 lies between entry 2 (50) and
    // entry 3 (145), so it means level 2.
    g_ExpThresholds[level] = GetExpValue(level);
  }
}
