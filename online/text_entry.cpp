/*
 * Lets the player compose a short text in a fixed number of slots, from the keyboard or by picking
 * cells of a glyph grid. All of it works on g_TextEntry, whose state moves between menu, grid and
 * manual typing. A slot holds a code, ten times the glyph's table entry plus a variant digit, or
 * GLYPH_BLANK for a space. OpenTextEntry comes first, then UpdateTextEntry and DrawTextEntry run
 * until active is 0. CloseTextEntry turns the codes into text and fills the caller's buffers,
 * unless the entry was cancelled.
 */
#include "online/text_entry.h"

#include <algorithm>

#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "shell/key_buffer.h"

CTextEntryState g_TextEntry;

namespace {

// A symbol's position is its cell on the symbols page and so part of the codes handed back to
// callers; reordering would change what kept codes mean. GlyphOfEntry reads 30 characters, exactly
// as many as stand here.
constexpr const wchar_t* kSymbols = L"!?#$\\%&@+-_*/=\uFF5E'\"()<>[]\u266A,.;:\u2606\u2605";
constexpr const wchar_t* kMenuLabels[5] = {L"Free type", L"Alphabet", L"Symbols", L"Cancel", L"OK"};
constexpr const wchar_t* kButtonLabels[4] = {L"Left", L"Right", L"Space", L"Erase"};

// The glyph of entry 0..279 (0 for none): the alphabet page and the symbols page.
wchar_t GlyphOfEntry(int32_t entry) {
  if (entry >= GLYPH_PAGE_ALPHABET * GLYPH_PAGE_CELLS && entry < GLYPH_PAGE_SYMBOLS * GLYPH_PAGE_CELLS) {
    const int32_t c = entry - GLYPH_PAGE_ALPHABET * GLYPH_PAGE_CELLS;
    // The page has two blocks of 35 cells. Cells 0 to 25 are a to z and 30 to 34 the digits 0 to
    // 4; 35 to 60 are A to Z and digits resume with 5 at cell 65. The cells between, such as 26 to
    // 29, hold nothing.
    if (c <= 25) return static_cast<wchar_t>(L'a' + c);
    if (c >= 30 && c <= 34) return static_cast<wchar_t>(L'0' + c - 30);
    if (c >= 35 && c <= 60) return static_cast<wchar_t>(L'A' + c - 35);
    if (c >= 65) return static_cast<wchar_t>(L'5' + c - 65);
    return 0;
  }
  if (entry >= GLYPH_PAGE_SYMBOLS * GLYPH_PAGE_CELLS && entry < GLYPH_ENTRY_COUNT) {
    const int32_t c = entry - GLYPH_PAGE_SYMBOLS * GLYPH_PAGE_CELLS;
    if (c < 30) return kSymbols[c];
  }
  return 0;
}

bool CellHasGlyph(int32_t page, int32_t cell) {
  return cell >= 0 && cell < GLYPH_PAGE_CELLS && GlyphOfEntry(page * GLYPH_PAGE_CELLS + cell) != 0;
}

int32_t CellAt(int32_t row, int32_t column) {
  // The blocks of 35 cells stand side by side as ten columns, each block five wide. Row 2, column
  // 7 is in the second block: 35 + 10 + 2 = 47.
  return 35 * (column / 5) + 5 * row + column % 5;
}

// The button under grid column g.
int32_t ButtonOfColumn(int32_t g) {
  if (g <= 2) return GLYPH_BUTTON_LEFT;
  if (g <= 4) return GLYPH_BUTTON_RIGHT;
  if (g <= 6) return GLYPH_BUTTON_SPACE;
  return GLYPH_BUTTON_ERASE;
}

// The slot after the last slot holding a glyph, at most the last slot; 0 when all are blank.
int32_t SlotAfterLastGlyph() {
  const CTextEntryState& t = g_TextEntry;
  int32_t last = -1;
  for (int32_t i = 0; i < t.glyphCount; ++i) {
    if (t.codes[i] != GLYPH_BLANK) last = i;
  }
  if (last < 0) return 0;
  // With eight slots and the last glyph in slot 3 this gives 4; with a glyph in slot 7 it stays at
  // 7.
  return last + 1 < t.glyphCount ? last + 1 : t.glyphCount - 1;
}

bool AnySlotHasGlyph() {
  for (int32_t i = 0; i < g_TextEntry.glyphCount; ++i) {
    if (g_TextEntry.codes[i] != GLYPH_BLANK) return true;
  }
  return false;
}

// The actions each state takes from the keys: their keys type nothing there (a letter key on
// Decide chooses in the menu and the grid, and types nothing into the slots).
uint16_t ActionsOfState(int32_t state) {
  switch (state) {
    case TEXT_ENTRY_GRID:
      return ActionBits({ACT_UP, ACT_DOWN, ACT_LEFT, ACT_RIGHT, ACT_DECIDE, ACT_CANCEL});
    case TEXT_ENTRY_TYPING:
      // Decide and Cancel are missing here on purpose of the list: their keys must type characters
      // in this state.
      return ActionBits({ACT_LEFT, ACT_RIGHT, ACT_PAUSE});
    default:
      return ActionBits({ACT_UP, ACT_DOWN, ACT_DECIDE, ACT_CANCEL, ACT_PAUSE});
  }
}

// Changing the state and telling the key buffer its actions belong together; setting state alone
// would leave the buffer filtering keys for the previous state.
void SetState(int32_t state) {
  g_TextEntry.state = state;
  g_TextEntry.stateTimer = 0;
  if (g_KeyBuffer) g_KeyBuffer->SetFieldActions(ActionsOfState(state));
}

void CursorRight() {
  // The cursor stops at the last slot, so glyphs typed after that overwrite the last one.
  if (g_TextEntry.textCursor < g_TextEntry.glyphCount - 1) ++g_TextEntry.textCursor;
}

bool Pressed(int32_t state) {
  return state == AS_PRESSED;
}

// Typed characters go into the slots at the cursor: a glyph, a space, or a backspace erasing.
// Enter ends the typing: true when it came (what follows it is left).
bool TypeCharacters(const std::wstring& text) {
  CTextEntryState& t = g_TextEntry;
  for (wchar_t c : text) {
    const int32_t s = t.textCursor;
    if (c == 13) return true;
    if (c == L' ') {
      t.codes[s] = GLYPH_BLANK;
      CursorRight();
    } else if (c == 8) {
      // The cursor cannot stand beyond the last slot, so a filled last slot is erased in place.
      // Elsewhere the slot before the cursor is erased. With "abcd" in four slots and the cursor
      // at 3, the first backspace removes d and leaves the cursor, and the second removes c and
      // moves it to 2.
      if (s == t.glyphCount - 1 && t.codes[s] != GLYPH_BLANK) {
        t.codes[s] = GLYPH_BLANK;
      } else if (s > 0) {
        t.codes[s - 1] = GLYPH_BLANK;
        --t.textCursor;
      }
    } else {
      int32_t index = 0;
      // A character that has no glyph is dropped and the cursor stays where it is.
      if (FindGlyph(c, index)) {
        t.codes[s] = index * 10;
        CursorRight();
      }
    }
  }
  return false;
}

// The menu and the grid take typed characters too (the buffer has already dropped those of
// their action keys). Enter types nothing here: it ends manual typing only.
void TypeOutsideTyping() {
  if (!g_KeyBuffer) return;
  std::wstring text = g_KeyBuffer->TakeText();
  // TypeCharacters stops at Enter, so leaving it in would lose the characters that follow it.
  text.erase(std::remove(text.begin(), text.end(), L'\r'), text.end());
  TypeCharacters(text);
}

void StepMenu() {
  CTextEntryState& t = g_TextEntry;
  const CActionStates& a = t.actions;
  if (Pressed(a.up)) {
    t.menuCursor = t.menuCursor == 0 ? 4 : t.menuCursor - 1;
    t.stateTimer = 0;
  }
  if (Pressed(a.down)) {
    t.menuCursor = t.menuCursor == 4 ? 0 : t.menuCursor + 1;
    t.stateTimer = 0;
  }
  const bool decide = Pressed(a.decide);
  if (decide && t.menuCursor == TEXT_MENU_FREE_TYPE) {
    g_KeyBuffer->Clear();
    // StepTyping puts this copy back when manual typing is cancelled.
    for (int32_t i = 0; i < TEXT_ENTRY_MAX_GLYPHS; ++i) t.savedCodes[i] = t.codes[i];
    SetState(TEXT_ENTRY_TYPING);
    return;
  }
  if (decide && (t.menuCursor == TEXT_MENU_ALPHABET || t.menuCursor == TEXT_MENU_SYMBOLS)) {
    SetState(TEXT_ENTRY_GRID);
    t.cell = 0;
    t.page = t.menuCursor == TEXT_MENU_ALPHABET ? GLYPH_PAGE_ALPHABET : GLYPH_PAGE_SYMBOLS;
    return;
  }
  // Cancel only moves the cursor to the Cancel entry. Leaving takes a decide there or the pause
  // action, and both need cancelAllowed.
  if (Pressed(a.cancel)) t.menuCursor = TEXT_MENU_CANCEL;
  if (decide && t.menuCursor == TEXT_MENU_OK) {
    // Must be set before the call, because CloseTextEntry reads it to choose between saving and
    // discarding. The close may also refuse, and then the menu stays open.
    t.cancelled = 0;
    CloseTextEntry();
    return;
  }
  if (((decide && t.menuCursor == TEXT_MENU_CANCEL) || Pressed(a.pause)) && t.cancelAllowed) {
    t.cancelled = 1;
    CloseTextEntry();
  }
}

void EnterInGrid() {
  CTextEntryState& t = g_TextEntry;
  const int32_t s = t.textCursor;
  switch (t.cell) {
    case GLYPH_BUTTON_LEFT:
      if (t.textCursor > 0) --t.textCursor;
      break;
    case GLYPH_BUTTON_RIGHT:
      CursorRight();
      break;
    case GLYPH_BUTTON_SPACE:
      // The cursor stays put here, whereas a space typed on the keyboard also moves it on.
      t.codes[s] = GLYPH_BLANK;
      break;
    case GLYPH_BUTTON_ERASE:
      // Erases the slot under the cursor and then steps left, unlike backspace, which normally
      // erases the slot before the cursor.
      t.codes[s] = GLYPH_BLANK;
      if (t.textCursor > 0) --t.textCursor;
      break;
    default:
      if (CellHasGlyph(t.page, t.cell)) {
        // The same form that TypeCharacters stores: the entry number times ten, with variant digit
        // 0.
        t.codes[s] = (t.page * GLYPH_PAGE_CELLS + t.cell) * 10;
        CursorRight();
      }
      break;
  }
}

void StepGrid() {
  CTextEntryState& t = g_TextEntry;
  const CActionStates& a = t.actions;
  const int32_t moves[4][2] = {{a.up, GLYPH_MOVE_UP},
                               {a.down, GLYPH_MOVE_DOWN},
                               {a.left, GLYPH_MOVE_LEFT},
                               {a.right, GLYPH_MOVE_RIGHT}};
  // Each press starts from the cell the one before it reached, so up and right in the same step
  // move diagonally.
  for (const auto& m : moves) {
    if (!Pressed(m[0])) continue;
    const int32_t next = MoveGlyphCursor(t.page, t.cell, static_cast<GlyphMove>(m[1]));
    if (next != t.cell) t.stateTimer = 0;
    t.cell = next;
  }
  if (Pressed(a.decide)) EnterInGrid();
  if (Pressed(a.cancel)) {
    SetState(TEXT_ENTRY_MENU);
    // A page of -1 keeps DrawTextEntry from drawing the grid. The slots filled so far are kept.
    t.page = -1;
  }
}

void StepTyping() {
  CTextEntryState& t = g_TextEntry;
  const CActionStates& a = t.actions;
  const std::wstring text = g_KeyBuffer->TakeText();
  if (Pressed(a.left) && t.textCursor > 0) --t.textCursor;
  if (Pressed(a.right)) CursorRight();
  // Cancel counts only together with a pad button, since its key is free to type in this state.
  if (Pressed(a.pause) || (Pressed(a.cancel) && GetPadButtons(0x1001) != 0)) {
    for (int32_t i = 0; i < TEXT_ENTRY_MAX_GLYPHS; ++i) t.codes[i] = t.savedCodes[i];
    // The cursor may have moved while typing, so it is placed anew to suit the restored slots.
    t.textCursor = SlotAfterLastGlyph();
    SetState(TEXT_ENTRY_MENU);
    t.page = -1;
  }
  if (TypeCharacters(text)) {
    SetState(TEXT_ENTRY_MENU);
    // OK would refuse an entirely blank entry unless allowEmpty is set, so in that case the cursor
    // returns to Free type.
    t.menuCursor = (AnySlotHasGlyph() || t.allowEmpty) ? TEXT_MENU_OK : TEXT_MENU_FREE_TYPE;
    t.page = -1;
    PlaySoundEffect(kSoundDecideSmall, true, false);
  }
}

void DrawCentred(int32_t x, int32_t y, const std::wstring& text, unsigned colour, int32_t font) {
  // Only x is a centre; y goes to the text call unchanged.
  const int32_t w = MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), font);
  DrawTextWithFont(x - w / 2, y, text.c_str(), colour, font, 0);
}

}  // namespace

