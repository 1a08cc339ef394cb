// Every action a card can take in battle: the compiled-in skill rows and the run-time records
// keyed by skill identifier. Lookups never fail: an unknown identifier gives a shared all-zero
// record.
#pragma once

#include <cstdint>
#include <map>
#include <string>

enum SkillKind {
  SKILL_KIND_NONE = 0,
  SKILL_KIND_RUN_AWAY = 1,
  SKILL_KIND_SWITCH = 2,
  SKILL_KIND_DEFEND = 3,
  SKILL_KIND_EVADE = 4,
  SKILL_KIND_BOOST = 5,
  SKILL_KIND_DEBUFF = 6,
  SKILL_KIND_SUPPORT = 7,
  SKILL_KIND_DISRUPT = 8,
  SKILL_KIND_RECOVER = 9,
  SKILL_KIND_SINGLE_HIT = 10,
  SKILL_KIND_BULLET_RAIN = 11,
  SKILL_KIND_CLOSE_COMBAT = 12,
};
constexpr int SKILL_KIND_COUNT = 13;

constexpr int SKILL_TEXT_CHARS = 256;

// One row of the built-in table, in the words the table is written in.
struct CSkillRow {
  std::wstring id;
  std::wstring name;
  std::wstring kind;  // "なし", "逃亡", "交代", "防御", "回避", "強化", "弱化", "補助", "障害", "回復",
                      // "一撃", "弾幕", "近接"
  std::wstring boot;  // "選択" chosen as a command, "自動" triggers by itself
  int learnLevel = 0;
  int forgetLevel = 0;  // 0: never forgotten
  int spCost = 0;
  int power = 0;
  int hits = 0;
  int accuracy = 0;
  int critical = 0;
  std::wstring description;
};

struct CSkillRecord {
  int kind;
  wchar_t name[SKILL_TEXT_CHARS];
  uint8_t selectable;
  int spCost;
  int learnLevel;
  int forgetLevel;
  int power;
  int hits;
  int accuracy;
  int critical;
  wchar_t description[SKILL_TEXT_CHARS];
};

constexpr int BUILT_IN_SKILL_COUNT = 253;
extern const CSkillRow g_BuiltInSkills[BUILT_IN_SKILL_COUNT];
extern std::map<std::wstring, CSkillRecord> g_SkillTable;

CSkillRow GetSkillRow(int index);  // throws std::invalid_argument outside 0..252
// Fills g_SkillTable; throws std::invalid_argument on a kind or boot word outside its list.
void BuildSkillTable();
void ClearSkillTable();
const CSkillRecord* FindSkill(const wchar_t* id);     // never null
const CSkillRecord* GetSkillRecord(std::wstring id);  // never null
int GetSkillKind(const wchar_t* id);                  // SKILL_KIND_NONE when unknown
