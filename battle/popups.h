// Popups: bouncing numbers and words over a card, living 64 updates.
#pragma once

#include <vector>

enum PopupKind {
  POPUP_DAMAGE = 1,
  POPUP_HEAL = 2,
  POPUP_SP = 3,
  POPUP_MISS = 4,
  POPUP_FUMBLE = 5,
  POPUP_SUCCESS = 6,
  POPUP_FAILURE = 7,
};

constexpr int POPUP_LIFE_UPDATES = 64;
// The height on the screen from which the SP popup rises.
constexpr int kSpPopupGroundY = 372;

struct CBattlePopup {
  int age;
  int side;
  int value;   // 0..999, kinds 1-3 only
  int kind;    // PopupKind
  float x, y;  // offsets from the side's anchor; y grows downward, 0 is the ground
  float vy;    // upward speed
};

extern std::vector<CBattlePopup> g_BattlePopups;

void ShowBattlePopup(int side, int kind, int value);
void UpdateBattlePopups();
void ClearBattlePopups();
void DrawBattlePopups();

// Screen anchor of a popup: its offsets from (140, 280) on side 0 or (500, 280) on side 1.
int PopupAnchorX(const CBattlePopup& popup);
int PopupAnchorY(const CBattlePopup& popup);