// A code splits into entry and variant: 123 is entry 12 with variant 3, and is refused for its
// variant.
bool IsGlyphCode(int32_t code) {
  if (code < 0 || code >= GLYPH_ENTRY_COUNT * 10) return false;
  // Every variant of the table is a form of its entry's glyph; a variant above 2 names none.
  return code % 10 <= 2 && GlyphOfEntry(code / 10) != 0;
}

std::wstring GlyphCodeText(int32_t code) {
  if (!IsGlyphCode(code)) return L"";
  const CGlyphEntry& e = g_TextEntry.glyphs[code / 10];
  switch (code % 10) {
    case 1:
      return e.variant1;
    case 2:
      return e.variant2;
    default:
      // The plain form comes straight from GlyphOfEntry, so it does not depend on BuildGlyphTable
      // having run.
      return std::wstring(1, GlyphOfEntry(code / 10));
  }
}

void BuildGlyphTable() {
  for (int32_t i = 0; i < GLYPH_ENTRY_COUNT; ++i) {
    CGlyphEntry& e = g_TextEntry.glyphs[i];
    const wchar_t g = GlyphOfEntry(i);
    e.glyphText = g ? std::wstring(1, g) : std::wstring();
    e.variant1.clear();
    e.variant2.clear();
  }
}

