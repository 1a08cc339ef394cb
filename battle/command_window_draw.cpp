// The command window: both status panels, the top menu, the switch list and the skill list
// with the cost and type of the skill under the cursor.
#include <cwchar>
#include <string>

#include "battle/battle_panels.h"
#include "battle/battle_records.h"
#include "battle/battle_scene.h"
#include "battle/command_phase.h"
#include "battle/tutorial_guide.h"
#include "data/character_table.h"
#include "data/skill_table.h"
#include "platform/kit/kit.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

namespace {

// The menus' windows hide what lies behind them: at the side poses the far card's name plate
// stands right behind the top menu and the SP box, and through a see-through window it would
// cross their words.
constexpr int kMenuAlpha = 255;

// The two words naming a skill kind in the cost box (empty for kinds without a box).
void KindWords(int kind, const wchar_t** first, const wchar_t** second) {
  static const wchar_t* const kWords[SKILL_KIND_COUNT][2] = {
      {L"", L""},
      {L"", L""},
      {L"", L""},
      {L"", L""},
      {L"", L""},
      {L"Boost", L""},
      {L"Debuff", L""},
      {L"Support", L""},
      {L"Disrupt", L""},
      {L"Recover", L""},
      {L"Single", L"Hit"},
      {L"Bullet", L"Rain"},
      {L"Close", L"Combat"},
  };
  const bool known = kind >= 0 && kind < SKILL_KIND_COUNT;
  *first = known ? kWords[kind][0] : L"";
  *second = known ? kWords[kind][1] : L"";
}

void DrawTopMenu(const CCommandPhase& c) {
  const int x = c.side == 0 ? 400 : 0;
  DrawFrameWindow(x, 288, 240, 48, kMenuAlpha);
  DrawFrameWindow(x, 320, 240, 80, kMenuAlpha);
  DrawPanelText(x + 24, 288 + FRAME_WINDOW_LINE_TOP, L"What will you do?", g_Battle.mediumFont, false);
  for (int j = 0; j < c.topCount && j < COMMAND_TOP_ENTRIES; ++j) {
    const bool grey = j == 1 && !CanSwitch(c.side);
    DrawPanelText(x + 40, 336 + 24 * j, c.topEntries[j].label, g_Battle.mediumFont, grey);
  }
  if (c.menuState == MENU_TOP) DrawBlinkingCursor(1, x + 12, 332 + 24 * c.topCursor, c.timer);
}

constexpr int kSwitchLineX = 80;
constexpr int kSwitchIconX = 157;

// The name follows its level line, where the icon's gap leaves it, but never under the icon:
// the gap of the font's wide space is narrower than the icon that stands in it.
int SwitchNameX(int levelWidth, int icon) {
  int iconWidth = 0, iconHeight = 0;
  if (icon == -1 || QueryImageSize(icon, &iconWidth, &iconHeight) != 0) iconWidth = 0;
  const int afterLevel = kSwitchLineX + levelWidth;
  const int afterIcon = iconWidth > 0 ? kSwitchIconX + iconWidth + 2 : 0;
  return afterLevel > afterIcon ? afterLevel : afterIcon;
}

void DrawSwitchList(const CCommandPhase& c) {
  const CBattleSide& s = g_Battle.sides[c.side];
  DrawFrameWindow(40, 336, 560, 112, kMenuAlpha);
  DrawFrameWindow(40, 304, 240, 48, kMenuAlpha);
  DrawPanelText(64, 316, L"Switch with who?", g_Battle.mediumFont, false);
  for (int i = 0; i < s.cardCount && i < BATTLE_PARTY_MAX; ++i) {
    const CBattleCard& card = s.cards[i];
    const bool active = i == s.activeCard;
    const bool grey = active || card.hp == 0;
    wchar_t line[320];
    std::swprintf(line, 320, active ? L"★LV.%2d　" : L"　LV.%2d　", card.level);
    const std::wstring level(line);
    DrawPanelText(kSwitchLineX, 356 + 24 * i, level, g_Battle.mediumFont, grey);
    const int type = GetCharacterType(card.characterId);
    const int icon = type >= 0 && type < 4 ? g_AttributeIconsSmall[type] : -1;
    DrawImage(kSwitchIconX, 351 + 24 * i, icon, 1);
    const int levelWidth =
        MeasureStringWidth(level.c_str(), static_cast<int>(level.size()), g_Battle.mediumFont);
    DrawPanelText(SwitchNameX(levelWidth, icon), 356 + 24 * i, GetCharacterName(card.characterId),
                  g_Battle.mediumFont, grey);
    wchar_t hp[32];
    std::swprintf(hp, 32, L"HP %3d", card.hp);
    DrawPanelText(500, 356 + 24 * i, hp, g_Battle.mediumFont, active || card.hp == 0);
  }
  DrawBlinkingCursor(1, 52, 352 + 24 * c.switchCursor, c.timer);
}

// The skill under the list's cursor as drawn. While the lesson on skills explains the cost box and
// the skill's Type, the list stands on the first skill that has them whenever the player's own
// cursor is on one without (Defend, as the list opens), so that what the lesson speaks of is on
// screen; the player's cursor is left where it is and shows again when the lesson ends.
int ShownSkillCursor(const CCommandPhase& c) {
  const bool lesson = g_TutorialGuide.state != TUTORIAL_STATE_OFF && g_TutorialGuide.lesson == 1;
  const bool boxed = c.skillCursor >= 0 && c.skillCursor < c.skillCount &&
                     c.skillCursor < COMMAND_SKILL_ENTRIES && c.skillEntries[c.skillCursor].cost > 0;
  if (!lesson || boxed) return c.skillCursor;
  for (int k = 0; k < c.skillCount && k < COMMAND_SKILL_ENTRIES; ++k)
    if (c.skillEntries[k].cost > 0) return k;
  return c.skillCursor;
}

void DrawSkillList(const CCommandPhase& c) {
  DrawFrameWindow(32, 304, 480, 176, kMenuAlpha);
  DrawFrameWindow(32, 272, 240, 48, kMenuAlpha);
  DrawFrameWindow(384, 272, 128, 48, kMenuAlpha);
  DrawPanelText(56, 284, L"Choose action!", g_Battle.mediumFont, false);
  wchar_t sp[32];
  std::swprintf(sp, 32, L"SP %2d", g_Battle.sides[c.side].sp);
  DrawPanelText(420, 284, sp, g_Battle.mediumFont, false);
  for (int k = 0; k < c.skillCount && k < COMMAND_SKILL_ENTRIES; ++k) {
    DrawPanelText(72, 320 + 24 * k, c.skillEntries[k].label, g_Battle.mediumFont, !c.skillEntries[k].usable);
  }
  const int cursor = ShownSkillCursor(c);
  DrawBlinkingCursor(1, 44, 316 + 24 * cursor, c.timer);
  if (cursor < 0 || cursor >= c.skillCount || cursor >= COMMAND_SKILL_ENTRIES) return;
  const CSkillMenuEntry& entry = c.skillEntries[cursor];
  if (entry.cost <= 0) return;
  DrawFrameWindow(496, 304, 128, 176, kMenuAlpha);
  DrawPanelText(516, 336, L"Cost", g_Battle.mediumFont, false);
  DrawPanelText(556, 360, L"(  )", g_Battle.mediumFont, false);
  DrawPanelText(entry.cost > 9 ? 568 : 574, 360, std::to_wstring(entry.cost), g_Battle.mediumFont, false);
  // The type, its icon and its words stand 8 pixels higher than the cost's rows would have them,
  // so that the second word ends clear of the box's bottom border at the screen's edge.
  DrawPanelText(516, 392, L"Type", g_Battle.mediumFont, false);
  const wchar_t *first, *second;
  KindWords(entry.kind, &first, &second);
  if (*first) DrawPanelText(520, 416, first, g_Battle.mediumFont, false);
  if (*second) DrawPanelText(520, 438, second, g_Battle.mediumFont, false);
  if (entry.kind >= 0 && entry.kind < SKILL_KIND_COUNT && g_SkillKindIcons[entry.kind] != -1) {
    DrawImage(564, 384, g_SkillKindIcons[entry.kind], 1);
  }
}

}  // namespace

void DrawCommandWindow() {
  if (g_Battle.flow.state != BATTLE_STATE_COMMAND || g_Battle.flow.entered) return;
  for (int side = 0; side < 2; ++side) DrawSideStatus(side, side == 0 ? 32 : 352, 32);
  const CCommandPhase& c = g_Battle.flow.command;
  if ((c.side == 0 || c.side == 1) && c.menuState >= MENU_TOP) {
    // A submenu opens over the top menu and stands in for it: left underneath, the top menu's
    // words would show through the submenu's windows, crossing its lines and cut at its edges.
    if (c.menuState == MENU_TOP) DrawTopMenu(c);
    if (c.menuState == MENU_SWITCH) DrawSwitchList(c);
    if (c.menuState == MENU_SKILLS) DrawSkillList(c);
  }
  DrawTutorialGuide((c.side == 0 || c.side == 1) && c.menuState == MENU_SKILLS ? TUTORIAL_BOX_ABOVE_SKILL_LIST
                                                                               : TUTORIAL_BOX_BOTTOM);
}
