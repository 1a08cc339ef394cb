// The guide's lessons: a fade-in, one page per Decide, typed one character per step, and a
// fade-out that marks the lesson as seen in the save data.
#include "battle/tutorial_guide.h"

#include <cwchar>

#include "battle/battle_records.h"
#include "data/save_data.h"

// As a global it starts zeroed, which is TUTORIAL_STATE_OFF.
CTutorialGuide g_TutorialGuide;

namespace {

struct CTutorialPage {
  int state;
  const wchar_t* text;
};

// Within a lesson the numbers must run on without a gap, because the first missing one ends it: 10
// after the first lesson, 32 after the second. The name line counts as one of the four lines a
// page can show.
const CTutorialPage kPages[] = {
    {2, L"【Navi】\nOK, let's go over some basics."},
    {3,
     L"【Navi】\nFirst of all, let's talk about\ndice and SP. You roll the die \nto earn SP, or Skill "
     L"Points."},
    {4,
     L"【Navi】\nSP is used for various Skills\nin battle. Without SP, you can\nonly use Defend and Evade."},
    {5,
     L"【Navi】\nPress Decide to stop the die.\nThe face of the die decides how\nmany SP you gain this "
     L"turn."},
    {6,
     L"【Navi】\nThe SP is added to your existing\npool. You can only use skills\nwhose SP cost you hold."},
    {7,
     L"【Navi】\nRemaining SP carries over to the\nnext turn, so you don't need to\nworry about it going to "
     L"waste!"},
    {8, L"【Navi】\nBy the way, you start each\nbattle with 3 SP."},
    {9, L"【Navi】\nNow, it's time to stop the die\nand take down the bird!\nAlways aim for that six!"},
    {20, L"【Navi】\nIt's time to battle again!\nThis time I'll explain about\nSkills."},
    {21, L"【Navi】\nPerhaps you noticed that all\nSkills show an icon below\ntheir cost."},
    {22, L"【Navi】\nThis is the Type of the Skill.\nThere are three types:\nPower, Speed and Technique."},
    {23,
     L"【Navi】\nSimilarly, all characters have\na Type. Hitting them with the\nright Type deals extra "
     L"damage."},
    {24, L"【Navi】\nHave you ever played Rock,\nPaper, Scissors? It's quite\nsimilar to that."},
    {25, L"【Navi】\nYour most expensive Skill isn't\nalways the best choice.\nPay attention to their Type!"},
    {26,
     L"【Navi】\nThe Type of the Skill decides\nthe action order also. That can\nbe more important than "
     L"power."},
    {27,
     L"【Navi】\nThere are also skills that don't\ndeal damage but have some other\neffect. Experiment "
     L"freely!"},
    {28,
     L"【Navi】\nAs I mentioned before, most\nSkills use SP. However, you can\nalways use Defend and Evade."},
    {29, L"【Navi】\nDefend halves your damage,\nwhile Evade gives a chance to\navoid all damage."},
    {30, L"【Navi】\nIf you are low on SP, try\nusing Defend or Evade to save\nSP for expensive Skills."},
    {31,
     L"【Navi】\nNow, let's put what you learned\ninto practice and use Skills to\ndefeat your opponent!"},
};

// Text and index are reset together, so the next page starts typing on the first line.
void EmptyLines() {
  for (std::wstring& line : g_TutorialGuide.lines) line.clear();
  g_TutorialGuide.lineIndex = 0;
}

}  // namespace

const wchar_t* GetTutorialPageText(int state) {
  for (const CTutorialPage& page : kPages)
    if (page.state == state) return page.text;
  return nullptr;
}

// Only the fade-in starts here; UpdateTutorialGuide loads the first page when it ends. Clearing
// the old text keeps a previous lesson's lines from staying behind.
void StartTutorialLesson(int lesson) {
  g_TutorialGuide.state = TUTORIAL_STATE_FADE_IN;
  g_TutorialGuide.lesson = lesson;
  g_TutorialGuide.frameCounter = 0;
  g_TutorialGuide.pageText.clear();
  g_TutorialGuide.position = 0;
  EmptyLines();
}

