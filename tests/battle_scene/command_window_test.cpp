// The command window drawn over a field full of words: every label of the top menu, of the
// skill list with its SP and cost boxes and of the switch list, on either side, shows exactly
// as the labels drawn alone on black, so nothing behind the windows or under the submenus
// crosses or covers them.
#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_panels.h"
#include "battle/battle_scene.h"
#include "battle/command_phase.h"
#include "data/character_table.h"
#include "data/skill_table.h"
#include "drawing_fixture.h"
#include "shell/fades_screenshots.h"

namespace {

using scene_test::CPixels;
using scene_test::ReadPixels;

struct CLabel {
  int x, y;
  std::wstring text;
};

class CommandWindow : public scene_test::DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    LoadWindowArt();
    canvas_ = MakeScreenImage(640, 480, 0);
    g_Battle.flow.state = BATTLE_STATE_COMMAND;
    g_Battle.flow.entered = 0;
    SetSide(0, {{L"CHR_FENNORY", 20}, {L"CHR_WIBBO", 20}, {L"CHR_UDRIK", 20, 0}});
    SetSide(1, {{L"CHR_ZUBBI", 20}});
    for (CBattleSide& s : g_Battle.sides) {
      s.kind = SIDE_KIND_LOCAL;
      s.sp = 5;
    }
  }
  void TearDown() override {
    FreeGraphic(canvas_);
    ReleaseWindowArt();
    DrawingFixture::TearDown();
  }

  // The command window over rows of words, or the labels alone on black.
  CPixels DrawOverWords() {
    CoverWithWords(canvas_);
    DrawCommandWindow();
    return ReadPixels(canvas_);
  }
  CPixels DrawAlone(const std::vector<CLabel>& labels, const std::vector<bool>& grey) {
    SelectDrawTarget(canvas_);
    SetClearColor(0, 0, 0);
    ClearDrawTarget();
    for (size_t i = 0; i < labels.size(); ++i)
      DrawPanelText(labels[i].x, labels[i].y, labels[i].text, g_Battle.mediumFont, grey[i]);
    return ReadPixels(canvas_);
  }

  // Pixels of the labels that differ in the window: every pixel of a label's letters (what the
  // label alone draws on the black), and the window's black between them, inside the first and
  // last lines and columns of the letters.
  int CrossedPixels(const std::vector<CLabel>& labels, const std::vector<bool>& grey, std::string* which) {
    which->clear();
    const CPixels window = DrawOverWords();
    const CPixels alone = DrawAlone(labels, grey);
    const int height = GetFontLineHeight(g_Battle.mediumFont);
    int crossed = 0;
    for (const CLabel& l : labels) {
      const int width =
          MeasureStringWidth(l.text.c_str(), static_cast<int>(l.text.size()), g_Battle.mediumFont);
      int x0 = 640, y0 = 480, x1 = -1, y1 = -1, here = 0;
      for (int y = l.y; y < l.y + height && y < 480; ++y)
        for (int x = l.x; x < l.x + width && x < 640; ++x) {
          if (alone.At(x, y) == 0) continue;
          here += window.At(x, y) != alone.At(x, y) ? 1 : 0;
          x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        }
      EXPECT_LT(x0, x1) << WideToUtf8(l.text) << " draws nothing";
      for (int y = y0 + 1; y < y1 - 1; ++y)
        for (int x = x0 + 1; x < x1 - 1; ++x) here += alone.At(x, y) == 0 && window.At(x, y) != 0 ? 1 : 0;
      if (here > 0) *which += " \"" + WideToUtf8(l.text) + "\" (" + std::to_string(here) + ")";
      crossed += here;
    }
    return crossed;
  }

  int canvas_ = -1;
};

