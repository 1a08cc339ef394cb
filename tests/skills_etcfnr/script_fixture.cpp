/*
 * Drives one skill script a frame at a time on a battle built for the test and turns its side
 * effects into a trace. SetUp puts in a headless kit and a sound device that notes the paths it
 * loads, and StartBattle then replaces the outcome appliers with a counter. Run measures the
 * global effect, popup, banner and sound lists before each script call and records what was added.
 * StartBattle has to come before Action and Run, because it deals the cards and empties those
 * lists. TearDown puts back the sound device and clears the shared state for the next test.
 */
#include "script_fixture.h"

#include <cwchar>
#include <filesystem>

#include "battle/banners.h"
#include "battle/battle_flow.h"
#include "battle/battle_sides.h"
#include "battle/outcome.h"
#include "battle/popups.h"
#include "battle/side_statuses.h"
#include "battle/skill_registry.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/random_table.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/audio.h"
#include "skills/skill_scripts.h"
#include "support/battle_support.h"

std::vector<std::wstring> SkillScriptTest::s_Sounds;
int SkillScriptTest::s_ApplierCalls = 0;

namespace {

// Handles differ for each load and go on counting from one test to the next.
int g_NextSoundHandle = 1;
// A sound enters the trace by the path it is loaded from, in load order.
int RecordLoad(const wchar_t* path) {
  SkillScriptTest::s_Sounds.emplace_back(path);
  return g_NextSoundHandle++;
}
const CSoundDevice kRecordingDevice = test_support::RecordingSoundDevice(RecordLoad);
// SetUp overwrites this with the device in use at that moment, and TearDown restores from it.
CSoundDevice g_DeviceBefore = g_KitSoundDevice;

// Counts the call and leaves HP, popups and banners alone, so a test can tell an applier's work
// from what the script does itself.
void RecordApplier(CActionContext*) {
  ++SkillScriptTest::s_ApplierCalls;
}

size_t QueuedBanners(int side) {
  return g_SideBanners[side].queue.size();
}

}  // namespace

void SkillScriptTest::SetUp() {
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  ASSERT_EQ(InitKit(), 0);
  test_support::BuildBattleTables();
  SetBattlePresentationOff(true);
  // The old device has to be saved before the next line replaces it.
  g_DeviceBefore = g_SoundDevice;
  g_SoundDevice = kRecordingDevice;
  s_Sounds.clear();
  s_ApplierCalls = 0;
}

void SkillScriptTest::TearDown() {
  g_SoundDevice = g_DeviceBefore;
  SetBattlePresentationOff(false);
  // The sounds still listed carry handles made up by RecordLoad, which mean nothing to the
  // restored device.
  g_PlayingSounds.clear();
  ClearEffectObjects();
  g_EffectAnimations.clear();
  ShutdownKit();
  OsSetProgramFolder(L"");
}

void SkillScriptTest::StartBattle(const std::vector<CTestCard>& party0,
                                  const std::vector<CTestCard>& party1) {
  test_support::BeginPartiesBattle(party0, party1);
  // Reads the first card of both sides, so neither party may be empty.
  for (int side = 0; side < 2; ++side) g_Battle.sides[side].displayedHp = g_Battle.sides[side].cards[0].hp;
  // The kinds that have an applier count its calls instead of showing the result.
  for (CSkillKindRules& rules : g_SkillKinds) {
    // Kinds with a null apply keep it null, so they still count as having no applier.
    if (rules.apply) rules.apply = RecordApplier;
  }
  // Whatever the opening of the battle left behind is dropped, so the first recorded frame holds
  // the script's own output.
  ClearEffectObjects();
  g_EffectAnimations.clear();
  g_BattlePopups.clear();
  for (int side = 0; side < 2; ++side) ClearSideBanner(side);
  s_Sounds.clear();
  s_ApplierCalls = 0;
}