// Searches the entries in order and leaves index untouched when it returns false.
bool FindGlyph(wchar_t c, int32_t& index) {
  for (int32_t i = 0; i < GLYPH_ENTRY_COUNT; ++i) {
    const wchar_t g = GlyphOfEntry(i);
    if (g != 0 && g == c) {
      index = i;
      return true;
    }
  }
  return false;
}

void TextToGlyphCodes(int32_t* codes, int32_t count, const std::wstring& text) {
  BuildGlyphTable();
  for (int32_t i = 0; i < count; ++i) codes[i] = GLYPH_BLANK;
  int32_t next = 0;
  // Characters without a glyph are skipped and later ones close the gap, but they still count
  // towards the limit. With count 4, "a^bcd" gives a, b, c and a blank; the d is not reached.
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(text.size()); ++i) {
    int32_t index = 0;
    if (text[i] == L' ') {
      codes[next++] = GLYPH_BLANK;
    } else if (FindGlyph(text[i], index)) {
      codes[next++] = index * 10;
    }
  }
}

// Cells and the four buttons form one loop: up or down off the grid lands on a button, and from a
// button down enters at the top row and up at the bottom row.
int32_t MoveGlyphCursor(int32_t page, int32_t cell, GlyphMove move) {
  const bool alphabet = page == GLYPH_PAGE_ALPHABET;
  if (cell >= GLYPH_BUTTON_LEFT && cell <= GLYPH_BUTTON_ERASE) {
    const int32_t button = cell - GLYPH_BUTTON_LEFT;
    switch (move) {
      case GLYPH_MOVE_DOWN: {
        static const int32_t kTopAlphabet[4] = {0, 3, 35, 37};
        // The symbols fill only the left block, so Space and Erase, which stand under the right
        // one, both lead to its last column.
        static const int32_t kTopSymbols[4] = {0, 3, 4, 4};
        return alphabet ? kTopAlphabet[button] : kTopSymbols[button];
      }
      case GLYPH_MOVE_UP: {
        static const int32_t kBottomAlphabet[4] = {30, 33, 65, 67};
        static const int32_t kBottomSymbols[4] = {25, 28, 29, 29};
        return alphabet ? kBottomAlphabet[button] : kBottomSymbols[button];
      }
      case GLYPH_MOVE_LEFT:
        // Adding 3 modulo 4 is a step left that wraps without going negative: button 0 becomes 3.
        return GLYPH_BUTTON_LEFT + (button + 3) % 4;
      case GLYPH_MOVE_RIGHT:
        return GLYPH_BUTTON_LEFT + (button + 1) % 4;
    }
    return cell;
  }
  if (cell < 0 || cell >= GLYPH_PAGE_CELLS) return 0;
  // Undoes CellAt: cell 47 is block 1, row 9 - 7 = 2 and column 2 + 5 = 7.
  const int32_t b = cell / 35;
  const int32_t r = cell / 5 - 7 * b;
  const int32_t g = cell % 5 + 5 * b;
  switch (move) {
    case GLYPH_MOVE_DOWN:
      // Empty cells are passed over: from v at cell 21, down skips the empty cell 26 and reaches
      // the digit 1 at cell 31.
      for (int32_t row = r + 1; row < 7; ++row) {
        if (CellHasGlyph(page, CellAt(row, g))) return CellAt(row, g);
      }
      return ButtonOfColumn(g);
    case GLYPH_MOVE_UP:
      for (int32_t row = r - 1; row >= 0; --row) {
        if (CellHasGlyph(page, CellAt(row, g))) return CellAt(row, g);
      }
      return ButtonOfColumn(g);
    case GLYPH_MOVE_LEFT:
      for (int32_t column = g - 1; column >= 0; --column) {
        if (CellHasGlyph(page, CellAt(r, column))) return CellAt(r, column);
      }
      // Wraps to the last column of the row. In row 5 that would be the empty cell 64, so the
      // cursor goes to Z at 60, the only glyph there in the right block.
      if (alphabet) return r == 5 ? 60 : 5 * r + 39;
      return 5 * r + 4;
    case GLYPH_MOVE_RIGHT:
      for (int32_t column = g + 1; column <= 9; ++column) {
        if (CellHasGlyph(page, CellAt(r, column))) return CellAt(r, column);
      }
      return 5 * r;
  }
  return cell;
}

