/*
 * Holds the compiled-in tuning numbers and serves them by identifier, either as a fixed minimum or
 * as a random value within the row's range. Lookups go to g_ValueTable, not to the built-in rows,
 * so BuildValueTable has to run first; until then every identifier counts as unknown and yields 0.
 */
#include "data/value_table.h"

#include <stdexcept>

#include "data/random_table.h"

// Row 15 holds a minimum above its maximum; only the minimum is ever read.
const CValueRow g_BuiltInValues[BUILT_IN_VALUE_COUNT] = {
    // identifier                min     max
    {L"VLE_BATTLE_DAMAGE", 0.9f, 1.0f},
    {L"VLE_EXP_C", 15.0f, 15.0f},
    {L"VLE_EXP_UC", 30.0f, 30.0f},
    {L"VLE_EXP_R", 40.0f, 40.0f},
    {L"VLE_EXP_SR", 60.0f, 60.0f},
    {L"VLE_EXP_UR", 100.0f, 100.0f},
    {L"VLE_STAR_C", 20.0f, 20.0f},
    {L"VLE_STAR_UC", 40.0f, 40.0f},
    {L"VLE_STAR_R", 60.0f, 60.0f},
    {L"VLE_STAR_SR", 100.0f, 100.0f},
    {L"VLE_STAR_UR", 200.0f, 200.0f},
    {L"VLE_PARA_UP", 20.0f, 20.0f},
    {L"VLE_PARA_UPUP", 30.0f, 30.0f},
    {L"VLE_PARA_DN", -20.0f, -20.0f},
    {L"VLE_PARA_DNDN", -30.0f, -30.0f},
    {L"VLE_SKL_POWER", 0.033f, 0.03f},
    {L"VLE_DORVAZZ_PROB_C", 300.0f, 300.0f},
    {L"VLE_DORVAZZ_PROB_UC", 150.0f, 150.0f},
    {L"VLE_DORVAZZ_PROB_R", 75.0f, 75.0f},
    {L"VLE_DORVAZZ_PROB_SR", 20.0f, 20.0f},
    {L"VLE_DORVAZZ_PROB_UR", 5.0f, 5.0f},
    {L"VLE_DORVAZZ_PRICE", 50.0f, 50.0f},
    {L"VLE_DORVAZZ_SELL_C", 5.0f, 5.0f},
    {L"VLE_DORVAZZ_SELL_UC", 10.0f, 10.0f},
    {L"VLE_DORVAZZ_SELL_R", 50.0f, 50.0f},
    {L"VLE_DORVAZZ_SELL_SR", 100.0f, 100.0f},
    {L"VLE_DORVAZZ_SELL_UR", 500.0f, 500.0f},
};

std::map<std::wstring, CValueEntry> g_ValueTable;

CValueRow GetValueRow(int index) {
  if (index < 0 || index >= BUILT_IN_VALUE_COUNT) {
    throw std::invalid_argument("Value retrieve error: Invalid index.");
  }
  return g_BuiltInValues[index];
}

void BuildValueTable() {
  // Clearing first lets the table be rebuilt at will without keeping entries that are no longer in
  // the rows.
  g_ValueTable.clear();
  for (int i = 0; i < BUILT_IN_VALUE_COUNT; ++i) {
    CValueRow row = GetValueRow(i);
    g_ValueTable[row.id] = CValueEntry{row.min, row.max};
  }
}

void ClearValueTable() {
  g_ValueTable.clear();
}

float GetValue(std::wstring id) {
  // find leaves the table as it is, where operator[] would insert a zero entry for an unknown
  // identifier.
  auto it = g_ValueTable.find(id);
  return it == g_ValueTable.end() ? 0.0f : it->second.min;
}

float GetRandomValue(std::wstring id) {
  auto it = g_ValueTable.find(id);
  if (it == g_ValueTable.end()) return 0.0f;  // no draw: the lock-step counts draws
  // A draw of 0 gives the minimum and 99 the maximum: for VLE_BATTLE_DAMAGE, 33 gives about 0.933.
  // A row with equal bounds still uses up a draw.
  const float r = static_cast<float>(NextRandom()) / 99.0f;
  const float span = it->second.max - it->second.min;
  const float scaled = span * r;
  return scaled + it->second.min;
}
