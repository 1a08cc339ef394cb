// What the battle's panels draw over, read back from the drawing: the lead-card choice's faces
// are drawn whole inside their rows, clear of each row's frame and of its level, HP and name;
// the tutorial's
// lesson on skills leaves the skill list and its cost box as they are without the guide (only
// dimmed). The drawings are kept in build/captures/battle/labels/ to be looked at.
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle_camera.h"
#include "battle/battle_field.h"
#include "battle/battle_panels.h"
#include "battle/battle_scene.h"
#include "battle/command_phase.h"
#include "battle/popups.h"
#include "battle/tutorial_guide.h"
#include "data/character_table.h"
#include "drawing_fixture.h"
#include "shell/fades_screenshots.h"
#include "support/face_check.h"
#include "tools/autoplay/covered_check.h"
#include "tour/tour_check.h"

namespace fs = std::filesystem;

namespace {

using scene_test::CBox;
using scene_test::CPixels;
using scene_test::CRegion;
using scene_test::ReadPixels;

class CoveredLabels : public scene_test::DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    LoadWindowArt();
    canvas_ = MakeScreenImage(640, 480, 0);
    out_ = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "battle" / "labels";
    fs::create_directories(out_);
  }
  void TearDown() override {
    FreeGraphic(canvas_);
    if (g_Battle.guidePortrait > 0) FreeGraphic(g_Battle.guidePortrait);
    g_Battle.guidePortrait = 0;
    ReleaseWindowArt();
    DrawingFixture::TearDown();
  }

  // The panel drawn over rows of words, kept as a PNG; its pixels.
  template <typename Draw>
  CPixels Capture(const char* name, Draw draw) {
    CoverWithWords(canvas_);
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

  // Both resting cards at the camera pose, and the panel over them when one is given.
  CPixels DrawCards(const CameraPose& pose, const char* name, void (*panel)()) {
    scene_test::DrawRestingCards(canvas_, pose, {0, 1});
    if (panel) panel();
    EXPECT_TRUE(SaveImagePng(canvas_, (out_ / name).string().c_str()));
    return ReadPixels(canvas_);
  }
  // Where a side's resting card lies on the screen at the pose.
  CBox CardBox(int side, const CameraPose& pose) {
    return scene_test::DrawRestingCards(canvas_, pose, {side});
  }
  // The pixels of a region of the card's picture, laid on its box, that differ between two
  // drawings.
  static int DifferingOnCard(const CPixels& a, const CPixels& b, const CBox& box, const CRegion& r) {
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    const int x0 = box.x0 + static_cast<int>(r.x0 * w / 256), x1 = box.x0 + static_cast<int>(r.x1 * w / 256);
    const int y0 = box.y0 + static_cast<int>(r.y0 * h / 256), y1 = box.y0 + static_cast<int>(r.y1 * h / 256);
    return Differing(a, b, std::max(x0, 0), std::max(y0, 0), std::min(x1, 640), std::min(y1, 480));
  }

  // Side 0's skill list open in the command phase, its cursor hidden by the blink.
  static CCommandPhase& OpenSkillList() {
    SetSide(0, {{L"CHR_FENNORY", 20}});
    SetSide(1, {{L"CHR_ZUBBI", 20}});
    g_Battle.flow.state = BATTLE_STATE_COMMAND;
    g_Battle.flow.entered = 0;
    return OpenMenu(0, MENU_SKILLS);
  }

  // The covered-words check over both resting cards at the pose with the panel drawn over them:
  // the findings the tour's table of deliberate overlays does not allow, one line each.
  std::vector<std::string> NotAllowedOver(const CameraPose& pose, void (*panel)(), const std::string& name) {
    KitRecordDrawsInto(canvas_);
    scene_test::DrawRestingCards(canvas_, pose, {0, 1});
    panel();
    const std::vector<KitDrawRecord> records = KitTakeDrawRecords();
    KitRecordDrawsInto(-1);
    EXPECT_TRUE(SaveImagePng(canvas_, (out_ / (name + ".png")).string().c_str()));
    std::string out;
    for (const CCoveredFinding& f : CheckCoveredWords(records))
      out += std::string("covered frame=0 scene=4 kind=") + CoveredKindName(f.kind) +
             " context=" + CoveredContextName(f.context) + " pixels=" + std::to_string(f.pixels) +
             " item=" + f.item + " by=" + f.by + "\n";
    return tour::NotAllowed(out);
  }

  int canvas_ = -1;
  fs::path out_;
};