void GlyphCellCentre(int32_t cell, bool raised, int32_t& x, int32_t& y) {
  const int32_t base = raised ? 206 : 270;
  // The second block is drawn 150 pixels to the right, and taking off 175, seven rows of 25,
  // brings it level with the first. Cell 47, not raised, is centred at x 455, y 229.
  x = 380 + 25 * (cell % 5) + 150 * (cell / 35) - 125;
  y = base + 25 * (cell / 5) - 175 * (cell / 35) - 91;
}

int32_t TextEntrySlotX(int32_t slot, int32_t glyphCount) {
  // Slots are 16 pixels apart around x 380: eight of them run from 324 to 436.
  return 380 + 16 * slot - 16 * (glyphCount / 2) + 8 * (glyphCount % 2) + 8;
}

void OpenTextEntry(int32_t textCapacity, wchar_t* textOut, int32_t* codesInOut, int32_t glyphCount,
                   bool firstEntry, const std::wstring& title, bool raised) {
  CTextEntryState& t = g_TextEntry;
  t.active = 1;
  t.frames = 0;
  t.state = TEXT_ENTRY_MENU;
  t.stateTimer = 0;
  t.actions = CActionStates{};
  t.cancelled = 0;
  t.menuCursor = 0;
  t.page = -1;
  t.cell = 0;
  t.textCursor = 0;
  // Both buffers are kept by pointer and written at the close, so they must live until then. The
  // code buffer needs room for every slot.
  t.textOut = textOut;
  t.codesOut = codesInOut;
  t.textCapacity = textCapacity;
  t.glyphCount =
      glyphCount < 0 ? 0 : (glyphCount > TEXT_ENTRY_MAX_GLYPHS ? TEXT_ENTRY_MAX_GLYPHS : glyphCount);
  for (int32_t i = 0; i < TEXT_ENTRY_MAX_GLYPHS; ++i) t.codes[i] = GLYPH_BLANK;
  if (firstEntry) {
    t.cancelAllowed = 0;
  } else {
    // Stored codes come from a file: one that names no glyph of the table is a blank.
    if (codesInOut) {
      for (int32_t i = 0; i < t.glyphCount; ++i)
        t.codes[i] = IsGlyphCode(codesInOut[i]) ? codesInOut[i] : GLYPH_BLANK;
    }
    t.cancelAllowed = 1;
    t.textCursor = SlotAfterLastGlyph();
  }
  t.title = title;
  // Reset at each opening, so SetTextEntryAllowEmpty has to be called after this function.
  t.allowEmpty = 0;
  t.raised = raised ? 1 : 0;
  t.font = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
  BuildGlyphTable();
  // Typing is taken in every state of the entry, the menu and the grid too.
  if (g_KeyBuffer) {
    // Drops what was typed before the opening, so that it does not land in the slots.
    g_KeyBuffer->Clear();
    g_KeyBuffer->Enable(ActionsOfState(TEXT_ENTRY_MENU));
  }
}

