// What the battle's panels draw over, read back from the drawing: the lead-card choice's faces
// keep inside their rows and leave each row's level, HP and name as drawn alone; the tutorial's
// lesson on skills leaves the skill list and its cost box as they are without the guide (only
// dimmed). The drawings are kept in build/captures/battle/labels/ to be looked at.
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle_panels.h"
#include "battle/battle_scene.h"
#include "battle/command_phase.h"
#include "battle/tutorial_guide.h"
#include "data/character_table.h"
#include "drawing_fixture.h"
#include "shell/fades_screenshots.h"

namespace fs = std::filesystem;

namespace {

using scene_test::CPixels;
using scene_test::ReadPixels;

class CoveredLabels : public scene_test::DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    LoadFrameSheet();
    LoadSystemImages();
    g_Battle.smallFont = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
    g_Battle.mediumFont = MakeFont(L"PixelMplus12 Regular", 20, 2, 1);
    g_Battle.largeFont = MakeFont(L"PixelMplus12 Regular", 24, 2, 1);
    canvas_ = MakeScreenImage(640, 480, 0);
    out_ = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "battle" / "labels";
    fs::create_directories(out_);
  }
  void TearDown() override {
    FreeGraphic(canvas_);
    if (g_Battle.guidePortrait > 0) FreeGraphic(g_Battle.guidePortrait);
    g_Battle.guidePortrait = 0;
    for (int* font : {&g_Battle.smallFont, &g_Battle.mediumFont, &g_Battle.largeFont}) {
      ReleaseHandle(*font);
      *font = -1;
    }
    ReleaseSystemImages();
    ReleaseFrameSheet();
    DrawingFixture::TearDown();
  }

  // The panel drawn over rows of words, kept as a PNG; its pixels.
  template <typename Draw>
  CPixels Capture(const char* name, Draw draw) {
    SelectDrawTarget(canvas_);
    SetClearColor(40, 60, 90);
    ClearDrawTarget();
    for (int y = 0; y < 480; y += 12)
      for (int x = -(y / 12 % 4) * 23; x < 640; x += 70) DrawPanelText(x, y, L"ZUBBI", g_Battle.mediumFont, false);
    draw();
    EXPECT_TRUE(SaveImagePng(canvas_, (out_ / name).string().c_str()));
    return ReadPixels(canvas_);
  }
  // The same with no card picture: every face left out, the labels drawn alone.
  template <typename Draw>
  CPixels CaptureWithoutPictures(const char* name, Draw draw) {
    ReleaseCharacterTextures();
    g_KnownCharacterLookup = [](const wchar_t*) { return false; };
    const CPixels pixels = Capture(name, draw);
    g_KnownCharacterLookup = IsKnownCharacter;
    ReleaseCharacterTextures();
    return pixels;
  }

  static int Differing(const CPixels& a, const CPixels& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return n;
  }
  static int Width(const std::wstring& text, int font) {
    return MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), font);
  }

  int canvas_ = -1;
  fs::path out_;
};

