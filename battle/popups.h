// Popups: bouncing numbers and words over a card.
#pragma once

enum PopupKind {
  POPUP_DAMAGE = 1,
  POPUP_HEAL = 2,
  POPUP_SP = 3,
  POPUP_MISS = 4,
  POPUP_FUMBLE = 5,
  POPUP_SUCCESS = 6,
  POPUP_FAILURE = 7,
};

void ShowBattlePopup(int side, int kind, int value);
void UpdateBattlePopups();
void ClearBattlePopups();