void SetTextEntryAllowEmpty(bool allow) {
  g_TextEntry.allowEmpty = allow ? 1 : 0;
}

void UpdateTextEntry() {
  if (!g_TextEntry.active) return;
  uint16_t mask = 0;
  ReadPlayerInput(0, &mask);
  UpdateActionStates(&mask, &g_TextEntry.actions, true);
  StepTextEntry();
}

void StepTextEntry() {
  CTextEntryState& t = g_TextEntry;
  if (!t.active) return;
  switch (t.state) {
    case TEXT_ENTRY_MENU:
      // The first ten steps ignore menu actions, though characters typed meanwhile still go into
      // the slots.
      if (t.frames > 9) StepMenu();
      if (!t.active) return;
      // If StepMenu has just changed the state, the typed text is left for the new state's own
      // step.
      if (t.state == TEXT_ENTRY_MENU) TypeOutsideTyping();
      break;
    case TEXT_ENTRY_GRID:
      if (t.frames > 9) StepGrid();
      TypeOutsideTyping();
      break;
    case TEXT_ENTRY_TYPING:
      StepTyping();
      break;
    default:
      break;
  }
  ++t.frames;
  ++t.stateTimer;
}

void CloseTextEntry() {
  CTextEntryState& t = g_TextEntry;
  if (t.cancelled == 0) {
    int32_t last = -1;
    for (int32_t i = 0; i < t.glyphCount; ++i) {
      if (t.codes[i] != GLYPH_BLANK) last = i;
    }
    // An entirely blank entry is not saved: the function returns with the entry still active.
    if (last < 0 && !t.allowEmpty) return;
    std::wstring text;
    // Blanks after the last glyph are left out and those before it become spaces: a, blank, b,
    // blank gives "a b".
    for (int32_t i = 0; i <= last; ++i)
      text += t.codes[i] == GLYPH_BLANK ? std::wstring(L" ") : GlyphCodeText(t.codes[i]);
    if (t.textOut && t.textCapacity > 0) {
      // One place is held back for the terminator, so a capacity of 4 stores "abc" from "abcde".
      const size_t n = text.size() < static_cast<size_t>(t.textCapacity - 1)
                           ? text.size()
                           : static_cast<size_t>(t.textCapacity - 1);
      for (size_t i = 0; i < n; ++i) t.textOut[i] = text[i];
      t.textOut[n] = 0;
    }
    if (t.codesOut) {
      for (int32_t i = 0; i < t.glyphCount; ++i) t.codesOut[i] = t.codes[i];
    }
    PlaySoundEffect(kSoundDecideSmall, true, false);
  }
  ReleaseHandle(t.font);
  t.font = -1;
  t.active = 0;
  if (g_KeyBuffer) g_KeyBuffer->Disable();
}