bool LoadTutorialPage() {
  const wchar_t* text = GetTutorialPageText(g_TutorialGuide.state);
  if (text == nullptr) return false;
  // The state moves on before the page is typed, so it names the page to load next: page 9 shows
  // in state 10, and the following call finds no text there and changes nothing.
  ++g_TutorialGuide.state;
  g_TutorialGuide.pageText = text;
  g_TutorialGuide.position = 0;
  EmptyLines();
  return true;
}

// One call is one step: it advances a fade or types one character, and it also reads the Decide
// button once the page is complete.
void UpdateTutorialGuide() {
  CTutorialGuide& guide = g_TutorialGuide;
  if (guide.state <= TUTORIAL_STATE_OFF) return;
  if (guide.state == TUTORIAL_STATE_FADE_IN) {
    if (guide.frameCounter >= TUTORIAL_FADE_UPDATES) {
      if (guide.lesson == 0) {
        guide.state = 2;
        LoadTutorialPage();
      } else if (guide.lesson == 1) {
        guide.state = 20;
        LoadTutorialPage();
      } else {
        // A lesson number without pages goes straight to the fade-out. The counter is already past
        // its limit, so the guide turns off on the next update and sets no flag.
        guide.state = TUTORIAL_STATE_FADE_OUT;
      }
    }
  } else if (guide.state == TUTORIAL_STATE_FADE_OUT) {
    if (guide.frameCounter >= TUTORIAL_FADE_UPDATES) {
      guide.state = TUTORIAL_STATE_OFF;
      // The flag is set only when the fade-out has ended. Until then CanStartTutorialLesson still
      // counts the lesson as unseen.
      if (guide.lesson == 0) g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE] = 1;
      if (guide.lesson == 1) g_SaveData.systemFlags[SYSFLAG_TUTORIAL1_DONE] = 1;
    }
  } else {
    if (guide.position < guide.pageText.size()) {
      const wchar_t c = guide.pageText[guide.position];
      // A page has room for four lines; what a longer page would put below them is dropped.
      if (c == L'\n') {
        ++guide.lineIndex;
      } else if (guide.lineIndex < TUTORIAL_GUIDE_LINES) {
        guide.lines[guide.lineIndex].push_back(c);
      }
      ++guide.position;
    }
    // A press while the page is still being typed is ignored; it does not complete the page. The
    // position was just advanced, so a press on the update that types the last character already
    // counts.
    if (guide.position >= guide.pageText.size() && g_Battle.actions[0].decide == AS_PRESSED) {
      if (!LoadTutorialPage()) {
        guide.state = TUTORIAL_STATE_FADE_OUT;
        // The counter has been running through all the pages, so without this reset the fade-out
        // would end on its first update.
        guide.frameCounter = 0;
      }
    }
  }
  ++guide.frameCounter;
}

bool IsFirstTutorialBattle() {
  const CBattleSide& foe = g_Battle.sides[1];
  // The card count is tested first, so the card is read only when there is exactly one.
  return foe.cardCount == 1 && std::wcscmp(foe.cards[0].characterId, L"CHR_BODRIGO") == 0 &&
         foe.cards[0].level == 1;
}

bool CanStartTutorialLesson() {
  if (g_Battle.mode != BATTLE_MODE_STORY) return false;
  if (g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE] == 0 && IsFirstTutorialBattle()) return true;
  // The second lesson belongs to any other story battle and does not ask whether the first was
  // seen. Replaying the first tutorial battle after its lesson therefore starts neither.
  return g_SaveData.systemFlags[SYSFLAG_TUTORIAL1_DONE] == 0 && !IsFirstTutorialBattle();
}
