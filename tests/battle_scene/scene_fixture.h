// A battle record filled by hand: the tables built once, g_Battle and the presentation
// records emptied before every test, a sound recorder in place of the sound device.
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "battle/banners.h"
#include "battle/battle_records.h"
#include "battle/message_window.h"
#include "battle/popups.h"
#include "battle/tutorial_guide.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/save_data.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "shell/audio.h"
#include "support/battle_support.h"

namespace scene_test {

// A function-local static is built on the first call, so the list exists whatever the order in
// which static objects are set up. The function is inline, so all test files in one program share
// the same list.
inline std::vector<std::wstring>& PlayedSounds() {
  static std::vector<std::wstring> played;
  return played;
}

// Returns the list's new length, so plays since the last clear get distinct numbers counting from
// 1.
inline const CSoundDevice kRecordingDevice = test_support::RecordingSoundDevice([](const wchar_t* path) {
  PlayedSounds().push_back(path);
  return static_cast<int>(PlayedSounds().size());
});

// The id is only pointed to, so the text must live until SetSide has run; string literals do.
struct CardSpec {
  const wchar_t* id;
  int level;
  int hp = -1;  // -1: the full HP of that level
  int key = 0;
};

class SceneFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildValueTable();
    BuildCharacterTable();
    BuildGrowthTables();
    BuildSkillTable();
  }

  // A derived SetUp must call this before setting its own state, because the sides, actions and
  // flow are reset here.
  void SetUp() override {
    saved_ = g_SoundDevice;
    g_SoundDevice = kRecordingDevice;
    PlayedSounds().clear();
    g_PlayingSounds.clear();
    g_Battle.mode = BATTLE_MODE_STORY;
    g_Battle.flow.state = BATTLE_STATE_INTRO;
    g_Battle.flow.entered = 0;
    for (CActionStates& a : g_Battle.actions) a = CActionStates{};
    for (int s = 0; s < 2; ++s) {
      g_Battle.sides[s] = CBattleSide{};
      // A fresh side is marked as having no card in play, the same -1 that SetSide gives an empty
      // list.
      g_Battle.sides[s].activeCard = -1;
      g_Battle.motions[s] = CCardMotion{};
      ClearSideBanner(s);
    }
    g_Battle.sides[0].kind = SIDE_KIND_LOCAL;
    g_Battle.sides[1].kind = SIDE_KIND_CPU;
    g_Battle.comebackFlag = 0;
    g_Battle.onlineExp = 0;
    g_Battle.guidePortrait = 0;
    g_Battle.opponentLeft = 0;
    g_Battle.opponentForfeited = 0;
    CloseBattleMessageWindow();
    ClearBattlePopups();
    g_TutorialGuide = CTutorialGuide{};
    g_SaveData = CSaveData{};
  }

  void TearDown() override {
    // Emptied before the old device returns, so no entry made through the recorder outlives it.
    g_PlayingSounds.clear();
    g_SoundDevice = saved_;
  }

  // Writes the listed cards only: records beyond the list keep what an earlier call left, and
  // cardCount alone excludes them. The list must fit the side's card array.
  static void SetSide(int side, const std::vector<CardSpec>& cards) {
    CBattleSide& s = g_Battle.sides[side];
    s.cardCount = static_cast<int>(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
      CBattleCard& c = s.cards[i];
      // wcsncpy adds no terminator when the id fills the whole count, hence the explicit one
      // below.
      std::wcsncpy(c.characterId, cards[i].id, BATTLE_ID_CHARS - 1);
      c.characterId[BATTLE_ID_CHARS - 1] = L'\0';
      c.level = cards[i].level;
      // Zero is a real value here, so a spec can describe a card without HP; only a negative hp
      // asks the table.
      c.hp = cards[i].hp >= 0 ? cards[i].hp : GetCharacterHp(cards[i].id, cards[i].level);
      // Default keys follow the position: 10 for the first card, 11 for the second.
      c.cardKey = cards[i].key != 0 ? cards[i].key : 10 + static_cast<int>(i);
    }
    s.activeCard = cards.empty() ? -1 : 0;
    s.displayedHp = cards.empty() ? 0 : s.cards[0].hp;
  }

  // Counts the plays of a sound whose path ends with the given name.
  static int Plays(const std::wstring& name) {
    int n = 0;
    for (const std::wstring& p : PlayedSounds()) n += p.size() >= name.size() && p.ends_with(name) ? 1 : 0;
    return n;
  }

  // The press stays set until Release or another Press on that side; the other side's actions are
  // untouched.
  static void Press(int side, int32_t CActionStates::*action) {
    g_Battle.actions[side] = CActionStates{};
    g_Battle.actions[side].*action = AS_PRESSED;
  }
  static void Release() {
    for (CActionStates& a : g_Battle.actions) a = CActionStates{};
  }

 private:
  CSoundDevice saved_{};
};

}  // namespace scene_test