void DrawTextEntry() {
  const CTextEntryState& t = g_TextEntry;
  if (!t.active) return;
  // The raised layout lies 64 pixels higher, for the windows around Y and for the slot row at Y2
  // alike.
  const int32_t Y = t.raised ? 206 : 270;
  const int32_t Y2 = t.raised ? 76 : 140;
  const unsigned white = PackScreenColor(255, 255, 255);
  const unsigned grey = PackScreenColor(128, 128, 128);
  const bool inMenu = t.state == TEXT_ENTRY_MENU;
  const bool canSave = AnySlotHasGlyph() || t.allowEmpty;

  if (!t.title.empty()) {
    SetBlendState(1, 255);
    DrawFrameWindow(96, Y - 154, 128, 48, 192);
    DrawCentred(160, Y - 138, t.title, inMenu ? white : grey, t.font);
  }

  SetBlendState(1, 255);
  DrawFrameWindow(96, Y - 112, 128, 224, 192);
  for (int32_t i = 0; i < 5; ++i) {
    // The last two entries are set apart from the first three: with Y at 270 the rows fall at 178,
    // 200 and 222, then 330 and 352.
    const int32_t yi = Y + 22 * i - 92 + (i >= 3 ? 86 : 0);
    // Outside the menu only the chosen entry stays lit. Cancel and OK turn grey whenever they
    // would be refused.
    bool lit = inMenu || t.menuCursor == i;
    if (i == TEXT_MENU_CANCEL && !t.cancelAllowed) lit = false;
    if (i == TEXT_MENU_OK && !canSave) lit = false;
    SetBlendState(1, 255);
    DrawCentred(160, yi - 6, kMenuLabels[i], lit ? white : grey, t.font);
    if (inMenu && t.menuCursor == i) DrawBlinkingCursorOnLine(2, 106, yi - 6, t.font, t.stateTimer);
  }

  SetBlendState(1, 255);
  DrawFrameWindow(220, Y - 112, 320, 224, 192);
  if (inMenu) {
    static const wchar_t* const kHelp[5][2] = {
        {L"Use keyboard to type.", nullptr},
        {L"Select alphabet characters.", L"Works with keyboard and controller."},
        {L"Select symbols.", L"Works with keyboard and controller."},
        {L"Return without saving.", nullptr},
        {L"Save and return.", nullptr},
    };
    const int32_t item = t.menuCursor >= 0 && t.menuCursor < 5 ? t.menuCursor : 0;
    if (kHelp[item][1] == nullptr) {
      DrawCentred(380, Y - 14, kHelp[item][0], white, t.font);
    } else {
      DrawCentred(380, Y - 24, kHelp[item][0], white, t.font);
      DrawCentred(380, Y, kHelp[item][1], white, t.font);
    }
  } else if (t.state == TEXT_ENTRY_TYPING) {
    DrawCentred(380, Y - 28, L"Now in manual typing mode.", white, t.font);
    DrawCentred(380, Y, L"Press Enter to finish, Esc to cancel.", white, t.font);
  }

  const bool inGrid = t.state == TEXT_ENTRY_GRID;
  if (t.page == GLYPH_PAGE_ALPHABET || t.page == GLYPH_PAGE_SYMBOLS) {
    for (int32_t j = 0; j < GLYPH_PAGE_CELLS; ++j) {
      const std::wstring& glyph = t.glyphs[t.page * GLYPH_PAGE_CELLS + j].glyphText;
      if (glyph.empty()) continue;
      int32_t cx = 0, cy = 0;
      GlyphCellCentre(j, t.raised, cx, cy);
      SetBlendState(1, 255);
      DrawTextWithFont(cx - 7, cy - 7, glyph.c_str(), inGrid ? white : grey, t.font, 0);
      if (inGrid && t.cell == j) DrawBlinkingCursorOnLine(2, cx - 27, cy - 7, t.font, t.stateTimer);
    }
  }
  if (inGrid) {
    for (int32_t b = 0; b < 4; ++b) {
      // Under the grid in its window, raised with it over the talk box's text.
      DrawTextWithFont(264 + 64 * b, Y + 80, kButtonLabels[b], white, t.font, 0);
      if (t.cell == GLYPH_BUTTON_LEFT + b)
        DrawBlinkingCursorOnLine(2, 240 + 64 * b, Y + 80, t.font, t.stateTimer);
    }
  }

  SetBlendState(1, 255);
  DrawFrameWindow(220, Y2 - 24, 320, 48, 192);
  for (int32_t k = 0; k < t.glyphCount; ++k) {
    const int32_t x = TextEntrySlotX(k, t.glyphCount);
    const bool here = k == t.textCursor;
    // The underline of the cursor's slot shifts by two pixels every ten frames, which makes it
    // bob.
    const int32_t d = (here && (t.frames / 10) % 2 == 0) ? 12 : 10;
    DrawLineSegment(x - 7, Y2 + d, x + 7, Y2 + d, here ? white : grey, 1);
    if (t.codes[k] != GLYPH_BLANK) {
      const std::wstring glyph = GlyphCodeText(t.codes[k]);
      DrawTextWithFont(x - 6, Y2 - 6, glyph.c_str(), white, t.font, 0);
    }
  }
}