TEST_F(CoveredLabels, TheDiceBoxesLeaveTheRestingCardsBadgesStarsAndNamePlatesAsDrawnAlone) {
  g_Battle.flow.state = BATTLE_STATE_DICE;
  g_Battle.flow.entered = 0;
  g_Battle.flow.dice = CDiceState{};
  g_Battle.flow.dice.phase = DICE_PHASE_ROLLING;
  g_Battle.flow.dice.face[0] = 0, g_Battle.flow.dice.face[1] = 5;
  for (int i = 0; i < DIE_FACES; ++i)
    g_Battle.dieImages[i] =
        LoadImageFile((L".\\texture\\戦闘\\サイコロ目0" + std::to_wstring(i) + L".bmp").c_str());
  // Rarities of one to five stars, and a long name.
  for (const auto& [left, right] :
       {std::pair{L"CHR_FENNORY", L"CHR_ZUBBI"}, std::pair{L"CHR_FENNORY_F", L"CHR_ZUBBI_SG"}}) {
    SetSide(0, {{left, 20}});
    SetSide(1, {{right, 20}});
    const CPixels alone = DrawCards(g_CameraPoseDice, "dice_cards_alone.png", nullptr);
    const CPixels drawn = DrawCards(g_CameraPoseDice, "dice.png", DrawDice);
    for (int side = 0; side < 2; ++side) {
      const CBox box = CardBox(side, g_CameraPoseDice);
      ASSERT_GT(box.x1 - box.x0, 100);
      for (const CRegion& r : {scene_test::kBadge, scene_test::kStars, scene_test::kNamePlate})
        EXPECT_EQ(DifferingOnCard(drawn, alone, box, r), 0)
            << r.name << " of side " << side << "'s "
            << WideToUtf8(g_Battle.sides[side].cards[0].characterId);
    }
  }
}

// The SP each side gains, risen, fallen and drifted outward through its whole life, leaves the
// resting cards' badges, stars and name plates as the cards drawn alone.
TEST_F(CoveredLabels, TheSpPopupsLeaveTheRestingCardsBadgesStarsAndNamePlatesAsDrawnAlone) {
  for (int i = 0; i < 10; ++i)
    g_Battle.healDigitImages[i] =
        LoadImageFile((L".\\texture\\戦闘\\数字：回復\\" + std::to_wstring(i) + L".bmp").c_str());
  g_Battle.messageImage = LoadImageFile(L".\\texture\\戦闘\\メッセージ.bmp");
  ASSERT_GT(g_Battle.messageImage, 0);
  SetSide(0, {{L"CHR_FENNORY_F", 20}});
  SetSide(1, {{L"CHR_ZUBBI_SG", 20}});
  const CPixels alone = DrawCards(g_CameraPoseDice, "sp_popups_cards_alone.png", nullptr);
  const CBox boxes[2] = {CardBox(0, g_CameraPoseDice), CardBox(1, g_CameraPoseDice)};
  ClearBattlePopups();
  ShowBattlePopup(0, POPUP_SP, 2);
  ShowBattlePopup(1, POPUP_SP, 11);
  for (int age = 1; age < POPUP_LIFE_UPDATES; ++age) {
    UpdateBattlePopups();
    const CPixels drawn = DrawCards(g_CameraPoseDice, "sp_popups.png", DrawBattlePopups);
    EXPECT_GT(Differing(drawn, alone, 0, 0, 640, 480), 100) << "age " << age << ": the popups are drawn";
    for (int side = 0; side < 2; ++side)
      for (const CRegion& r : {scene_test::kBadge, scene_test::kStars, scene_test::kNamePlate})
        EXPECT_EQ(DifferingOnCard(drawn, alone, boxes[side], r), 0)
            << r.name << " of side " << side << ", age " << age;
  }
  ClearBattlePopups();
  for (int& image : g_Battle.healDigitImages) FreeGraphic(image), image = -1;
  FreeGraphic(g_Battle.messageImage);
  g_Battle.messageImage = -1;
}

