// The tuning numbers of the game (rewards, damage spread, status steps, shop weights and
// prices), compiled in and looked up by value identifier.
#pragma once

#include <map>
#include <string>

struct CValueRow {
  std::wstring id;
  float min = 0.0f;
  float max = 0.0f;
};

struct CValueEntry {
  float min = 0.0f;
  float max = 0.0f;
};

constexpr int BUILT_IN_VALUE_COUNT = 27;
extern const CValueRow g_BuiltInValues[BUILT_IN_VALUE_COUNT];
extern std::map<std::wstring, CValueEntry> g_ValueTable;

CValueRow GetValueRow(int index);  // throws std::invalid_argument outside 0..26
void BuildValueTable();
void ClearValueTable();
float GetValue(std::wstring id);  // the minimum; 0 for an unknown identifier
float GetRandomValue(
    std::wstring id);  // min..max by one draw of the random table; 0 and no draw when unknown
