// The on-screen text entry: a mode menu, a glyph grid walked with the pad or keyboard, and a
// manual typing mode. The text is kept as a row of glyph codes (entry index x 10 + variant,
// -1 blank) so that the entry reopens on the same glyphs; callers store those codes.
#pragma once

#include <cstdint>
#include <string>

#include "shell/input_actions.h"

constexpr int32_t GLYPH_BLANK = -1;
constexpr int32_t GLYPH_ENTRY_COUNT = 280;
constexpr int32_t GLYPH_PAGE_CELLS = 70;
constexpr int32_t GLYPH_PAGE_ALPHABET = 2;
constexpr int32_t GLYPH_PAGE_SYMBOLS = 3;
constexpr int32_t TEXT_ENTRY_MAX_GLYPHS = 24;

enum TextEntryState {
  TEXT_ENTRY_MENU = 100,
  TEXT_ENTRY_GRID = 200,
  TEXT_ENTRY_TYPING = 300,
};

enum TextMenuItem {
  TEXT_MENU_FREE_TYPE = 0,
  TEXT_MENU_ALPHABET = 1,
  TEXT_MENU_SYMBOLS = 2,
  TEXT_MENU_CANCEL = 3,
  TEXT_MENU_OK = 4,
};

enum GlyphButton {
  GLYPH_BUTTON_LEFT = 1000,
  GLYPH_BUTTON_RIGHT = 1001,
  GLYPH_BUTTON_SPACE = 1002,
  GLYPH_BUTTON_ERASE = 1003,
};

// Directions of a grid-cursor move.
enum GlyphMove {
  GLYPH_MOVE_UP = 0,
  GLYPH_MOVE_DOWN = 1,
  GLYPH_MOVE_LEFT = 2,
  GLYPH_MOVE_RIGHT = 3,
};

struct CGlyphEntry {
  std::wstring glyphText;  // one character; empty for a cell without a glyph
  std::wstring variant1;
  std::wstring variant2;
};

struct CTextEntryState {
  uint8_t active = 0;
  int32_t frames = 0;
  int32_t state = TEXT_ENTRY_MENU;
  int32_t stateTimer = 0;
  CActionStates actions{};
  int32_t cancelled = 0;
  int32_t menuCursor = 0;
  int32_t page = -1;
  int32_t cell = 0;
  int32_t textCursor = 0;
  wchar_t* textOut = nullptr;
  int32_t* codesOut = nullptr;
  int32_t textCapacity = 0;
  int32_t glyphCount = 0;
  int32_t codes[TEXT_ENTRY_MAX_GLYPHS] = {};
  CGlyphEntry glyphs[GLYPH_ENTRY_COUNT];
  int32_t font = -1;
  int32_t savedCodes[TEXT_ENTRY_MAX_GLYPHS] = {};
  std::wstring title;
  uint8_t allowEmpty = 0;
  uint8_t cancelAllowed = 0;
  uint8_t raised = 0;
};

extern CTextEntryState g_TextEntry;

// Opens the entry on textCapacity characters of textOut and glyphCount (at most 24) codes of
// codesInOut (either may be null). A first entry starts blank and cannot be cancelled.
void OpenTextEntry(int32_t textCapacity, wchar_t* textOut, int32_t* codesInOut, int32_t glyphCount,
                   bool firstEntry, const std::wstring& title, bool raised);
void SetTextEntryAllowEmpty(bool allow);
// One update: reads player 0's input into the entry's own action states, then steps.
void UpdateTextEntry();
// One update on the action states already in g_TextEntry.actions.
void StepTextEntry();
void DrawTextEntry();
// Saves (cancelled 0) or discards (cancelled 1) and closes; a save with nothing to save while
// empty results are not allowed leaves the entry open.
void CloseTextEntry();

void BuildGlyphTable();
// The first entry whose glyph is exactly c (variants are not searched).
bool FindGlyph(wchar_t c, int32_t& index);
void TextToGlyphCodes(int32_t* codes, int32_t count, const std::wstring& text);
// Whether a code names a glyph of the table: an entry with a glyph and a variant 0..2.
bool IsGlyphCode(int32_t code);
// The text of a glyph code ("" for a blank or a code outside the table).
std::wstring GlyphCodeText(int32_t code);
// Where the grid cursor goes from a cell or button on a page.
int32_t MoveGlyphCursor(int32_t page, int32_t cell, GlyphMove move);
// Centre of a cell of the grid, and of slot k of the slot row.
void GlyphCellCentre(int32_t cell, bool raised, int32_t& x, int32_t& y);
int32_t TextEntrySlotX(int32_t slot, int32_t glyphCount);
// The middle of the menu and grid windows, and of the slot row, on screen; raised, the entry
// stands 64 pixels higher.
int32_t TextEntryWindowsY(bool raised);
int32_t TextEntrySlotsY(bool raised);
