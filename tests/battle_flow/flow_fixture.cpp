#include "flow_fixture.h"

#include <cwchar>

#include "battle/battle_flow.h"
#include "battle/battle_sides.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "shell/audio.h"
#include "skills/skill_scripts.h"
#include "support/battle_support.h"

std::vector<std::wstring> BattleFlowTest::s_Sounds;
std::vector<std::vector<uint8_t>> BattleFlowTest::s_Sent;
std::deque<std::vector<uint8_t>> BattleFlowTest::s_Inbox;
int BattleFlowTest::s_ClockMs = 0;

namespace {

int g_NextSoundHandle = 1;
// Each load gets a new handle, counted up from 1 and not reset between tests, so tests compare
// paths and not handles.
int RecordLoad(const wchar_t* path) {
  BattleFlowTest::s_Sounds.emplace_back(path);
  return g_NextSoundHandle++;
}
const CSoundDevice kRecordingDevice = test_support::RecordingSoundDevice(RecordLoad);
CSoundDevice g_DeviceBefore = g_KitSoundDevice;

int TestClock() {
  return BattleFlowTest::s_ClockMs;
}

void LinkSend(const uint8_t* message, int size) {
  BattleFlowTest::s_Sent.emplace_back(message, message + size);
}

// One waiting message per call; one of another type is consumed and lost, as the channel does.
bool LinkReceive(int type, uint8_t* message) {
  // No waiting message is an ordinary result: the battle asks again on a later update.
  if (BattleFlowTest::s_Inbox.empty()) return false;
  std::vector<uint8_t> next = BattleFlowTest::s_Inbox.front();
  BattleFlowTest::s_Inbox.pop_front();
  const int got = next[0] | (next[1] << 8) | (next[2] << 16) | (next[3] << 24);
  // The message is already off the queue here, and the caller's buffer is left untouched.
  if (got != type) return false;
  std::copy(next.begin(), next.end(), message);
  return true;
}

void PutInt(std::vector<uint8_t>& m, size_t at, int value) {
  // Lowest byte first, the order LinkReceive reads the type in. The cast to unsigned makes
  // negative values well defined: -1 becomes four 0xFF bytes.
  for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

}  // namespace

std::vector<uint8_t> MessageWithValue(int type, int value) {
  std::vector<uint8_t> m(872, 0);
  PutInt(m, 0, type);
  PutInt(m, 4, value);
  return m;
}

std::vector<uint8_t> CommandMessage(const wchar_t* skillId, int target) {
  std::vector<uint8_t> m(872, 0);
  PutInt(m, 0, 7);
  // Two bytes per character from byte 4, so 64 characters end at byte 131 and the target follows
  // at 132. A shorter id is terminated by the zero fill; one of 64 characters has no terminator.
  for (int i = 0; i < 64 && skillId[i]; ++i) {
    m[4 + 2 * i] = static_cast<uint8_t>(skillId[i]);
    m[5 + 2 * i] = static_cast<uint8_t>(static_cast<uint32_t>(skillId[i]) >> 8);
  }
  PutInt(m, 132, target);
  return m;
}

void BattleFlowTest::SetUp() {
  test_support::BuildBattleTables();
  SetBattlePresentationOff(true);
  // Must come before the next line, or TearDown would put the recorder back instead of the real
  // device.
  g_DeviceBefore = g_SoundDevice;
  g_SoundDevice = kRecordingDevice;
  s_Sounds.clear();
  s_Sent.clear();
  s_Inbox.clear();
  s_ClockMs = 0;
  SetBattleClock(TestClock);
  g_BattleLink = {LinkSend, LinkReceive};
  ClearInput();
}

void BattleFlowTest::TearDown() {
  g_BattleLink = {nullptr, nullptr};
  SetBattleClock(nullptr);
  g_SoundDevice = g_DeviceBefore;
  SetBattlePresentationOff(false);
  g_PlayingSounds.clear();
}

void BattleFlowTest::StartBattle(const std::vector<CTestCard>& party0, const std::vector<CTestCard>& party1,
                                 int kind0, int kind1, int mode) {
  test_support::BeginPartiesBattle(party0, party1, kind0, kind1, mode);
}

void BattleFlowTest::SetCommand(int side, const wchar_t* skillId, int target) {
  CBattleCommand& c = g_Battle.flow.command.commands[side];
  // wcsncpy adds no terminator when the id fills all 63 characters, so the next line sets it.
  std::wcsncpy(c.skillId, skillId, 63);
  c.skillId[63] = L'\0';
  c.target = target;
  const CBattleCard* card = GetActiveCard(side);
  c.cardKey = card ? card->cardKey : 0;
}

void BattleFlowTest::StartResolution(const std::vector<CTestCard>& party0,
                                     const std::vector<CTestCard>& party1, const wchar_t* command0,
                                     const wchar_t* command1) {
  // Uses the default CPU sides, so both have a card in play whose key SetCommand can store.
  StartBattle(party0, party1);
  g_Battle.turn = 1;
  for (int side = 0; side < 2; ++side) {
    g_Battle.sides[side].turnsInPlay = 1;
    g_Battle.sides[side].displayedHp = g_Battle.sides[side].cards[0].hp;
  }
  SetCommand(0, command0);
  SetCommand(1, command1);
  g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
  g_Battle.flow.entered = 1;
}

int BattleFlowTest::StepUntilState(int state, int limit) {
  int updates = 0;
  // Returns 0 if the state is already reached. A result equal to limit can mean it never was, so
  // check the state as well.
  while (g_Battle.flow.state != state && updates < limit) {
    StepBattle();
    ++updates;
  }
  return updates;
}

void BattleFlowTest::Press(int side, int32_t CActionStates::*action) {
  g_Battle.actions[side].*action = AS_PRESSED;
}

void BattleFlowTest::ClearInput() {
  g_Battle.actions[0] = CActionStates{};
  g_Battle.actions[1] = CActionStates{};
}