TEST_F(CommandWindow, LabelsOfEveryMenuShowAsDrawnAlone) {
  for (int side = 0; side < 2; ++side) {
    const int x = side == 0 ? 400 : 0;
    const bool oneCard = g_Battle.sides[side].cardCount < 2;
    std::string which;

    OpenMenu(side, MENU_TOP);
    const std::vector<CLabel> top = {{x + 24, 288 + FRAME_WINDOW_LINE_TOP, L"What will you do?"},
                                     {x + 40, 336, L"Fight"},
                                     {x + 40, 360, L"Switch"}};
    EXPECT_EQ(CrossedPixels(top, {false, false, oneCard}, &which), 0)
        << "top menu, side " << side << ":" << which;

    // The skill list, first on Defend (no cost box), then on the first skill that costs SP.
    CCommandPhase& c = OpenMenu(side, MENU_SKILLS);
    std::vector<CLabel> skills = {{56, 284, L"Choose action!"}, {420, 284, L"SP  5"}};
    std::vector<bool> grey = {false, false};
    int costly = -1;
    for (int k = 0; k < c.skillCount; ++k) {
      skills.push_back({72, 320 + 24 * k, c.skillEntries[k].label});
      grey.push_back(!c.skillEntries[k].usable);
      if (costly < 0 && c.skillEntries[k].cost > 0) costly = k;
    }
    EXPECT_EQ(CrossedPixels(skills, grey, &which), 0) << "skill list, side " << side << ":" << which;
    ASSERT_GE(costly, 2);
    c.skillCursor = costly;
    const CSkillMenuEntry& entry = c.skillEntries[costly];
    // The attacks' kinds and the two words the box gives each.
    const std::map<int, std::pair<const wchar_t*, const wchar_t*>> kinds = {
        {SKILL_KIND_SINGLE_HIT, {L"Single", L"Hit"}},
        {SKILL_KIND_BULLET_RAIN, {L"Bullet", L"Rain"}},
        {SKILL_KIND_CLOSE_COMBAT, {L"Close", L"Combat"}}};
    ASSERT_TRUE(kinds.count(entry.kind)) << WideToUtf8(entry.label);
    ASSERT_LT(entry.cost, 10);
    const auto& words = kinds.at(entry.kind);
    for (const CLabel& l : std::vector<CLabel>{{516, 336, L"Cost"},
                                               {556, 360, L"(  )"},
                                               {574, 360, std::to_wstring(entry.cost)},
                                               {516, 392, L"Type"},
                                               {520, 416, words.first},
                                               {520, 438, words.second}}) {
      skills.push_back(l);
      grey.push_back(false);
    }
    EXPECT_EQ(CrossedPixels(skills, grey, &which), 0)
        << "skill list and cost box, side " << side << ":" << which;
  }

  // The switch list of the side with three cards: the active one and a knocked-out one grey.
  g_Battle.sides[0].cards[2].hp = 0;
  OpenMenu(0, MENU_SWITCH);
  std::vector<CLabel> cards = {{64, 316, L"Switch with who?"}};
  std::vector<bool> grey = {false};
  int nameX = 0;
  for (int i = 0; i < 3; ++i) {
    const CBattleCard& card = g_Battle.sides[0].cards[i];
    wchar_t level[32];
    std::swprintf(level, 32, i == 0 ? L"★LV.%2d　" : L"　LV.%2d　", card.level);
    // The names line up after the type icons, whose right edge the list keeps clear.
    const int levelWidth =
        MeasureStringWidth(level, static_cast<int>(std::wcslen(level)), g_Battle.mediumFont);
    int iconWidth = 0, iconHeight = 0;
    QueryImageSize(g_AttributeIconsSmall[GetCharacterType(card.characterId)], &iconWidth, &iconHeight);
    nameX = std::max(80 + levelWidth, 157 + iconWidth + 1);
    cards.push_back({80, 356 + 24 * i, level});
    wchar_t hp[16];
    std::swprintf(hp, 16, L"HP %3d", card.hp);
    cards.push_back({500, 356 + 24 * i, hp});
    for (int k = 0; k < 2; ++k) grey.push_back(i == 0 || card.hp == 0);
  }
  std::string which;
  EXPECT_EQ(CrossedPixels(cards, grey, &which), 0) << "switch list:" << which;
  // Each name, past its icon, drawn where the list draws it.
  const CPixels window = DrawOverWords();
  for (int i = 0; i < 3; ++i) {
    const CBattleCard& card = g_Battle.sides[0].cards[i];
    const std::wstring name = GetCharacterName(card.characterId);
    bool found = false;
    for (int at = nameX; at < nameX + 4 && !found; ++at) {
      const CPixels alone = DrawAlone({{at, 356 + 24 * i, name}}, {i == 0 || card.hp == 0});
      const int width = MeasureStringWidth(name.c_str(), static_cast<int>(name.size()), g_Battle.mediumFont);
      bool same = true;
      for (int y = 356 + 24 * i; y < 356 + 24 * i + GetFontLineHeight(g_Battle.mediumFont) && same; ++y)
        for (int x = at; x < at + width && same; ++x) same = window.At(x, y) == alone.At(x, y);
      found = same;
    }
    EXPECT_TRUE(found) << WideToUtf8(name) << " is crossed by its icon or not where it should be";
  }
  // With every other card knocked out there is no one to switch to: "Switch" is grey.
  g_Battle.sides[0].cards[1].hp = 0;
  OpenMenu(0, MENU_TOP);
  EXPECT_EQ(CrossedPixels({{424, 288 + FRAME_WINDOW_LINE_TOP, L"What will you do?"},
                           {440, 336, L"Fight"},
                           {440, 360, L"Switch"}},
                          {false, false, true}, &which),
            0)
      << "top menu with every other card down:" << which;
  // Kept to be looked at.
  DrawOverWords();
  const std::filesystem::path out =
      std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "battle";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(SaveImagePng(canvas_, (out / "top_menu_no_card_to_switch_in.png").string().c_str()));
}

// A submenu takes the top menu's place: none of the top menu is left beside the submenu's
// windows, cut at their edges.
TEST_F(CommandWindow, ASubmenuLeavesNothingOfTheTopMenuBesideIt) {
  struct CRect {
    int x, y, w, h;
    bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  };
  struct CCase {
    const char* name;
    int side, menuState;
    std::vector<CRect> windows;  // the submenu's
  } cases[] = {
      {"skill list",
       0,
       MENU_SKILLS,
       {{32, 304, 480, 176}, {32, 272, 240, 48}, {384, 272, 128, 48}, {496, 304, 128, 176}}},
      {"skill list",
       1,
       MENU_SKILLS,
       {{32, 304, 480, 176}, {32, 272, 240, 48}, {384, 272, 128, 48}, {496, 304, 128, 176}}},
      {"switch list", 0, MENU_SWITCH, {{40, 336, 560, 112}, {40, 304, 240, 48}}},
  };
  for (const CCase& k : cases) {
    g_Battle.flow.command.side = -1;
    const CPixels closed = DrawOverWords();
    CCommandPhase& c = OpenMenu(k.side, k.menuState);
    c.skillCursor = 2;  // a skill that costs SP: the cost box is up
    ASSERT_GT(c.skillEntries[2].cost, 0);
    const CPixels open = DrawOverWords();
    const CRect top{k.side == 0 ? 400 : 0, 288, 240, 112};
    int left = 0;
    for (int y = top.y; y < top.y + top.h; ++y)
      for (int x = top.x; x < top.x + top.w; ++x) {
        bool under = false;
        for (const CRect& w : k.windows) under = under || w.Holds(x, y);
        left += !under && open.At(x, y) != closed.At(x, y) ? 1 : 0;
      }
    EXPECT_EQ(left, 0) << k.name << ", side " << k.side;
  }
}

}  // namespace