TEST_F(CoveredLabels, TheLeadCardChoicesFacesKeepInsideTheirRowsAndLeaveTheirLabelsAsDrawnAlone) {
  // A long name, a card knocked out (its face dimmed and hurt) and a three-digit HP.
  SetSide(0, {{L"CHR_FENNORY_F", 20}, {L"CHR_WIBBO", 20, 0}, {L"CHR_ZUBBI_SG", 30}});
  SetSide(1, {{L"CHR_ZUBBI", 5}, {L"CHR_UDRIK", 12}, {L"CHR_PINDRA_D", 9}});
  g_Battle.sides[0].kind = g_Battle.sides[1].kind = SIDE_KIND_LOCAL;
  g_Battle.flow.state = BATTLE_STATE_LEAD_CHOICE;
  g_Battle.flow.entered = 0;
  for (int s = 0; s < 2; ++s) {
    g_Battle.sides[s].activeCard = -1;
    g_Battle.flow.leadChoice = CLeadChoiceState{};
    g_Battle.flow.leadChoice.choosingSide = s;
    g_Battle.flow.leadChoice.cursorTimer = 16;  // the cursor blinked away
    const std::string side = std::to_string(s);
    const CPixels drawn = Capture(("lead_choice_side" + side + ".png").c_str(), DrawLeadCardChoice);
    const CPixels alone =
        CaptureWithoutPictures(("lead_choice_side" + side + "_labels_alone.png").c_str(), DrawLeadCardChoice);
    const int x0 = s == 0 ? 12 : 372;
    const int font = g_Battle.smallFont, height = GetFontLineHeight(font);
    for (int i = 0; i < g_Battle.sides[s].cardCount; ++i) {
      const CBattleCard& card = g_Battle.sides[s].cards[i];
      const int y = 64 + 128 * i;
      const std::wstring level = FormatLevelAndHp(card.level, card.hp, GetCharacterHp(card.characterId, card.level));
      const std::wstring name = GetCharacterName(card.characterId);
      const int right = x0 + 48 + std::max(Width(level, font), Width(name, font)) + 2;
      const std::string where = "side " + side + ", row " + std::to_string(i);
      EXPECT_GT(Differing(drawn, alone, x0 + 72, y + 8, x0 + 184, y + 120), 2000) << where << ": the face is drawn";
      EXPECT_EQ(Differing(drawn, alone, x0 + 47, y + 13, right, y + 28 + height + 2), 0)
          << where << ": the level, HP and name are covered";
      // Nothing of the face outside its square inside the row's frame.
      const int outside = Differing(drawn, alone, x0, y, x0 + 256, y + 128) -
                          Differing(drawn, alone, x0 + 72, y + 8, x0 + 184, y + 120);
      EXPECT_EQ(outside, 0) << where << ": the face runs over its frame";
    }
    g_Battle.sides[s].activeCard = 0;
  }
}

TEST_F(CoveredLabels, TheLessonOnSkillsLeavesTheSkillListAndItsCostBoxInView) {
  SetSide(0, {{L"CHR_FENNORY", 20}});
  SetSide(1, {{L"CHR_ZUBBI", 20}});
  g_Battle.flow.state = BATTLE_STATE_COMMAND;
  g_Battle.flow.entered = 0;
  g_Battle.guidePortrait = LoadImageFile(L".\\texture\\会話\\ナビ.bmp");
  ASSERT_GT(g_Battle.guidePortrait, 0);
  CCommandPhase& c = g_Battle.flow.command;
  c = CCommandPhase{};
  c.side = -1;
  for (CBattleCommand& command : c.commands) std::wcscpy(command.skillId, COMMAND_NONE);
  ASSERT_TRUE(OpenCommandMenu(0));
  c.menuState = MENU_SKILLS;
  c.timer = 16;
  for (int k = 0; k < c.skillCount; ++k)
    if (c.skillEntries[k].cost > 0) {
      c.skillCursor = k;  // the cost box is open
      break;
    }
  ASSERT_GT(c.skillCursor, 0);
  // Every page of the lesson, fully typed.
  StartTutorialLesson(1);
  g_TutorialGuide.frameCounter = TUTORIAL_FADE_UPDATES;
  UpdateTutorialGuide();
  int pages = 0;
  while (g_TutorialGuide.state >= 21 && g_TutorialGuide.state <= 32) {
    while (g_TutorialGuide.position < g_TutorialGuide.pageText.size()) UpdateTutorialGuide();
    g_TutorialGuide.frameCounter = 0;  // its cursor shown
    const std::string page = std::to_string(g_TutorialGuide.state - 1);
    const CPixels shown = Capture(("lesson1_page" + page + ".png").c_str(), DrawCommandWindow);
    const CTutorialGuide guide = g_TutorialGuide;
    g_TutorialGuide = CTutorialGuide{};
    const CPixels without = Capture(("lesson1_page" + page + "_without_guide.png").c_str(), [] {
      DrawCommandWindow();
      SetBlendState(1, 64);  // the guide's dimming
      DrawRectangle(0, 0, 640, 480, PackScreenColor(0, 0, 0), 1);
      SetBlendState(0, 255);
    });
    g_TutorialGuide = guide;
    // The skill list, the "Choose action!" and SP boxes and the cost box, with their borders and
    // corner studs.
    EXPECT_EQ(Differing(shown, without, 24, 266, 640, 480), 0) << "page " << page;
    // And the two status panels above.
    EXPECT_EQ(Differing(shown, without, 24, 24, 616, 116), 0) << "page " << page;
    EXPECT_GT(Differing(shown, without, 148, 116, 628, 264), 1000) << "page " << page << ": the box is drawn";
    Press(0, &CActionStates::decide);
    UpdateTutorialGuide();
    Release();
    ++pages;
  }
  EXPECT_EQ(pages, 12);
}

}  // namespace
