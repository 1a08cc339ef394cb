// One skill script run frame by frame on a battle of its own, with everything it shows recorded
// by the frame it happened on: sounds, effect objects and animations, popups, banners, card
// motions and calls of the kind's outcome applier.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "support/battle_support.h"
#include "skills/effects/effect_services.h"

using test_support::CTestCard;

struct CScriptFrameRecord {
  std::vector<std::wstring> sounds;
  std::vector<CEffectObject> objects;
  std::vector<CEffectAnimation> animations;
  std::vector<std::pair<int, int>> popups;            // side, kind
  std::vector<std::pair<int, std::wstring>> banners;  // side, text
  std::vector<std::pair<int, int>> motions;           // side, motion
  int applierCalls = 0;
  bool Empty() const {
    return sounds.empty() && objects.empty() && animations.empty() && popups.empty() && banners.empty() &&
           motions.empty() && applierCalls == 0;
  }
  bool Presents() const { return !sounds.empty() || !objects.empty() || !animations.empty(); }
};

struct CScriptTrace {
  std::map<int, CScriptFrameRecord> frames;  // only frames on which something happened
  int doneAt = -1;                           // the first frame on which the script returned false
  float flash[200] = {};                     // the screen flash after each frame
};

class SkillScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Both sides CPU with their first card in play, HP shown as it is.
  void StartBattle(const std::vector<CTestCard>& party0, const std::vector<CTestCard>& party1);
  CActionContext Action(int side, const wchar_t* skillId, int result, int amount = 0);
  // Runs the identifier's script from frame 1 until it is done (at most 400 frames).
  CScriptTrace Run(CActionContext* action);

 public:
  static std::vector<std::wstring> s_Sounds;
  static int s_ApplierCalls;
};

// The status of that name on the side, or null.
const CStatusEffect* FindStatus(int side, const wchar_t* name);
int CountStatus(int side, const wchar_t* name);
// True when the data tree holds the file the game names by this path.
bool InGameTree(const std::wstring& gamePath);
