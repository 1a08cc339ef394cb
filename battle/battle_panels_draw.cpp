// The panels of the flow's states: the lead-card choice, the dice, the connecting notice, the
// status panels of the resolution, the HP bar they share with the command window, the exit
// dialog and the quit notice.
#include <cwchar>
#include <string>

#include "battle/battle_panels.h"
#include "battle/battle_records.h"
#include "battle/battle_scene.h"
#include "battle/battle_sides.h"
#include "battle/online_supervision.h"
#include "battle/tutorial_guide.h"
#include "data/character_table.h"
#include "data/skill_table.h"
#include "platform/kit/kit.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

std::wstring FormatLevelAndHp(int level, int hp, int maxHp) {
  wchar_t text[64];
  std::swprintf(text, 64, L"LV. %2d   HP %3d / %3d", level, hp, maxHp);
  return text;
}

std::wstring FormatLevel(int level) {
  wchar_t text[32];
  std::swprintf(text, 32, L"LV. %2d", level);
  return text;
}

void DrawPanelText(int x, int y, const std::wstring& text, int font, bool grey) {
  const unsigned colour = grey ? PackScreenColor(128, 128, 128) : PackScreenColor(255, 255, 255);
  DrawTextWithFont(x, y, text.c_str(), colour, font, PackScreenColor(0, 0, 0));
}

void DrawCentredText(int centreX, int y, const std::wstring& text, int font) {
  const int width = MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), font);
  DrawPanelText(centreX - width / 2, y, text, font, false);
}

void DarkenScreen(int alpha) {
  SetBlendState(1, alpha);
  DrawRectangle(0, 0, 640, 480, PackScreenColor(0, 0, 0), 1);
  SetBlendState(0, 255);
}

int HpBarFillWidth(int hp, int maxHp, int realHp) {
  // A card without maximum HP has nothing to show: the bar stays empty.
  if (maxHp <= 0) return 0;
  int w = static_cast<int>(hp * 200.0 / maxHp);
  if (w < 5 && realHp > 0) w = 5;
  return w < 0 ? 0 : w > 200 ? 200 : w;
}

void DrawHpBar(int x, int y, int hp, int maxHp, int realHp) {
  DrawImagePart(x, y, 0, 10, 240, 20, g_Battle.barImage, 1);
  const int w = HpBarFillWidth(hp, maxHp, realHp);
  if (w > 0) DrawImagePart(x + 20, y + 6, 0, 0, w, 8, g_Battle.barImage, 1);
}

void DrawSideStatus(int side, int x, int y) {
  const CBattleSide& s = g_Battle.sides[side];
  const CBattleCard* card = GetActiveCard(side);
  if (card == nullptr) return;
  const int maxHp = GetCharacterHp(card->characterId, card->level, &s.statuses);
  DrawFrameWindow(x, y, 256, 80, 192);
  const int type = GetCharacterType(card->characterId, &s.statuses);
  if (type >= 0 && type < 4) DrawImage(x + 12, y + 16, g_AttributeIcons[type], 1);
  const std::wstring line = s.kind == SIDE_KIND_LOCAL ? FormatLevelAndHp(card->level, s.displayedHp, maxHp)
                                                      : FormatLevel(card->level);
  DrawPanelText(x + 48, y + 16, line, g_Battle.smallFont, false);
  DrawPanelText(x + 48, y + 32, GetCharacterName(card->characterId), g_Battle.smallFont, false);
  // Two pixels below the name's line, so that its descenders show whole above the bar.
  DrawHpBar(x + 8, y + 50, s.displayedHp, maxHp, card->hp);
}

