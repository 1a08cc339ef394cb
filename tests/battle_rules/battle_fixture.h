// A battle built by hand for the rule tests: the built-in tables plus made-up cards and skills
// whose numbers a test chooses, two sides, and a random table whose draws a test writes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "battle/battle_records.h"
#include "data/character_table.h"
#include "data/skill_table.h"

struct CTestCharacter {
  const wchar_t* id = nullptr;
  int type = CTYPE_POWER;
  int hp = 100;
  int attack = 0;
  int defense = 0;
  int dexterity = 0;
  int speed = 0;
  int luck = 0;
  const wchar_t* skills[CHARACTER_SKILL_SLOTS] = {};
};

struct CTestSkill {
  const wchar_t* id = nullptr;
  int kind = SKILL_KIND_SINGLE_HIT;
  int power = 0;
  int hits = 1;
  int accuracy = 100;
  int critical = 0;
  int spCost = 0;
  bool selectable = true;
};

class BattleRules : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stats do not grow with the level: every growth curve is none.
  static void AddCharacter(const CTestCharacter& c);
  static void AddSkill(const CTestSkill& s);
  // Card index of a side: identifier, level, HP (-1: full) and key 10 + index.
  static void PutCard(int side, int index, const wchar_t* id, int level = 1, int hp = -1);
  static void SetActive(int side, int index);
  // The next draws of the random table, from cursor 0; the rest of the table is 0.
  static void SetRolls(std::initializer_list<int> rolls);
  static int Cursor();
  static void SetCommand(int side, const wchar_t* skillId);
};

std::string Narrow(const std::wstring& text);
