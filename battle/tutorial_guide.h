// The tutorial guide: two lessons of typed pages beside the guide's portrait, each shown once
// per save (its end sets a system flag of the save data).
#pragma once

#include <string>

constexpr int TUTORIAL_GUIDE_LINES = 4;
constexpr int TUTORIAL_STATE_OFF = 0;
constexpr int TUTORIAL_STATE_FADE_IN = 1;
constexpr int TUTORIAL_STATE_FADE_OUT = 999;
constexpr int TUTORIAL_FADE_UPDATES = 64;

struct CTutorialGuide {
  int state;   // 0 off, 1 fade-in, 2..9 and 20..31 pages (page n shows in state n + 1), 999 fade-out
  int lesson;  // 0 dice and SP, 1 skills and types
  int frameCounter;
  std::wstring pageText;
  size_t position;  // the next character of the page text to type
  std::wstring lines[TUTORIAL_GUIDE_LINES];
  int lineIndex;  // the line being typed; lines past the fourth are dropped
};

extern CTutorialGuide g_TutorialGuide;

// The page text of a page state, or null when the state has none.
const wchar_t* GetTutorialPageText(int state);
void StartTutorialLesson(int lesson);
// Loads the page of the current state; false when the state has none.
bool LoadTutorialPage();
void UpdateTutorialGuide();
// Whether the guide's lesson can start in the battle now set up (its portrait is needed).
bool CanStartTutorialLesson();
// The enemy side is the lone level-1 card of the first tutorial battle.
bool IsFirstTutorialBattle();
// Where the guide's box stands: at the bottom of the screen, or over the skill list, which takes
// the bottom from y 272 down and which the lesson speaks of, in the band between the status
// panels and the list.
enum TutorialBoxPlace { TUTORIAL_BOX_BOTTOM, TUTORIAL_BOX_ABOVE_SKILL_LIST };
void DrawTutorialGuide(TutorialBoxPlace place = TUTORIAL_BOX_BOTTOM);