// The skill-name banners of the resolution: each name is written as tall as the menus' words, in
// the middle of its window, with its kind icon beside it.
TEST_F(CoveredLabels, TheSkillNameBannersWriteTheirNamesInTheMenusSizeInTheWindowsMiddle) {
  SetSide(0, {{L"CHR_ZUBBI", 20}});
  SetSide(1, {{L"CHR_FENNORY", 20}});
  g_Battle.flow.state = BATTLE_STATE_RESOLUTION;
  g_Battle.flow.entered = 0;
  CResolutionState& r = g_Battle.flow.resolution;
  r.phase = RESOLUTION_RUNNING;
  r.phaseTimer = 10;
  r.queue.clear();
  for (const auto& [side, id] : {std::pair{0, L"SKL_ZBI_ZUBBIFIRE"}, std::pair{1, L"SKL_CMN_GUARD"}}) {
    CActionContext action{};
    action.runnable = 1;
    action.side = side;
    std::wcscpy(action.skillId, id);
    r.queue.push_back(action);
  }
  SelectDrawTarget(canvas_);
  SetClearColor(0, 0, 0);
  ClearDrawTarget();
  DrawStatusPanels();
  EXPECT_TRUE(SaveImagePng(canvas_, (out_ / "skill_name_banners.png").string().c_str()));
  const CPixels drawn = ReadPixels(canvas_);
  // A word as the skill list writes it, for its height.
  ClearDrawTarget();
  DrawPanelText(0, 0, L"Defend", g_Battle.mediumFont, false);
  const CPixels word = ReadPixels(canvas_);
  const auto whiteRows = [](const CPixels& p, int x0, int x1, int y0, int y1) {
    std::pair<int, int> rows{-1, -1};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (p.At(x, y) == 0xFFFFFF) {
          if (rows.first < 0) rows.first = y;
          rows.second = y + 1;
          break;
        }
    return rows;
  };
  const auto [wordTop, wordBottom] = whiteRows(word, 0, 200, 0, 60);
  ASSERT_GT(wordBottom - wordTop, 10);
  for (int side = 0; side < 2; ++side) {
    const int x = side == 0 ? 16 : 336;
    // Between the icon's column and the window's right border.
    const auto [top, bottom] = whiteRows(drawn, x + 110, x + 272, 40, 72);
    ASSERT_GE(top, 0) << "side " << side << ": the name is drawn";
    EXPECT_GE(bottom - top, wordBottom - wordTop - 1) << "side " << side << ": the name is small";
    EXPECT_LE(std::abs((top + bottom) - 2 * 56), 6)
        << "side " << side << ": rows " << top << " to " << bottom;
  }
}

// A die that has stopped blinks without leaving its box empty: at every step of the blink the
// die is drawn in the box (its lit and dark phases differ, and neither is the box alone).
TEST_F(CoveredLabels, AStoppedDieBlinksWithoutLeavingItsBoxEmpty) {
  g_Battle.flow.state = BATTLE_STATE_DICE;
  g_Battle.flow.entered = 0;
  CDiceState& dice = g_Battle.flow.dice;
  dice = CDiceState{};
  dice.phase = DICE_PHASE_ROLLING;
  dice.face[0] = 2, dice.face[1] = 4;
  for (int i = 0; i < DIE_FACES; ++i)
    g_Battle.dieImages[i] =
        LoadImageFile((L".\\texture\\戦闘\\サイコロ目0" + std::to_wstring(i) + L".bmp").c_str());
  const auto draw = [&](const char* name) {
    SelectDrawTarget(canvas_);
    SetClearColor(255, 0, 255);
    ClearDrawTarget();
    DrawDice();
    EXPECT_TRUE(SaveImagePng(canvas_, (out_ / name).string().c_str()));
    return ReadPixels(canvas_);
  };
  // On the camera's way back to the wide view, nothing of the dice shows over the cards.
  g_Battle.camera.blend = 0.5f;
  const CPixels onTheWay = draw("dice_on_the_cameras_way.png");
  g_Battle.camera.blend = 1.0f;
  dice.face[0] = dice.face[1] = -1;  // no face: the boxes alone
  const CPixels boxes = draw("dice_boxes_alone.png");
  EXPECT_GT(Differing(onTheWay, boxes, 96, 80, 544, 284), 1000)
      << "the boxes show only once the camera is at rest";
  dice.face[0] = 2, dice.face[1] = 4;
  std::vector<CPixels> steps;
  for (int timer = 16; timer >= 0; --timer) {
    dice.dieState[0] = dice.dieState[1] = DIE_STOPPED;
    dice.stepTimer[0] = dice.stepTimer[1] = timer;
    steps.push_back(draw("dice_stopped.png"));
    for (int i = 0; i < 2; ++i)
      EXPECT_GT(Differing(steps.back(), boxes, 198 + 180 * i, 208, 262 + 180 * i, 272), 1000)
          << "die " << i << " at step " << timer << ": its box is empty";
  }
  EXPECT_GT(Differing(steps[0], steps[4], 186, 196, 546, 284), 1000) << "the die does not blink";
  for (int& image : g_Battle.dieImages) FreeGraphic(image), image = -1;
}

