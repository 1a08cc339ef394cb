/*
 * Plays the ending credits from one shared state. OpenCredits makes the fonts, builds the line
 * list, zeroes both timers and requests the tune. Each UpdateCredits call then moves the timers on
 * by one, and DrawCredits works out the subtitle's brightness and every line's place from them
 * without changing the state. UpdateCredits calls CloseCredits itself when the credits end, which
 * releases the fonts and clears the active flag that both calls test.
 */
#include "story/credits.h"

#include <cwchar>

#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "story/story_actions.h"

CCreditsState g_Credits;

const wchar_t* const g_CreditsSubtitle = L"A game by the Vellamor! team";

namespace {

CCreditsState& K = g_Credits;

const wchar_t* const kTeam = L"The Vellamor! team";

// Nineteen lines: what made the pictures, the sounds and the words, and the libraries the game
// and its build use.
const wchar_t* const kResources[19] = {
    L"Fonts: free pixel fonts from the Debian archive",
    L"Card pictures: the card figure painter",
    L"Portraits: the card figure painter",
    L"Conversation backgrounds: the story art painter",
    L"World maps: the story art painter",
    L"Battle backgrounds: the stage painter",
    L"Battle effects: the effect and object painters",
    L"Sounds: the sound synthesiser",
    L"Tunes: the tune generator",
    L"Story: 135 conversations written for this game",
    L"Battles: 63 story battles set for this game",
    L"Random table: 1000 shared rolls",
    L"Window, drawing and input: SDL2",
    L"Text: SDL2_ttf and FreeType",
    L"Sound and music: SDL2_mixer and mpg123",
    L"Pictures: libpng",
    L"Data archives: libzip",
    L"Online records: SQLite",
    L"Music encoding in the build: LAME",
};

void AddLine(const wchar_t* text, int32_t slot, int32_t heading) {
  // Zeroed first, so that a text cut at 255 characters still ends in a NUL.
  CCreditLine line{};
  std::wcsncpy(line.text, text, 255);
  line.slot = slot;
  line.heading = heading;
  K.lines.push_back(line);
}

// The lines in scroll order: the title at 200; 100 before each of the first three headings,
// 15 to a heading's single name, 25 to each resource; 150 before "Production", 15 to its
// line, 150 before "The End".
void BuildCreditLines() {
  K.lines.clear();
  AddLine(L"Vellamor!", 200, 0);
  AddLine(L"Project Planning / Illustration", 300, 1);
  AddLine(kTeam, 315, 0);
  AddLine(L"Programming", 415, 1);
  AddLine(kTeam, 430, 0);
  AddLine(L"Resources", 530, 1);
  // The last resource stands at 555 + 25 * 18 = 1005, and the 150 before "Production" is counted
  // from there. Adding a resource means moving the slots below as well.
  for (int i = 0; i < 19; ++i) AddLine(kResources[i], 555 + 25 * i, 0);
  AddLine(L"Production", 1155, 1);
  AddLine(L"The Vellamor! team, 2026", 1170, 0);
  // Has to be added last, since DrawCredits holds whichever line ends the list at the resting
  // height.
  AddLine(L"The End", 1320, 0);
}

void DrawCentredLine(const wchar_t* text, int y, unsigned colour, int font) {
  const int width = MeasureStringWidth(text, static_cast<int>(std::wcslen(text)), font);
  DrawTextWithFont(320 - width / 2, y, text, colour, font, 0);
}

}  // namespace

int32_t CreditsSubtitleLevel(int32_t subtitleTimer) {
  // Rises by 2 an update, is capped at 255 from update 128, and falls from update 500, where 1255
  // - 1000 is again 255, so there is no jump. It is 1 at update 627 and negative from 628 on.
  const int32_t level = subtitleTimer < 500 ? 2 * subtitleTimer : 1255 - 2 * subtitleTimer;
  return level > 255 ? 255 : level;
}

int32_t CreditLineY(const CCreditLine& line, bool last, int32_t scrollTimer) {
  // One pixel up every two updates. The title at slot 200 starts at 880 and reaches the bottom
  // edge, 480, at update 800; "The End" starts at 3120 and comes to rest at update 5784.
  const int32_t y = 2 * line.slot + 480 - scrollTimer / 2;
  return last && y < 228 ? 228 : y;
}

void OpenCredits() {
  K.active = 1;
  K.subtitleTimer = 0;
  K.scrollTimer = 0;
  K.lineFont = MakeFont(L"PixelMplus12 Regular", 24, 4, 1);
  K.headingFont = MakeFont(L"PixelMplus10 Regular", 20, 4, 1);
  BuildCreditLines();
  RequestBgm(kBgmEnding, BGM_STOP_NOW);
}

void CloseCredits() {
  ReleaseFont(K.lineFont);
  ReleaseFont(K.headingFont);
  K.lines.clear();
  K.active = 0;
  FadeOutBgm();
}

void UpdateCredits() {
  g_StoryInput(&K.actions);
  if (!K.active) return;
  // The minimum guards both ways out: without it, a tune not yet playing at the first update would
  // close the credits at once.
  if (K.scrollTimer >= CREDITS_MIN_UPDATES && (K.actions.decide == AS_PRESSED || !IsBgmPlaying())) {
    CloseCredits();
    return;
  }
  ++K.subtitleTimer;
  ++K.scrollTimer;
}

void DrawCredits() {
  if (!K.active) return;
  SetClearColor(10, 10, 10);
  ClearDrawTarget();
  const int32_t level = CreditsSubtitleLevel(K.subtitleTimer);
  // The level goes on falling below zero after the fade, and this test keeps negative values out
  // of the colour.
  if (level > 0) DrawCentredLine(g_CreditsSubtitle, 230, PackScreenColor(level, level, level), K.headingFont);
  for (size_t i = 0; i < K.lines.size(); ++i) {
    const CCreditLine& line = K.lines[i];
    const int32_t y = CreditLineY(line, i + 1 == K.lines.size(), K.scrollTimer);
    if (y < -24 || y > 480) continue;
    DrawCentredLine(line.text, y, PackScreenColor(255, 255, 255), line.heading ? K.headingFont : K.lineFont);
  }
}
