// The juvessa and zummet skill scripts run on their own: a battle set up with both sides' cards
// in play, each script called frame by frame as the resolution calls it, every timeline event
// that runs recorded with its frame and side.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "skills/cmn/skill_timeline.h"

struct CSeenEvent {
  int frame;
  int side;  // the side the event ran on
  CScriptEvent event;
};

class SkillScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Both sides CPU, their first cards in play, SP 10 each, the random cursor at 0.
  void StartBattle(const wchar_t* card0 = L"CHR_PROSK", const wchar_t* card1 = L"CHR_JUVESSA");
  CActionContext Action(int side, const wchar_t* skillId, int result, int special = 0);
  // Calls the identifier's script from frame `from` until it returns false (at most `stopAt`
  // frames); the first frame on which it returned false, or stopAt.
  int Run(CActionContext* action, int stopAt = 400, int from = 1);

  std::vector<CSeenEvent> Seen(int kind) const;
  // The texts of the side's banners, shown or waiting.
  static std::vector<std::wstring> Banners(int side);
  static int CountStatus(int side, const wchar_t* name);

 public:
  static std::vector<CSeenEvent> s_Events;
  static std::vector<std::wstring> s_Sounds;
};
