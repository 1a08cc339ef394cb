/*
 * Checks the value table's fixed and random lookups, and the float arithmetic that callers do with
 * the results. GetValue answers a value's minimum, while GetRandomValue takes one roll to pick a
 * point between minimum and maximum. Rolls come from the global g_RandomTable at g_RandomCursor,
 * so the tests set both to choose the roll.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/random_table.h"
#include "data/value_table.h"

namespace {

class ValueTable : public ::testing::Test {
 protected:
  void SetUp() override { BuildValueTable(); }
  // Puts `value` at entry 0 and the cursor on it.
  static void NextRollIs(int value) {
    // The entry is not put back afterwards, so a later test in the same process that depends on a
    // roll has to set its own.
    g_RandomTable[0] = value;
    SetRandomCursor(0);
  }
};

TEST_F(ValueTable, FixedValuesAreTheMinimum) {
  const struct {
    const wchar_t* id;
    float value;
  } cases[] = {
      {L"VLE_BATTLE_DAMAGE", 0.9f},    {L"VLE_EXP_C", 15.0f},         {L"VLE_EXP_UR", 100.0f},
      {L"VLE_STAR_SR", 100.0f},        {L"VLE_PARA_UP", 20.0f},       {L"VLE_PARA_UPUP", 30.0f},
      {L"VLE_PARA_DN", -20.0f},        {L"VLE_PARA_DNDN", -30.0f},    {L"VLE_SKL_POWER", 0.033f},
      {L"VLE_DORVAZZ_PROB_C", 300.0f}, {L"VLE_DORVAZZ_PRICE", 50.0f}, {L"VLE_DORVAZZ_SELL_UR", 500.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(GetValue(c.id), c.value) << c.id;
  EXPECT_EQ(g_ValueTable.size(), 27u);
}

TEST_F(ValueTable, UnknownIdentifiersAnswerZeroWithoutDrawing) {
  // An arbitrary start position: a single draw would move the cursor on by one, to 124.
  SetRandomCursor(123);
  for (const wchar_t* id : {L"", L"VLE_NOTHING", L"vle_exp_c", L"VLE_EXP_C "}) {
    EXPECT_EQ(GetValue(id), 0.0f);
    EXPECT_EQ(GetRandomValue(id), 0.0f);
  }
  EXPECT_EQ(g_RandomCursor, 123);
}

TEST_F(ValueTable, RandomValueSpansMinToMaxInOneDraw) {
  NextRollIs(0);
  EXPECT_EQ(GetRandomValue(L"VLE_BATTLE_DAMAGE"), 0.9f);
  EXPECT_EQ(g_RandomCursor, 1);
  NextRollIs(99);
  EXPECT_EQ(GetRandomValue(L"VLE_BATTLE_DAMAGE"), 1.0f);
  // Rolls 0 and 99 give the two ends, so the divisor is 99: 0.9 + 0.1 * 50 / 99 = 0.9505. Dividing
  // by 100 would give 0.95, outside the tolerance.
  NextRollIs(50);
  EXPECT_NEAR(GetRandomValue(L"VLE_BATTLE_DAMAGE"), 0.9505f, 1e-4f);
  // A value whose minimum equals its maximum still consumes its roll.
  NextRollIs(73);
  EXPECT_EQ(GetRandomValue(L"VLE_STAR_C"), 20.0f);
  EXPECT_EQ(g_RandomCursor, 1);
}

TEST_F(ValueTable, FactorsStayInSinglePrecision) {
  // Callers multiply by these factors in float. Widening the stored float to double changes
  // the truncated result, which would split two machines of an online battle.
  const float skillPower = GetValue(L"VLE_SKL_POWER");
  // The stored float lies just below 0.033, so the exact product is just under 99. Float rounds it
  // up to 99 before the cast; double keeps the shortfall and the cast cuts it to 98.
  EXPECT_EQ(static_cast<int>(3000.0f * skillPower), 99);                      // power 100 at level 30
  EXPECT_EQ(static_cast<int>(3000.0 * static_cast<double>(skillPower)), 98);  // the wrong way
  NextRollIs(0);
  const float spread = GetRandomValue(L"VLE_BATTLE_DAMAGE");
  EXPECT_EQ(static_cast<int>(100.0f * spread), 90);
  EXPECT_EQ(static_cast<int>(100.0 * static_cast<double>(spread)), 89);
}

TEST_F(ValueTable, RowsAndRebuild) {
  EXPECT_EQ(GetValueRow(0).id, L"VLE_BATTLE_DAMAGE");
  EXPECT_EQ(GetValueRow(26).id, L"VLE_DORVAZZ_SELL_UR");
  const CValueRow power = GetValueRow(15);
  EXPECT_EQ(power.min, 0.033f);
  EXPECT_EQ(power.max, 0.03f);
  for (int bad : {-1, 27, 1000}) {
    try {
      GetValueRow(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Value retrieve error: Invalid index.");
    }
  }
  BuildValueTable();
  EXPECT_EQ(g_ValueTable.size(), 27u);
  ClearValueTable();
  EXPECT_TRUE(g_ValueTable.empty());
  EXPECT_EQ(GetValue(L"VLE_EXP_C"), 0.0f);
}

}  // namespace
