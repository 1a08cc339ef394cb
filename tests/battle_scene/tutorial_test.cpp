// The tutorial guide's pages, steps and when its lessons and portrait come into play.
#include <string>

#include "scene_fixture.h"

namespace {

using scene_test::SceneFixture;

class Tutorial : public SceneFixture {};

// Steps the guide until its page is typed (or a bound is hit); the number of steps taken.
int TypePage() {
  int steps = 0;
  // The bound makes a guide that stops advancing fail the test instead of hanging it. A page
  // already typed takes 0 steps.
  while (g_TutorialGuide.position < g_TutorialGuide.pageText.size() && steps < 1000) {
    UpdateTutorialGuide();
    ++steps;
  }
  return steps;
}

void Step(int n) {
  for (int i = 0; i < n; ++i) UpdateTutorialGuide();
}

// Scans more states than have pages, so a stray page outside the two ranges is caught. States 2 to
// 9 give 8 pages and 20 to 31 give 12, together 20. Three line breaks at most mean four lines.
TEST_F(Tutorial, TwentyPagesOfAtMostFourLinesEachOpeningWithTheSpeaker) {
  int pages = 0;
  for (int state = 0; state < 40; ++state) {
    const wchar_t* text = GetTutorialPageText(state);
    if (text == nullptr) continue;
    ++pages;
    const std::wstring page = text;
    EXPECT_TRUE(page.starts_with(L"【Navi】\n")) << state;
    EXPECT_LE(std::count(page.begin(), page.end(), L'\n'), 3) << state;
    EXPECT_TRUE((state >= 2 && state <= 9) || (state >= 20 && state <= 31)) << state;
  }
  EXPECT_EQ(pages, 20);
  EXPECT_EQ(GetTutorialPageText(10), nullptr);  // the lessons end here
  EXPECT_EQ(GetTutorialPageText(32), nullptr);
}

// Plays the lesson as a player would, from the fade-in through each page to the fade-out, and
// checks when the done flag is written.
TEST_F(Tutorial, LessonZeroRunsItsEightPagesAndSetsItsFlag) {
  StartTutorialLesson(0);
  Step(64);
  EXPECT_EQ(g_TutorialGuide.state, 1);  // the fade-in lasts 64 steps
  Step(1);
  EXPECT_EQ(g_TutorialGuide.state, 3);            // page 2 is shown in state 3
  EXPECT_TRUE(g_TutorialGuide.lines[0].empty());  // typing starts with the next step
  // The first page is already up, so counting starts at 1.
  int pagesSeen = 1;
  while (g_TutorialGuide.state != 999 && pagesSeen < 50) {
    Press(0, &CActionStates::decide);
    UpdateTutorialGuide();  // Decide while typing does nothing
    // A new page would start at position 0, so a position past it shows that the press was ignored
    // and typing went on.
    EXPECT_NE(g_TutorialGuide.position, 0u);
    Release();
    TypePage();
    Press(0, &CActionStates::decide);
    UpdateTutorialGuide();
    Release();
    // State 999 is the fade-out, so the press that leaves the last page does not count as another
    // page.
    if (g_TutorialGuide.state != 999) ++pagesSeen;
  }
  EXPECT_EQ(pagesSeen, 8);
  // Leaving the last page is not enough: the flag is set only when the 64 closing steps have
  // brought the state back to 0.
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE], 0);
  Step(64);
  EXPECT_EQ(g_TutorialGuide.state, 0);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE], 1);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_TUTORIAL1_DONE], 0);
}

TEST_F(Tutorial, APageTypesOneCharacterPerStepIntoItsLines) {
  StartTutorialLesson(1);
  // 64 steps of fade-in and one more that loads page 20, shown in state 21.
  Step(65);
  EXPECT_EQ(g_TutorialGuide.state, 21);
  const std::wstring page = GetTutorialPageText(20);
  // Line breaks take a step each like any other character, so the steps equal the page's full
  // length.
  EXPECT_EQ(TypePage(), static_cast<int>(page.size()));
  EXPECT_EQ(g_TutorialGuide.lines[0], L"【Navi】");
  EXPECT_EQ(g_TutorialGuide.lines[1], L"It's time to battle again!");
  EXPECT_EQ(g_TutorialGuide.lines[3], L"Skills.");
}

// Sets the guide by hand in a typing state, without starting a lesson. Typing still runs to the
// end of the text, but the fifth line reaches none of the four lines.
TEST_F(Tutorial, LinesPastTheFourthAreDropped) {
  g_TutorialGuide.state = 3;
  g_TutorialGuide.pageText = L"a\nb\nc\nd\ne";
  g_TutorialGuide.position = 0;
  TypePage();
  EXPECT_EQ(g_TutorialGuide.lines[3], L"d");
  for (const std::wstring& line : g_TutorialGuide.lines) EXPECT_EQ(line.find(L'e'), std::wstring::npos);
}

TEST_F(Tutorial, AnOffGuideDoesNothing) {
  Step(10);
  EXPECT_EQ(g_TutorialGuide.state, 0);
  EXPECT_EQ(g_TutorialGuide.frameCounter, 0);
}

// Lesson 0 needs the level-1 CHR_BODRIGO as foe. Lesson 1 does not wait for lesson 0, but never
// starts against that foe. Each lesson is ruled out by its own flag, and both by a mode other than
// story.
TEST_F(Tutorial, ThePortraitIsNeededWheneverALessonCanStart) {
  struct Case {
    int mode;
    bool lesson0Done, lesson1Done;
    std::vector<scene_test::CardSpec> foes;
    bool canStart;
  } cases[] = {
      {BATTLE_MODE_STORY, false, false, {{L"CHR_BODRIGO", 1}}, true},  // lesson 0
      {BATTLE_MODE_STORY, true, false, {{L"CHR_BODRIGO", 1}}, false},  // lesson 1 never starts there
      {BATTLE_MODE_STORY, false, false, {{L"CHR_WIBBO", 3}}, true},    // lesson 1 can start
      {BATTLE_MODE_STORY, true, false, {{L"CHR_BODRIGO", 2}, {L"CHR_WIBBO", 3}}, true},
      {BATTLE_MODE_STORY, true, true, {{L"CHR_WIBBO", 3}}, false},
      {BATTLE_MODE_STORY, false, true, {{L"CHR_BODRIGO", 2}}, false},  // not the level-1 bird
      {BATTLE_MODE_LOCAL, false, false, {{L"CHR_BODRIGO", 1}}, false},
  };
  for (const Case& c : cases) {
    // Mode, both flags and the foes are set anew for each row.
    g_Battle.mode = c.mode;
    g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE] = c.lesson0Done;
    g_SaveData.systemFlags[SYSFLAG_TUTORIAL1_DONE] = c.lesson1Done;
    SetSide(1, c.foes);
    EXPECT_EQ(CanStartTutorialLesson(), c.canStart)
        << c.mode << " " << c.lesson0Done << c.lesson1Done << " " << c.foes.size();
  }
}

}  // namespace
