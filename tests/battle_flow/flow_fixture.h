// A battle on its own for the flow tests: the tables built, the skill scripts installed, sound
// recorded instead of played, the clock and the other machine under the test's control.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "support/battle_support.h"

using test_support::CTestCard;

class BattleFlowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Both parties straight into g_BattleSetup and BeginBattleRules: a CPU side starts with its
  // first card in play, any other side with none.
  void StartBattle(const std::vector<CTestCard>& party0, const std::vector<CTestCard>& party1,
                   int kind0 = SIDE_KIND_CPU, int kind1 = SIDE_KIND_CPU, int mode = BATTLE_MODE_LOCAL);
  // A battle already at its first command phase's end: both cards in play, commands set, in
  // state 7 with the entry flag set (the next update builds the queue).
  void StartResolution(const std::vector<CTestCard>& party0, const std::vector<CTestCard>& party1,
                       const wchar_t* command0, const wchar_t* command1);
  void SetCommand(int side, const wchar_t* skillId, int target = -1);

  // Updates until the state is `state` (at most `limit` updates); the number of updates run.
  int StepUntilState(int state, int limit = 5000);
  void Press(int side, int32_t CActionStates::*action);
  void ClearInput();

 public:
  // Sounds played since SetUp (paths).
  static std::vector<std::wstring> s_Sounds;
  // Messages sent to the other machine and those waiting to arrive from it (872 bytes each).
  static std::vector<std::vector<uint8_t>> s_Sent;
  static std::deque<std::vector<uint8_t>> s_Inbox;
  static int s_ClockMs;
};

// A battle message as the other machine sends it.
std::vector<uint8_t> MessageWithValue(int type, int value);
std::vector<uint8_t> CommandMessage(const wchar_t* skillId, int target);
