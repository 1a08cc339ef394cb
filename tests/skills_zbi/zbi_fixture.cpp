/*
 * Runs single skill scripts outside the battle flow and records the objects, animations and sounds
 * they ask for. SetUp swaps the effect calls and the sound device for recorders, which append to
 * the shared list s_Calls, and TearDown puts the earlier ones back. StartBattle must come before
 * Action, which reads the active card; Run then steps the script, and Calls and CallsAt pick from
 * the list by kind or by frame.
 */
#include "zbi_fixture.h"

#include <cwchar>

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
#include "skills/cmn/skill_timeline.h"
#include "skills/skill_scripts.h"
#include "support/battle_support.h"

std::vector<CEffectCall> ZbiScriptTest::s_Calls;
int ZbiScriptTest::s_Frame = 0;

namespace {

// A null position is recorded as a false flag with zero coordinates, which keeps it distinct from
// a real position at 0, 0.
void RecordObject(int side, const wchar_t* image, int frameCount, bool mirror, EffectMover mover,
                  const float* xy, float angle) {
  ZbiScriptTest::s_Calls.push_back({CEffectCall::OBJECT, ZbiScriptTest::s_Frame, side, image, frameCount,
                                    mirror, mover, xy != nullptr, xy ? xy[0] : 0.0f, xy ? xy[1] : 0.0f, angle,
                                    0.0f});
}
void RecordAnimation(int animId, int side, const float* xy, float scale, int, bool mirror) {
  ZbiScriptTest::s_Calls.push_back({CEffectCall::ANIMATION, ZbiScriptTest::s_Frame, side, L"", animId, mirror,
                                    nullptr, xy != nullptr, xy ? xy[0] : 0.0f, xy ? xy[1] : 0.0f, 0.0f,
                                    scale});
}
int RecordSound(const wchar_t* path) {
  // A sound call names no side, so -1 is recorded for it.
  ZbiScriptTest::s_Calls.push_back({CEffectCall::SOUND, ZbiScriptTest::s_Frame, -1, path, 0, false, nullptr,
                                    false, 0.0f, 0.0f, 0.0f, 0.0f});
  return 1;
}

CSoundDevice g_DeviceBefore;
CScriptEffectCalls g_CallsBefore;

}  // namespace

void ZbiScriptTest::SetUp() {
  test_support::BuildBattleTables();
  SetBattlePresentationOff(true);
  g_DeviceBefore = g_SoundDevice;
  g_SoundDevice = test_support::RecordingSoundDevice(RecordSound);
  g_CallsBefore = g_ScriptEffectCalls;
  g_ScriptEffectCalls = {RecordObject, RecordAnimation};
  s_Calls.clear();
  s_Frame = 0;
}

void ZbiScriptTest::TearDown() {
  g_ScriptEffectCalls = g_CallsBefore;
  g_SoundDevice = g_DeviceBefore;
  SetBattlePresentationOff(false);
  g_PlayingSounds.clear();
}

void ZbiScriptTest::StartBattle(const wchar_t* card0, const wchar_t* card1, int level) {
  test_support::BeginPartiesBattle({{card0, level}}, {{card1, level}});
  g_BattlePopups.clear();
  s_Calls.clear();
}

// The amount is stored as given, whatever the result, so a test that passes a miss chooses its own
// amount.
CActionContext ZbiScriptTest::Action(int side, const wchar_t* skillId, int result, int amount) {
  CActionContext a{};
  a.side = side;
  std::wcsncpy(a.skillId, skillId, 63);
  a.cardKey = GetActiveCard(side)->cardKey;
  a.result = result;
  a.amount = amount;
  a.hitCount = 1;
  a.damage[0] = amount;
  return a;
}

// Both ends of the range are included. The return value is the first frame on which the script
// ended, 0 if it was still running after the last one, or -1 if there is no script.
int ZbiScriptTest::Run(CActionContext* action, int from, int to) {
  const SkillScript script = FindSkillScript(action->skillId);
  EXPECT_NE(script, nullptr);
  if (!script) return -1;
  for (int frame = from; frame <= to; ++frame) {
    // The recorders stamp each call with s_Frame, so it must be set before the script runs,
    // together with the timer.
    s_Frame = frame;
    g_Battle.flow.resolution.phaseTimer = frame;
    if (!script(action)) return frame;
  }
  return 0;
}

std::vector<CEffectCall> ZbiScriptTest::Calls(CEffectCall::Kind kind) const {
  std::vector<CEffectCall> out;
  for (const CEffectCall& c : s_Calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

std::vector<CEffectCall> ZbiScriptTest::CallsAt(int frame) const {
  std::vector<CEffectCall> out;
  for (const CEffectCall& c : s_Calls)
    if (c.frame == frame) out.push_back(c);
  return out;
}
