/*
 * Converts the built-in skill rows, whose kind and boot are Japanese words, into fixed-size
 * numeric records in one global map, and looks them up by identifier. BuildSkillTable has to run
 * first; until then every lookup gives the shared empty record. Returned pointers lead into the
 * map, so rebuilding or clearing the table makes them invalid.
 */
#include "data/skill_table.h"

#include <cwchar>
#include <stdexcept>

std::map<std::wstring, CSkillRecord> g_SkillTable;

// The answer for an identifier that is not in the table: kind 0, empty texts, every number 0.
static const CSkillRecord s_NoSkill{};

// The size counts the terminator and must be at least 1, since size - 1 would wrap at 0. With 256,
// a longer text is cut to its first 255 characters.
static void CopyText(wchar_t* out, size_t size, const std::wstring& text) {
  const size_t count = text.size() < size - 1 ? text.size() : size - 1;
  std::wmemcpy(out, text.data(), count);
  out[count] = L'\0';
}

CSkillRow GetSkillRow(int index) {
  if (index < 0 || index >= BUILT_IN_SKILL_COUNT) {
    throw std::invalid_argument("Skill retrieve error: Invalid index.");
  }
  return g_BuiltInSkills[index];
}

// The word's position is the kind, so this list must keep the order of SkillKind: "防御" is at
// position 3, SKILL_KIND_DEFEND.
static int ParseSkillKind(const std::wstring& word) {
  static const wchar_t* const kWords[SKILL_KIND_COUNT] = {
      L"なし", L"逃亡", L"交代", L"防御", L"回避", L"強化", L"弱化",
      L"補助", L"障害", L"回復", L"一撃", L"弾幕", L"近接",
  };
  for (int kind = 0; kind < SKILL_KIND_COUNT; ++kind) {
    if (word == kWords[kind]) return kind;
  }
  throw std::invalid_argument("Skill read error: Invalid type.");
}

static uint8_t ParseBoot(const std::wstring& word) {
  if (word == L"自動") return 0;
  if (word == L"選択") return 1;
  throw std::invalid_argument("Skill read error: Invalid boot type.");
}

void BuildSkillTable() {
  // Emptied first because emplace does not overwrite existing records. If a row throws, the rows
  // before it remain in the table.
  g_SkillTable.clear();
  for (int i = 0; i < BUILT_IN_SKILL_COUNT; ++i) {
    const CSkillRow row = GetSkillRow(i);
    CSkillRecord record{};
    CopyText(record.name, SKILL_TEXT_CHARS, row.name);
    record.kind = ParseSkillKind(row.kind);
    record.selectable = ParseBoot(row.boot);
    record.learnLevel = row.learnLevel;
    record.forgetLevel = row.forgetLevel;
    record.spCost = row.spCost;
    record.power = row.power;
    record.hits = row.hits;
    record.accuracy = row.accuracy;
    record.critical = row.critical;
    CopyText(record.description, SKILL_TEXT_CHARS, row.description);
    g_SkillTable.emplace(row.id, record);  // a repeated identifier keeps its first record
  }
}

void ClearSkillTable() {
  g_SkillTable.clear();
}

const CSkillRecord* GetSkillRecord(std::wstring id) {
  auto it = g_SkillTable.find(id);
  return it == g_SkillTable.end() ? &s_NoSkill : &it->second;
}

const CSkillRecord* FindSkill(const wchar_t* id) {
  // Building a std::wstring from a null pointer is undefined, so null is answered here.
  if (!id) return &s_NoSkill;
  return GetSkillRecord(std::wstring(id));
}

int GetSkillKind(const wchar_t* id) {
  return FindSkill(id)->kind;
}