// The key comes from the card in play at the time of the call, or is 0 when there is none. A
// positive amount becomes a single hit: 5 gives hitCount 1 and damage[0] 5, while 0 leaves both at
// zero.
CActionContext SkillScriptTest::Action(int side, const wchar_t* skillId, int result, int amount) {
  CActionContext a{};
  a.side = side;
  std::wcsncpy(a.skillId, skillId, 63);
  a.target = -1;
  const CBattleCard* card = GetActiveCard(side);
  a.cardKey = card ? card->cardKey : 0;
  a.result = result;
  a.amount = amount;
  if (amount > 0) {
    a.hitCount = 1;
    a.damage[0] = amount;
  }
  return a;
}

// An unknown identifier fails the test and returns an empty trace with doneAt at -1. A script
// still busy after 400 frames also leaves -1.
CScriptTrace SkillScriptTest::Run(CActionContext* action) {
  CScriptTrace trace;
  const SkillScript script = FindSkillScript(action->skillId);
  EXPECT_NE(script, nullptr) << WideToUtf8(action->skillId);
  if (!script) return trace;
  for (int frame = 1; frame <= 400; ++frame) {
    // The sizes before the call mark where this frame's additions begin. This relies on scripts
    // only appending during the call; a list that shrank would put the start past its end.
    const size_t sounds = s_Sounds.size(), objects = g_EffectObjects.size(),
                 animations = g_EffectAnimations.size();
    const size_t popups = g_BattlePopups.size(), banners[2] = {QueuedBanners(0), QueuedBanners(1)};
    const int appliers = s_ApplierCalls;
    // Motions are state and not a list, so they are reset each frame. Otherwise a pose begun at
    // f32 would be recorded again on later frames.
    for (CCardMotion& motion : g_Battle.motions) motion.kind = CARD_MOTION_NONE;
    // Scripts read their frame from this timer, so it must be set before the call.
    g_Battle.flow.resolution.phaseTimer = frame;
    const bool busy = script(action);
    CScriptFrameRecord record;
    record.sounds.assign(s_Sounds.begin() + static_cast<long>(sounds), s_Sounds.end());
    record.objects.assign(g_EffectObjects.begin() + static_cast<long>(objects), g_EffectObjects.end());
    record.animations.assign(g_EffectAnimations.begin() + static_cast<long>(animations),
                             g_EffectAnimations.end());
    for (size_t i = popups; i < g_BattlePopups.size(); ++i)
      record.popups.emplace_back(g_BattlePopups[i].side, g_BattlePopups[i].kind);
    for (int side = 0; side < 2; ++side) {
      for (size_t i = banners[side]; i < QueuedBanners(side); ++i)
        record.banners.emplace_back(side, g_SideBanners[side].queue[i]);
      if (g_Battle.motions[side].kind != CARD_MOTION_NONE)
        record.motions.emplace_back(side, g_Battle.motions[side].kind);
    }
    record.applierCalls = s_ApplierCalls - appliers;
    // The flash array has 200 entries, and its entry 0 is not written.
    if (frame < 200) trace.flash[frame] = g_Battle.screenFlash;
    // Quiet frames get no entry, so a caller has to check that a frame exists before using at() on
    // it.
    if (!record.Empty()) trace.frames[frame] = record;
    if (!busy) {
      trace.doneAt = frame;
      break;
    }
  }
  return trace;
}

// The pointer leads into the side's own list, so read it before another run or battle changes that
// list.
const CStatusEffect* FindStatus(int side, const wchar_t* name) {
  for (const CStatusEffect& s : g_Battle.sides[side].statuses) {
    if (std::wcscmp(s.name, name) == 0) return &s;
  }
  return nullptr;
}

// Adds one for each exact match, which shows a status stacked twice where FindStatus would just
// return the first.
int CountStatus(int side, const wchar_t* name) {
  int n = 0;
  for (const CStatusEffect& s : g_Battle.sides[side].statuses) n += std::wcscmp(s.name, name) == 0;
  return n;
}

bool InGameTree(const std::wstring& gamePath) {
  std::string p = WideToUtf8(gamePath);
  // Game paths use backslashes, so ".\a\b" becomes "./a/b" here and "a/b" once the leading "./" is
  // cut off.
  for (char& c : p) c = c == '\\' ? '/' : c;
  while (p.rfind("./", 0) == 0) p.erase(0, 2);
  return std::filesystem::is_regular_file(std::filesystem::path(VELLAMOR_GAME_DIR) / p);
}