TEST_F(CoveredLabels, TheLeadCardChoicesFacesShowWholeBesideTheirLabelsInsideTheirRows) {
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
      const std::wstring level =
          FormatLevelAndHp(card.level, card.hp, GetCharacterHp(card.characterId, card.level));
      const std::wstring name = GetCharacterName(card.characterId);
      const int right = x0 + 48 + std::max(Width(level, font), Width(name, font)) + 2;
      const std::string where = "side " + side + ", row " + std::to_string(i);
      EXPECT_EQ(Differing(drawn, alone, x0 + 47, y + 13, right, y + 28 + height + 2), 0)
          << where << ": the level, HP and name are covered";
      EXPECT_LE(right, x0 + 256 - face_check::kFrameRoom)
          << where << ": the labels run into the row's border";
      // The face: where the drawing differs from the labels drawn alone. It is the whole
      // picture, a square clear of the row's frame, and the row is the labels drawn alone with
      // that picture laid over them.
      const face_check::CBox f = face_check::DifferingBox(drawn.px, alone.px, x0, y, x0 + 256, y + 128);
      ASSERT_GE(f.x1 - f.x0, 64) << where << ": the face is drawn";
      EXPECT_NEAR(f.y1 - f.y0, f.x1 - f.x0, 1) << where << ": the face is square";
      EXPECT_GE(std::min({f.x0 - x0, f.y0 - y, x0 + 256 - f.x1, y + 128 - f.y1}), face_check::kFrameRoom)
          << where << ": the face touches the row's frame";
      const CPixels whole = CaptureWithoutPictures("lead_choice_face_whole.png", [&] {
        DrawLeadCardChoice();
        g_KnownCharacterLookup = IsKnownCharacter;
        if (card.hp == 0) SetDrawBrightness(128, 128, 128);
        DrawImageStretched(f.x0, f.y0, f.x1, f.y1,
                           GetCharacterTexture(card.characterId, card.hp == 0 ? 1 : 0), 1);
        SetDrawBrightness(255, 255, 255);
      });
      EXPECT_EQ(Differing(drawn, whole, x0, y, x0 + 256, y + 128), 0)
          << where << ": the face is not drawn whole beside its labels";
    }
    g_Battle.sides[s].activeCard = 0;
  }
}

