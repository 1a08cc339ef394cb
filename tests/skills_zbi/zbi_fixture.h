// A battle of two cards for running the group's scripts frame by frame, with every effect call
// (object, animation, sound) recorded by the frame it was made on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_records.h"
#include "skills/effects/effect_services.h"

struct CEffectCall {
  enum Kind { OBJECT, ANIMATION, SOUND } kind;
  int frame;
  int side;
  std::wstring text;  // image base or sound path
  int id;             // frame count or animation id
  bool mirror;
  EffectMover mover;
  bool hasPosition;
  float x, y;
  float angle, scale;
};

class ZbiScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Both sides CPU, each with one card in play.
  void StartBattle(const wchar_t* card0 = L"CHR_GORVATH", const wchar_t* card1 = L"CHR_TABBEL",
                   int level = 20);
  // An action of the side with its outcome already decided (an attack's amount lands as one hit).
  CActionContext Action(int side, const wchar_t* skillId, int result, int amount = 7);
  // Calls the identifier's script on the frames from..to; the frame of the first false return,
  // or 0 when it was busy throughout.
  int Run(CActionContext* action, int from, int to);
  int RunAll(CActionContext* action) { return Run(action, 1, 200); }

  std::vector<CEffectCall> Calls(CEffectCall::Kind kind) const;
  std::vector<CEffectCall> CallsAt(int frame) const;

 public:
  static std::vector<CEffectCall> s_Calls;
  static int s_Frame;
};

// Screen point of an offset on a side: the anchors are (110, 240) and (530, 240), x toward the
// other side, both truncated to whole pixels first.
inline void ScreenPoint(int side, float x, float y, int* sx, int* sy) {
  *sx = side == 0 ? 110 + static_cast<int>(x) : 530 - static_cast<int>(x);
  *sy = 240 + static_cast<int>(y);
}
