// Popups drawn from the digit images and the word regions of the message image.
#include "battle/battle_records.h"
#include "battle/popups.h"
#include "platform/kit/kit.h"

namespace {

constexpr int kDigitWidths[10] = {20, 14, 20, 20, 20, 20, 20, 20, 20, 20};

struct CWordRegion {
  int srcX, srcY, w, h;
  int dx, dy;  // where it is drawn, from the popup's anchor
};

// The word of kinds 1, 2 and 4-7 (the SP popup has two words, drawn apart).
const CWordRegion kWords[8] = {
    {0, 0, 0, 0, 0, 0},        {0, 150, 100, 20, -50, 4},  {0, 170, 100, 20, -50, 4},
    {0, 0, 0, 0, 0, 0},        {0, 48, 160, 24, -80, -12}, {0, 72, 160, 24, -80, -12},
    {0, 0, 160, 24, -80, -12}, {0, 24, 160, 24, -80, -12},
};

void DrawWord(int px, int py, const CWordRegion& word) {
  DrawImagePart(px + word.dx, py + word.dy, word.srcX, word.srcY, word.w, word.h, g_Battle.messageImage, 1);
}

void DrawDigits(int px, int py, int value, const int* images) {
  const int count = value < 10 ? 1 : value < 100 ? 2 : 3;
  int digits[3];
  int total = 0;
  for (int i = 0, v = value; i < count; ++i, v /= 10) {
    digits[i] = v % 10;
    total += kDigitWidths[digits[i]];
  }
  // From the ones digit leftward, each digit centred on its own width.
  int run = 0;
  for (int i = 0; i < count; ++i) {
    const int width = kDigitWidths[digits[i]];
    run += width / 2;
    DrawImage(px - run + total / 2 - 16, py - 22, images[digits[i]], 1);
    run += width / 2;
  }
}

}  // namespace

void DrawBattlePopups() {
  for (const CBattlePopup& popup : g_BattlePopups) {
    const int px = PopupAnchorX(popup);
    const int py = PopupAnchorY(popup);
    const int value = popup.value < 0 ? 0 : popup.value > 999 ? 999 : popup.value;
    switch (popup.kind) {
      case POPUP_DAMAGE:
        DrawDigits(px, py, value, g_Battle.damageDigitImages);
        DrawWord(px, py, kWords[POPUP_DAMAGE]);
        break;
      case POPUP_HEAL:
        DrawDigits(px, py, value, g_Battle.healDigitImages);
        DrawWord(px, py, kWords[POPUP_HEAL]);
        break;
      case POPUP_SP: {
        DrawDigits(px, py, value, g_Battle.healDigitImages);
        const bool narrow = value % 10 == 1;  // the narrow 1 pulls both words inward
        DrawImagePart(px + (narrow ? -40 : -46), py - 12, 0, 210, 40, 20, g_Battle.messageImage, 1);
        DrawImagePart(px + (narrow ? 5 : 11), py - 12, 50, 210, 30, 20, g_Battle.messageImage, 1);
        break;
      }
      case POPUP_MISS:
      case POPUP_FUMBLE:
      case POPUP_SUCCESS:
      case POPUP_FAILURE:
        DrawWord(px, py, kWords[popup.kind]);
        break;
      default:
        break;
    }
  }
  SetBlendState(0, 255);
}
