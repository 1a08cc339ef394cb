// Popups rise, fall back to the ground, bounce with three quarters of their speed and drift
// outward from the centre.
#include "battle/popups.h"

#include <cstddef>

std::vector<CBattlePopup> g_BattlePopups;

void ShowBattlePopup(int side, int kind, int value) {
  CBattlePopup popup{};
  popup.side = side;
  popup.kind = kind;
  popup.value = kind >= POPUP_DAMAGE && kind <= POPUP_SP ? value : 0;
  popup.vy = 6.0f;
  g_BattlePopups.push_back(popup);
}

void UpdateBattlePopups() {
  size_t i = 0;
  while (i < g_BattlePopups.size()) {
    CBattlePopup& p = g_BattlePopups[i];
    ++p.age;
    p.vy -= 0.5f;
    p.x += p.side == 0 ? -1.5f : 1.5f;
    p.y -= p.vy;
    if (p.y > 0.0f && p.vy < 0.0f) {
      p.vy = p.vy * -0.75f;
      p.y = 0.0f;
    }
    if (p.age >= POPUP_LIFE_UPDATES) {
      g_BattlePopups.erase(g_BattlePopups.begin() + static_cast<long>(i));  // the next one takes its place
    } else {
      ++i;
    }
  }
}

void ClearBattlePopups() {
  g_BattlePopups.clear();
}

int PopupAnchorX(const CBattlePopup& popup) {
  return static_cast<int>(popup.x) + (popup.side == 0 ? 140 : 500);
}

int PopupAnchorY(const CBattlePopup& popup) {
  // The SP gained rises from the floor under the resting cards of the dice, clear of their name
  // plates and stars even at its highest; the others from the cards' middle height.
  return static_cast<int>(popup.y) + (popup.kind == POPUP_SP ? kSpPopupGroundY : 280);
}
