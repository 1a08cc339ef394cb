/*
 * Runs single skill scripts outside the battle flow and records what they do. SetUp builds the
 * tables and puts recorders in place of the sound device and the script event observer. After that
 * StartBattle must come before Action, which reads the active card, and Run then calls the script
 * frame by frame. The recorders are plain functions, so they write to static lists, which
 * StartBattle empties and Seen filters.
 */
#include "script_fixture.h"

#include <cwchar>

#include "battle/banners.h"
#include "battle/battle_flow.h"
#include "battle/battle_sides.h"
#include "battle/popups.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "shell/audio.h"
#include "skills/skill_scripts.h"
#include "support/battle_support.h"

std::vector<CSeenEvent> SkillScriptTest::s_Events;
std::vector<std::wstring> SkillScriptTest::s_Sounds;

namespace {

// Counts up across tests, so each recorded load gets its own non-zero handle.
int g_NextSound = 1;
int RecordLoad(const wchar_t* path) {
  SkillScriptTest::s_Sounds.emplace_back(path);
  return g_NextSound++;
}
const CSoundDevice kRecordingDevice = test_support::RecordingSoundDevice(RecordLoad);
CSoundDevice g_DeviceBefore = g_KitSoundDevice;

void Record(const CScriptEvent& event, int side, const CActionContext&) {
  SkillScriptTest::s_Events.push_back({ScriptFrame(), side, event});
}

}  // namespace

void SkillScriptTest::SetUp() {
  test_support::BuildBattleTables();
  SetBattlePresentationOff(true);
  // The current device is saved before it is replaced, so that TearDown can put it back.
  g_DeviceBefore = g_SoundDevice;
  g_SoundDevice = kRecordingDevice;
  s_Sounds.clear();
  s_Events.clear();
  SetScriptEventObserver(Record);
}

void SkillScriptTest::TearDown() {
  SetScriptEventObserver(nullptr);
  g_SoundDevice = g_DeviceBefore;
  SetBattlePresentationOff(false);
  g_PlayingSounds.clear();
}

void SkillScriptTest::StartBattle(const wchar_t* card0, const wchar_t* card1) {
  test_support::BeginPartiesBattle({{card0, 10}}, {{card1, 10}});
  for (int side = 0; side < 2; ++side) {
    g_Battle.sides[side].sp = 10;
    // Brings the displayed HP level with the card's real HP from the start.
    g_Battle.sides[side].displayedHp = g_Battle.sides[side].cards[0].hp;
    ClearSideBanner(side);
  }
  ClearBattlePopups();
  g_RandomCursor = 0;
  s_Events.clear();
  s_Sounds.clear();
}

CActionContext SkillScriptTest::Action(int side, const wchar_t* skillId, int result, int special) {
  CActionContext a{};
  a.side = side;
  std::wcsncpy(a.skillId, skillId, BATTLE_ID_CHARS - 1);
  a.target = -1;
  a.cardKey = GetActiveCard(side)->cardKey;
  a.result = result;
  a.special = static_cast<uint8_t>(special);
  // A hit carries 5 damage, repeated as its single hit in damage[0]; other results carry 0.
  a.amount = result == ACTION_RESULT_HIT ? 5 : 0;
  a.hitCount = 1;
  a.damage[0] = a.amount;
  return a;
}

int SkillScriptTest::Run(CActionContext* action, int stopAt, int from) {
  const SkillScript script = FindSkillScript(action->skillId);
  EXPECT_NE(script, nullptr);
  if (!script) return -1;
  for (int frame = from; frame < stopAt; ++frame) {
    // The frame number has to be set before the call, as the script is given nothing but the
    // action. The bound is exclusive: by default the last frame called is 399.
    g_Battle.flow.resolution.phaseTimer = frame;
    if (!script(action)) return frame;
  }
  return stopAt;
}

std::vector<CSeenEvent> SkillScriptTest::Seen(int kind) const {
  std::vector<CSeenEvent> out;
  for (const CSeenEvent& e : s_Events)
    if (e.event.kind == kind) out.push_back(e);
  return out;
}

std::vector<std::wstring> SkillScriptTest::Banners(int side) {
  return g_SideBanners[side].queue;
}

int SkillScriptTest::CountStatus(int side, const wchar_t* name) {
  int n = 0;
  for (const CStatusEffect& s : g_Battle.sides[side].statuses) n += std::wcscmp(s.name, name) == 0;
  return n;
}