void DrawLeadCardChoice() {
  const CLeadChoiceState& lead = g_Battle.flow.leadChoice;
  if (g_Battle.flow.state != BATTLE_STATE_LEAD_CHOICE || g_Battle.flow.entered) return;
  const int s = lead.choosingSide;
  if (s == 0 || s == 1) {
    const int x = s == 0 ? 176 : 464;
    DrawFrameWindow(x - 176, 16, 352, 48, 192);
    DrawCentredText(x, 28, L"Select a card to use!", g_Battle.mediumFont);
    const CBattleSide& side = g_Battle.sides[s];
    const int x0 = s == 0 ? 12 : 372;
    for (int i = 0; i < side.cardCount && i < BATTLE_PARTY_MAX; ++i) {
      const CBattleCard& card = side.cards[i];
      const int y = 128 * i + 64;
      DrawFrameWindow(x0, y, 256, 128, 192);
      const bool down = card.hp == 0;
      const std::wstring level =
          FormatLevelAndHp(card.level, card.hp, GetCharacterHp(card.characterId, card.level));
      const std::wstring name = GetCharacterName(card.characterId);
      if (down) SetDrawBrightness(128, 128, 128);
      // The whole face under the level, HP and name, clear of the row's frame.
      DrawCardFaceUnderLabels(x0 + 64, y + 8, x0 + 192, y + 114,
                              GetCharacterTexture(card.characterId, down ? 1 : 0), y + 14, 2, 14,
                              g_Battle.smallFont);
      SetDrawBrightness(255, 255, 255);
      const int type = GetCharacterType(card.characterId);
      if (type >= 0 && type < 4) DrawImage(x0 + 12, y + 12, g_AttributeIcons[type], 1);
      DrawPanelText(x0 + 48, y + 14, level, g_Battle.smallFont, false);
      DrawPanelText(x0 + 48, y + 28, name, g_Battle.smallFont, false);
      if (i == lead.cursor) DrawBlinkingCursor(1, x0 + 32, y + 48, lead.cursorTimer);
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (g_Battle.sides[side].kind != SIDE_KIND_REMOTE || g_Battle.sides[side].activeCard >= 0) continue;
    const int cx = side == 0 ? 160 : 480;
    DrawFrameWindow(cx - 88, 216, 176, 48, 192);
    if ((lead.frames / 16) % 2 == 0)
      DrawCentredText(cx, 216 + FRAME_WINDOW_LINE_TOP, L"Waiting...", g_Battle.mediumFont);
  }
}

void DrawConnectingNotice() {
  if (g_Battle.flow.state != BATTLE_STATE_TURN_START || g_Battle.mode != BATTLE_MODE_ONLINE) return;
  // Only while the turn waits on the other machine, and once the wait is long enough to be
  // seen: the host never waits here, and a cursor that arrives within a few updates would
  // only flash the window. The battle stands still meanwhile, dimmed under the notice.
  const CTurnStartState& s = g_Battle.flow.turnStart;
  if (g_Battle.flow.entered || s.subState != TURN_START_WAITING || s.frames < CONNECTING_NOTICE_DELAY) return;
  DrawDimCover(128);
  DrawFrameWindow(160, 216, 320, 48, 192);
  const std::wstring text = L"Connecting...";
  const int width = MeasureStringWidth(text.c_str(), 10, g_Battle.smallFont);
  DrawPanelText(320 - width / 2, 232, text, g_Battle.smallFont, false);
}

void DrawDice() {
  const CDiceState& dice = g_Battle.flow.dice;
  if (g_Battle.flow.state != BATTLE_STATE_DICE) return;
  // The prompt and the dice show once the camera has drawn back to the wide view: on the way
  // the cards are still large and stand where the windows go. A die stopped before then is
  // still slowing when it shows. Before the phase's first update the camera has not set off.
  if (g_Battle.flow.entered || g_Battle.camera.blend < 1.0f) {
    DrawTutorialGuide();
    return;
  }
  DrawFrameWindow(96, 80, 448, 48, 192);
  DrawCentredText(320, 80 + FRAME_WINDOW_LINE_TOP, L"Press a button to stop the die!", g_Battle.mediumFont);
  if (dice.phase == DICE_PHASE_ROLLING) {
    for (int i = 0; i < 2; ++i) {
      // 88 pixels square round the die, clear of the resting cards beside it and their badges.
      DrawFrameWindow(186 + 180 * i, 196, 88, 88, 192);
      // A die that has stopped blinks: it dims and lights again, and never leaves its box
      // empty, where the ground behind the see-through window would show.
      const bool dim = dice.dieState[i] == DIE_STOPPED && (dice.stepTimer[i] / 4) % 2 == 0;
      const int face = dice.face[i];
      if (dim) SetDrawBrightness(96, 96, 96);
      if (face >= 0 && face < DIE_FACES) DrawImage(198 + 180 * i, 208, g_Battle.dieImages[face], 1);
      SetDrawBrightness(255, 255, 255);
    }
  }
  DrawTutorialGuide();
}

void DrawStatusPanels() {
  const CResolutionState& r = g_Battle.flow.resolution;
  if (g_Battle.flow.state != BATTLE_STATE_RESOLUTION || g_Battle.flow.entered || r.phase < RESOLUTION_RUNNING)
    return;
  for (int side = 0; side < 2; ++side) DrawSideStatus(side, side == 0 ? 32 : 352, 360);
  if (r.phaseTimer >= 64) return;
  for (const CActionContext& action : r.queue) {
    if (!action.runnable) continue;
    const int x = action.side == 0 ? 16 : 336;
    DrawFrameWindow(x, 32, 288, 48, 192);
    const CSkillRecord* skill = GetSkillRecord(action.skillId);
    const std::wstring name = skill->name;
    // The name in the medium font, in the window's middle; a name that would leave no room for
    // the kind icon beside it inside the window takes the small font.
    int font = g_Battle.mediumFont;
    int width = MeasureStringWidth(name.c_str(), static_cast<int>(name.size()), font);
    if (width / 2 + 32 > 144 - 16) {
      font = g_Battle.smallFont;
      width = MeasureStringWidth(name.c_str(), static_cast<int>(name.size()), font);
    }
    const int nameX = x + 144 - width / 2;
    DrawPanelText(nameX, 32 + (48 - GetFontLineHeight(font)) / 2, name, font, false);
    const int kind = skill->kind;
    if (kind >= 0 && kind < SKILL_KIND_COUNT && g_SkillKindIcons[kind] != -1) {
      // In the banner's middle, clear of its frame's lines.
      int iconWidth = 0, iconHeight = 0;
      if (QueryImageSize(g_SkillKindIconsSmall[kind], &iconWidth, &iconHeight) != 0) iconHeight = 16;
      DrawImage(nameX - 32, 32 + (48 - iconHeight) / 2, g_SkillKindIconsSmall[kind], 1);
    }
  }
}

void DrawExitDialog() {
  if (!g_Battle.exitDialogOpen) return;
  DarkenScreen(128);
  const int cursorX = g_Battle.exitDialogChoice == 0 ? 223 : 331;
  if (g_Battle.mode == BATTLE_MODE_STORY) {
    DrawFrameWindow(64, 184, 512, 112, 192);
    DrawCentredText(320, 200, L"Really exit to title?", g_Battle.mediumFont);
    DrawCentredText(320, 226, L"Progress since last save will be lost.", g_Battle.mediumFont);
    DrawCentredText(320, 254, L"Yes  ／  No", g_Battle.mediumFont);
    DrawBlinkingCursor(1, cursorX, 250, g_Battle.exitDialogFrames);
  } else if (g_Battle.mode == BATTLE_MODE_ONLINE) {
    DrawFrameWindow(152, 192, 336, 96, 192);
    DrawCentredText(320, 214, L"Really forfeit and exit?", g_Battle.mediumFont);
    DrawCentredText(320, 242, L"Yes  ／  No", g_Battle.mediumFont);
    DrawBlinkingCursor(1, cursorX, 238, g_Battle.exitDialogFrames);
  } else {
    // A local battle can be left too: the player sees what Yes and No choose.
    DrawFrameWindow(152, 216, 336, 56, 192);
    DrawCentredText(320, 232, L"Yes  ／  No", g_Battle.mediumFont);
    DrawBlinkingCursor(1, cursorX, 228, g_Battle.exitDialogFrames);
  }
}

void DrawQuitNotice() {
  if (!g_Battle.quitPending) return;
  DarkenScreen(128);
  DrawFrameWindow(152, 216, 336, 48, 192);
  StepQuitNoticeDots();
  const std::wstring widest = QuitNoticeWidestText();
  const int width = MeasureStringWidth(widest.c_str(), static_cast<int>(widest.size()), g_Battle.mediumFont);
  DrawPanelText(320 - width / 2, 216 + FRAME_WINDOW_LINE_TOP, QuitNoticeText(), g_Battle.mediumFont, false);
}