TEST_F(CoveredLabels, TheLessonOnSkillsShowsTheCostBoxItExplainsAndLeavesTheSkillListInView) {
  g_Battle.guidePortrait = LoadImageFile(L".\\texture\\会話\\ナビ.bmp");
  ASSERT_GT(g_Battle.guidePortrait, 0);
  // The list as it opens, its cursor on Defend, which has no cost box.
  CCommandPhase& c = OpenSkillList();
  ASSERT_EQ(c.skillEntries[c.skillCursor].cost, 0);
  int boxed = -1;  // the first skill with a cost box, which the lesson speaks of
  for (int k = 0; k < c.skillCount && boxed < 0; ++k)
    if (c.skillEntries[k].cost > 0) boxed = k;
  ASSERT_GT(boxed, 0);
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
    // Without the guide, the list on that skill: its cost box, Cost and Type on screen.
    const CPixels without = Capture(("lesson1_page" + page + "_without_guide.png").c_str(), [&] {
      c.skillCursor = boxed;
      DrawCommandWindow();
      c.skillCursor = 0;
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

// The cost box's last line, the second word of a kind, stands clear of the box's bottom border:
// rows of the window's own ground lie between its letters and the border's line.
TEST_F(CoveredLabels, TheCostBoxsLastLineStandsClearOfItsBottomBorder) {
  CCommandPhase& c = OpenSkillList();
  c.skillCursor = -1;
  for (int k = 0; k < c.skillCount && c.skillCursor < 0; ++k)
    if (c.skillEntries[k].cost > 0 && c.skillEntries[k].kind >= SKILL_KIND_SINGLE_HIT) c.skillCursor = k;
  ASSERT_GE(c.skillCursor, 0) << "a skill whose kind takes two words";
  const auto lowestLit = [](const CPixels& p, int x0, int x1) {
    for (int y = 479; y >= 0; --y)
      for (int x = x0; x < x1; ++x)
        if (p.At(x, y) != 0) return y;
    return -1;
  };
  const auto black = [this] {
    SelectDrawTarget(canvas_);
    SetClearColor(0, 0, 0);
    ClearDrawTarget();
  };
  black();
  DrawCommandWindow();
  EXPECT_TRUE(SaveImagePng(canvas_, (out_ / "cost_box.png").string().c_str()));
  const CPixels box = ReadPixels(canvas_);
  // The border's line: the first row from the screen's bottom up, under the words' columns, where
  // the window alone is lit, and the first after it where it is not.
  black();
  DrawFrameWindow(496, 304, 128, 176, 255);
  const CPixels frame = ReadPixels(canvas_);
  int border = -1;
  for (int y = 479; y > 400 && border < 0; --y) {
    bool lit = false;
    for (int x = 520; x < 600; ++x) lit = lit || frame.At(x, y) != frame.At(560, 420);
    if (!lit && y < lowestLit(frame, 520, 600)) border = y + 1;
  }
  ASSERT_GT(border, 400);
  // The word's lowest row: where the box differs from its frame alone under the words' columns.
  int letters = -1;
  for (int y = border - 1; y > 400 && letters < 0; --y)
    for (int x = 520; x < 600; ++x)
      if (box.At(x, y) != frame.At(x, y)) letters = y;
  ASSERT_GT(letters, 420);
  EXPECT_GE(border - letters - 1, 6) << "rows between the last line and the border (" << letters << ", "
                                     << border << ")";
}

// At each side's pose of the command phase the far card stands behind the top menu's "What will
// you do?", the skill list's "Choose action!" and SP boxes and under the status panels: its figure,
// name plate, rarity badge and stars read as the card drawn without them.
TEST_F(CoveredLabels, TheCommandMenusLeaveTheFarCardsNamePlateBadgeAndStarsAsDrawnAlone) {
  for (int side = 0; side < 2; ++side)
    for (int menu : {MENU_TOP, MENU_SKILLS}) {
      OpenSkillList();
      for (CBattleSide& s : g_Battle.sides) s.kind = SIDE_KIND_LOCAL;
      OpenMenu(side, menu);
      const CameraPose& pose = g_CameraPoseSide[side];
      const std::string name =
          (menu == MENU_TOP ? "top_menu_side" : "skill_list_side") + std::to_string(side);
      const CPixels alone = DrawCards(pose, (name + "_cards_alone.png").c_str(), nullptr);
      const CPixels drawn = DrawCards(pose, (name + ".png").c_str(), DrawCommandWindow);
      const CBox box = CardBox(1 - side, pose);
      for (const CRegion& r :
           {scene_test::kFigure, scene_test::kBadge, scene_test::kNamePlate, scene_test::kStars})
        EXPECT_EQ(DifferingOnCard(drawn, alone, box, r), 0) << r.name << " of the far card, " << name;
    }
}

}  // namespace

// "Connecting..." shows only on the machine that waits for the host's cursor, once the wait has
// lasted long enough to be seen, and then over the battle dimmed under it: the host, which never
// waits at the turn's start, and a cursor that arrives within the first updates draw nothing.
TEST_F(CoveredLabels, TheConnectingNoticeShowsOverADimmedBattleOnlyOnceTheWaitIsLong) {
  g_Battle.mode = BATTLE_MODE_ONLINE;
  g_Battle.flow.state = BATTLE_STATE_TURN_START;
  g_Battle.flow.entered = 0;
  struct {
    int subState, frames;
    bool shows;
  } cases[] = {{TURN_START_WAITING, 0, false},
               {TURN_START_WAITING, CONNECTING_NOTICE_DELAY - 1, false},
               {TURN_START_WAITING, CONNECTING_NOTICE_DELAY, true},
               {TURN_START_WAITING, 600, true},
               {TURN_START_READY, 5, false},
               {TURN_START_READY, 600, false}};
  CoverWithWords(canvas_);
  const CPixels before = ReadPixels(canvas_);
  for (const auto& c : cases) {
    g_Battle.flow.turnStart.subState = c.subState;
    g_Battle.flow.turnStart.frames = c.frames;
    const CPixels drawn =
        Capture(c.shows ? "connecting.png" : "connecting_not_yet.png", DrawConnectingNotice);
    const int outside = Differing(drawn, before, 0, 0, 640, 200);  // above the window
    const int window = Differing(drawn, before, 168, 224, 472, 256);
    if (c.shows) {
      int lit = 0;  // what a dimming changes: all but the words' black edges
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) lit += before.At(x, y) != 0;
      EXPECT_EQ(outside, lit) << "the battle above the notice is dimmed, frame " << c.frames;
      EXPECT_GT(window, 0);
    } else {
      EXPECT_EQ(outside + window, 0) << "sub-state " << c.subState << ", frame " << c.frames;
    }
  }
  g_Battle.flow.turnStart.subState = TURN_START_WAITING;
  g_Battle.flow.turnStart.frames = 600;
  g_Battle.flow.entered = 1;  // the state's first update has not run: what it holds is the last turn's
  EXPECT_EQ(Differing(Capture("connecting_entered.png", DrawConnectingNotice), before, 0, 0, 640, 480), 0);
}

// At each side's pose of the command phase, with each of its menus open (the skill list with its
// cursor on a skill with a cost box and on one without), the covered-words check finds nothing
// the tour does not allow: the far card's labels show whole or lie hidden whole behind one
// window, and the player's own card, which the menus stand in front of, is marked as such.
TEST_F(CoveredLabels, TheCommandMenusCutNoLabelOfTheFarCardAndStandInFrontOfTheOwnCard) {
  for (int side = 0; side < 2; ++side) {
    struct {
      const char* name;
      int menu;
      bool costed;
    } menus[] = {{"top", MENU_TOP, false},
                 {"skills_cost_box", MENU_SKILLS, true},
                 {"skills_no_cost_box", MENU_SKILLS, false},
                 {"switch", MENU_SWITCH, false}};
    for (const auto& m : menus) {
      SetSide(0, {{L"CHR_FENNORY", 20}, {L"CHR_ZUBBI", 20}, {L"CHR_UDRIK", 20}});
      SetSide(1, {{L"CHR_ZUBBI", 20}, {L"CHR_UDRIK", 20}, {L"CHR_FENNORY", 20}});
      for (CBattleSide& s : g_Battle.sides) s.kind = SIDE_KIND_LOCAL;
      g_Battle.flow.state = BATTLE_STATE_COMMAND;
      g_Battle.flow.entered = 0;
      CCommandPhase& c = OpenMenu(side, m.menu, 0);  // the cursor lit
      for (int k = 0; k < c.skillCount; ++k)
        if ((c.skillEntries[k].cost > 0) == m.costed) {
          c.skillCursor = k;
          break;
        }
      ASSERT_EQ(c.skillEntries[c.skillCursor].cost > 0, m.costed);
      const std::string name = std::string("command_") + m.name + "_side" + std::to_string(side);
      for (const std::string& line : NotAllowedOver(g_CameraPoseSide[side], DrawCommandWindow, name))
        ADD_FAILURE() << name << ": " << line;
    }
  }
}
