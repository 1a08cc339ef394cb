#include "talk_fixture.h"

#include <cstdlib>
#include <vector>

#include "shell/settings.h"
#include "support/bound_keys.h"
#include "support/cursor_check.h"

namespace {

TEST_F(TalkTest, GlyphCodesAreTheStoredNumbering) {
  const struct {
    wchar_t c;
    int32_t code;
  } rows[] = {{L'a', 1400},      {L'z', 1650},      {L'0', 1700}, {L'4', 1740},     {L'A', 1750},
              {L'Z', 2000},      {L'5', 2050},      {L'9', 2090}, {L'!', 2100},     {L'\\', 2140},
              {L'\uFF5E', 2240}, {L'\u266A', 2330}, {L'.', 2350}, {L'\u2605', 2390}};
  for (const auto& row : rows) {
    int32_t index = -1;
    ASSERT_TRUE(FindGlyph(row.c, index)) << static_cast<int>(row.c);
    EXPECT_EQ(index * 10, row.code) << static_cast<int>(row.c);
    EXPECT_EQ(GlyphCodeText(row.code), std::wstring(1, row.c));
  }
  int32_t index = -1;
  EXPECT_FALSE(FindGlyph(L'~', index));  // only the full-width tilde is in the table
  EXPECT_FALSE(FindGlyph(L' ', index));
  EXPECT_FALSE(FindGlyph(0, index));
}

TEST_F(TalkTest, TextToGlyphCodesSkipsWhatTheTableLacks) {
  int32_t codes[10];
  TextToGlyphCodes(codes, 10, L"h\u00E9llo");
  const int32_t expected[10] = {1470, 1510, 1510, 1540, -1, -1, -1, -1, -1, -1};
  EXPECT_TRUE(std::equal(codes, codes + 10, expected));

  // A blank stays a blank; characters past the count are not examined.
  int32_t three[3];
  TextToGlyphCodes(three, 3, L"a bcd");
  EXPECT_EQ(three[0], 1400);
  EXPECT_EQ(three[1], -1);
  EXPECT_EQ(three[2], 1410);
}

TEST_F(TalkTest, GridCursorMoves) {
  const struct {
    int32_t page, from;
    GlyphMove move;
    int32_t to;
  } rows[] = {
      {GLYPH_PAGE_ALPHABET, 24, GLYPH_MOVE_DOWN, 34},  // y skips the empty cell to 4
      {GLYPH_PAGE_ALPHABET, 34, GLYPH_MOVE_DOWN, GLYPH_BUTTON_RIGHT},
      {GLYPH_PAGE_ALPHABET, GLYPH_BUTTON_RIGHT, GLYPH_MOVE_DOWN, 3},  // back to d
      {GLYPH_PAGE_ALPHABET, 0, GLYPH_MOVE_LEFT, 39},                  // a wraps to E
      {GLYPH_PAGE_ALPHABET, 25, GLYPH_MOVE_LEFT, 60},                 // z wraps to Z
      {GLYPH_PAGE_ALPHABET, 39, GLYPH_MOVE_RIGHT, 0},                 // E wraps to a
      {GLYPH_PAGE_ALPHABET, 4, GLYPH_MOVE_RIGHT, 35},                 // e crosses to A
      {GLYPH_PAGE_ALPHABET, 35, GLYPH_MOVE_LEFT, 4},
      {GLYPH_PAGE_ALPHABET, 60, GLYPH_MOVE_RIGHT, 25},  // Z: rest of row 5 empty
      {GLYPH_PAGE_ALPHABET, 0, GLYPH_MOVE_UP, GLYPH_BUTTON_LEFT},
      {GLYPH_PAGE_ALPHABET, 37, GLYPH_MOVE_UP, GLYPH_BUTTON_ERASE},
      {GLYPH_PAGE_ALPHABET, 26, GLYPH_MOVE_DOWN, 31},
      {GLYPH_PAGE_ALPHABET, GLYPH_BUTTON_LEFT, GLYPH_MOVE_UP, 30},
      {GLYPH_PAGE_ALPHABET, GLYPH_BUTTON_SPACE, GLYPH_MOVE_UP, 65},
      {GLYPH_PAGE_ALPHABET, GLYPH_BUTTON_SPACE, GLYPH_MOVE_DOWN, 35},
      {GLYPH_PAGE_ALPHABET, GLYPH_BUTTON_ERASE, GLYPH_MOVE_DOWN, 37},
      {GLYPH_PAGE_ALPHABET, GLYPH_BUTTON_LEFT, GLYPH_MOVE_LEFT, GLYPH_BUTTON_ERASE},
      {GLYPH_PAGE_ALPHABET, GLYPH_BUTTON_ERASE, GLYPH_MOVE_RIGHT, GLYPH_BUTTON_LEFT},
      {GLYPH_PAGE_SYMBOLS, 29, GLYPH_MOVE_RIGHT, 25},  // ★ wraps to .
      {GLYPH_PAGE_SYMBOLS, GLYPH_BUTTON_LEFT, GLYPH_MOVE_UP, 25},
      {GLYPH_PAGE_SYMBOLS, GLYPH_BUTTON_ERASE, GLYPH_MOVE_UP, 29},
      {GLYPH_PAGE_SYMBOLS, GLYPH_BUTTON_SPACE, GLYPH_MOVE_DOWN, 4},
      {GLYPH_PAGE_SYMBOLS, 0, GLYPH_MOVE_LEFT, 4},
      {GLYPH_PAGE_SYMBOLS, 4, GLYPH_MOVE_RIGHT, 0},
      {GLYPH_PAGE_SYMBOLS, 27, GLYPH_MOVE_DOWN, GLYPH_BUTTON_LEFT},
      {GLYPH_PAGE_SYMBOLS, 28, GLYPH_MOVE_DOWN, GLYPH_BUTTON_RIGHT},
      {GLYPH_PAGE_SYMBOLS, 2, GLYPH_MOVE_UP, GLYPH_BUTTON_LEFT},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(MoveGlyphCursor(row.page, row.from, row.move), row.to)
        << "page " << row.page << " from " << row.from << " move " << row.move;
  }
}

TEST_F(TalkTest, OpeningPlacesTheCursorAfterTheTextAndBlanksCodesOutsideTheTable) {
  int32_t codes[8] = {1400, 1410, -1, -1, -1, -1, -1, -1};
  OpenTextEntry(256, nullptr, codes, 8, false, L"Player name", false);
  EXPECT_EQ(g_TextEntry.textCursor, 2);
  EXPECT_EQ(g_TextEntry.cancelAllowed, 1);
  g_TextEntry.cancelled = 1;
  CloseTextEntry();

  int32_t blanks[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  OpenTextEntry(256, nullptr, blanks, 8, false, L"", false);
  EXPECT_EQ(g_TextEntry.textCursor, 0);
  g_TextEntry.cancelled = 1;
  CloseTextEntry();

  // Codes from a broken or hostile profile: beyond the table, negative, an empty entry, an
  // empty cell of a glyph page, a variant above 2. Only the good ones survive.
  int32_t stored[8] = {1400, 2800, -7, 250, 2610, 1403, 1750, 99999};
  OpenTextEntry(256, nullptr, stored, 8, false, L"", false);
  const int32_t expected[8] = {1400, -1, -1, -1, -1, -1, 1750, -1};
  EXPECT_TRUE(std::equal(g_TextEntry.codes, g_TextEntry.codes + 8, expected));
  EXPECT_EQ(g_TextEntry.textCursor, 7);
  g_TextEntry.cancelled = 1;
  CloseTextEntry();

  // A first entry starts blank whatever is stored; the count is cut to 24 slots.
  OpenTextEntry(256, nullptr, codes, 40, true, L"", true);
  EXPECT_EQ(g_TextEntry.glyphCount, 24);
  EXPECT_EQ(g_TextEntry.codes[0], -1);
  EXPECT_EQ(g_TextEntry.cancelAllowed, 0);
}

TEST_F(TalkTest, TheMenuIgnoresKeysForTenUpdatesAndWraps) {
  OpenTextEntry(256, nullptr, nullptr, 8, false, L"", false);
  for (int i = 0; i < 10; ++i) Entry({&CActionStates::up});
  EXPECT_EQ(g_TextEntry.menuCursor, 0);
  Entry({&CActionStates::up});
  EXPECT_EQ(g_TextEntry.menuCursor, TEXT_MENU_OK);
  Entry({&CActionStates::down});
  EXPECT_EQ(g_TextEntry.menuCursor, TEXT_MENU_FREE_TYPE);
  Entry({&CActionStates::cancel});  // jumps to Cancel without leaving
  EXPECT_EQ(g_TextEntry.menuCursor, TEXT_MENU_CANCEL);
  EXPECT_TRUE(g_TextEntry.active);
  Entry({&CActionStates::decide});
  EXPECT_FALSE(g_TextEntry.active);
}

TEST_F(TalkTest, ManualTypingKeepsBlanksInsideAndDropsThemAtTheEnd) {
  wchar_t text[256] = L"old";
  int32_t codes[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  OpenTextEntry(256, text, codes, 8, false, L"Player name", false);
  Settle();
  Entry({&CActionStates::decide});  // Free type
  ASSERT_EQ(g_TextEntry.state, TEXT_ENTRY_TYPING);
  EXPECT_TRUE(g_KeyBuffer->enabled);
  Type(L"a b~ ");  // the ASCII tilde is not in the table
  const int32_t typed[5] = {1400, -1, 1410, -1, -1};
  EXPECT_TRUE(std::equal(g_TextEntry.codes, g_TextEntry.codes + 5, typed));
  Type(L"\rxyz");  // Enter finishes; what follows it is ignored
  EXPECT_EQ(g_TextEntry.state, TEXT_ENTRY_MENU);
  EXPECT_EQ(g_TextEntry.menuCursor, TEXT_MENU_OK);
  EXPECT_TRUE(g_KeyBuffer->enabled);  // the menu takes typing too
  EXPECT_EQ(g_TextEntry.codes[4], -1);
  Entry({&CActionStates::decide});
  EXPECT_FALSE(g_TextEntry.active);
  EXPECT_STREQ(text, L"a b");
  EXPECT_TRUE(std::equal(codes, codes + 5, typed));
  EXPECT_EQ(talk_test::LoadedSounds(), std::vector<std::wstring>(2, talk_test::kDecideSound));
}

TEST_F(TalkTest, BackspaceOnTheFullLastSlotClearsItInPlace) {
  OpenTextEntry(256, nullptr, nullptr, 3, false, L"", false);
  Settle();
  Entry({&CActionStates::decide});
  Type(L"abcd");  // the cursor stops on the last slot, so d overwrites c
  EXPECT_EQ(g_TextEntry.codes[2], 1430);
  EXPECT_EQ(g_TextEntry.textCursor, 2);
  Type(L"\b");
  EXPECT_EQ(g_TextEntry.codes[2], -1);
  EXPECT_EQ(g_TextEntry.textCursor, 2);
  Type(L"\b");
  EXPECT_EQ(g_TextEntry.codes[1], -1);
  EXPECT_EQ(g_TextEntry.textCursor, 1);
  EXPECT_EQ(g_TextEntry.codes[0], 1400);
}

TEST_F(TalkTest, EnterOnABlankTextPointsAtFreeTypeUnlessEmptyIsAllowed) {
  for (bool allowEmpty : {false, true}) {
    OpenTextEntry(256, nullptr, nullptr, 10, false, L"Lobby pass", false);
    SetTextEntryAllowEmpty(allowEmpty);
    Settle();
    Entry({&CActionStates::decide});
    Type(L"\r");
    EXPECT_EQ(g_TextEntry.menuCursor, allowEmpty ? TEXT_MENU_OK : TEXT_MENU_FREE_TYPE);
    g_TextEntry.cancelled = 1;
    CloseTextEntry();
  }
}

TEST_F(TalkTest, EscapeFromTypingRestoresTheCodes) {
  int32_t codes[8] = {1400, -1, -1, -1, -1, -1, -1, -1};
  OpenTextEntry(256, nullptr, codes, 8, false, L"", false);
  Settle();
  Entry({&CActionStates::decide});
  Type(L"qq");
  EXPECT_EQ(g_TextEntry.codes[2], 1560);
  Entry({&CActionStates::pause});
  EXPECT_EQ(g_TextEntry.state, TEXT_ENTRY_MENU);
  EXPECT_EQ(g_TextEntry.codes[1], -1);
  EXPECT_EQ(g_TextEntry.codes[2], -1);
  EXPECT_EQ(g_TextEntry.textCursor, 1);
}

// "Use keyboard to type." holds in every state: the menu and the grid take typed characters
// into the slots, while Enter types nothing there (the keys of the actions are the key
// buffer's to drop, below). Closing stops the typing.
TEST_F(TalkTest, TypingIsTakenInTheMenuAndTheGrid) {
  wchar_t text[256] = L"";
  OpenTextEntry(256, text, nullptr, 8, true, L"Player name", false);
  EXPECT_TRUE(g_KeyBuffer->enabled);
  Type(L"ab");  // at once, before the menu takes its keys
  EXPECT_EQ(g_TextEntry.codes[0], 1400);
  EXPECT_EQ(g_TextEntry.codes[1], 1410);
  Settle();
  Entry({&CActionStates::down});
  EXPECT_EQ(g_TextEntry.codes[2], -1);
  EXPECT_EQ(g_TextEntry.menuCursor, TEXT_MENU_ALPHABET);
  Type(L"\r");  // Enter in the menu types nothing and decides nothing
  EXPECT_EQ(g_TextEntry.state, TEXT_ENTRY_MENU);
  Entry({&CActionStates::decide});  // the alphabet grid
  ASSERT_EQ(g_TextEntry.state, TEXT_ENTRY_GRID);
  Type(L"c\b\bd");
  EXPECT_EQ(g_TextEntry.codes[1], 1430);
  EXPECT_EQ(g_TextEntry.textCursor, 2);
  Entry({&CActionStates::cancel});  // back on Alphabet
  Entry({&CActionStates::up});
  Entry({&CActionStates::up});  // round to OK
  Entry({&CActionStates::decide});
  EXPECT_FALSE(g_TextEntry.active);
  EXPECT_STREQ(text, L"ad");
  EXPECT_FALSE(g_KeyBuffer->enabled);
}

TEST_F(TalkTest, AFirstEntryCanOnlyBeLeftWithAText) {
  wchar_t name[256] = L"";
  int32_t codes[8] = {};
  OpenTextEntry(256, name, codes, 8, true, L"Player name", true);
  Settle();
  Entry({&CActionStates::pause});
  Entry({&CActionStates::cancel});
  Entry({&CActionStates::decide});  // on Cancel: refused
  EXPECT_TRUE(g_TextEntry.active);
  Entry({&CActionStates::down});
  Entry({&CActionStates::decide});  // OK with nothing to save: refused, nothing written
  EXPECT_TRUE(g_TextEntry.active);
  EXPECT_TRUE(talk_test::LoadedSounds().empty());

  // Alphabet grid: pick "a", move right to "b", pick it, then Erase and Space on the buttons.
  g_TextEntry.menuCursor = TEXT_MENU_ALPHABET;
  Entry({&CActionStates::decide});
  ASSERT_EQ(g_TextEntry.state, TEXT_ENTRY_GRID);
  ASSERT_EQ(g_TextEntry.page, GLYPH_PAGE_ALPHABET);
  Entry({&CActionStates::decide});
  Entry({&CActionStates::right});
  Entry({&CActionStates::decide});
  Entry({&CActionStates::decide});
  EXPECT_EQ(g_TextEntry.textCursor, 3);
  Entry({&CActionStates::up});  // "b" has nothing above: the Left button
  EXPECT_EQ(g_TextEntry.cell, GLYPH_BUTTON_LEFT);
  Entry({&CActionStates::left});
  EXPECT_EQ(g_TextEntry.cell, GLYPH_BUTTON_ERASE);
  Entry({&CActionStates::decide});  // erases slot 3 (blank) and steps back
  Entry({&CActionStates::decide});  // erases the second b
  EXPECT_EQ(g_TextEntry.codes[2], -1);
  EXPECT_EQ(g_TextEntry.textCursor, 1);
  Entry({&CActionStates::cancel});
  EXPECT_EQ(g_TextEntry.page, -1);
  g_TextEntry.menuCursor = TEXT_MENU_OK;
  Entry({&CActionStates::decide});
  EXPECT_FALSE(g_TextEntry.active);
  EXPECT_STREQ(name, L"ab");
  EXPECT_EQ(codes[0], 1400);
  EXPECT_EQ(codes[1], 1410);
  EXPECT_EQ(codes[2], -1);
}

TEST_F(TalkTest, TheSavedTextFitsTheCallersBuffer) {
  wchar_t text[4] = L"xyz";
  int32_t codes[10];
  TextToGlyphCodes(codes, 10, L"abcdefghij");
  OpenTextEntry(4, text, codes, 10, false, L"", false);
  g_TextEntry.cancelled = 0;
  CloseTextEntry();
  EXPECT_STREQ(text, L"abc");
}

TEST_F(TalkTest, TextEntryCaptures) {
  int32_t codes[8];
  TextToGlyphCodes(codes, 8, L"Vel a!");
  OpenTextEntry(256, nullptr, codes, 8, false, L"Player name", true);
  Settle();
  Capture("text_entry_menu", [] { DrawTextEntry(); });
  g_TextEntry.menuCursor = TEXT_MENU_ALPHABET;
  Entry({&CActionStates::decide});
  Entry({&CActionStates::down});
  Capture("text_entry_alphabet", [] { DrawTextEntry(); });
  Entry({&CActionStates::cancel});
  g_TextEntry.menuCursor = TEXT_MENU_SYMBOLS;
  Entry({&CActionStates::decide});
  Capture("text_entry_symbols", [] { DrawTextEntry(); });
  Entry({&CActionStates::cancel});
  g_TextEntry.menuCursor = TEXT_MENU_FREE_TYPE;
  Entry({&CActionStates::decide});
  g_TextEntry.raised = 0;
  Capture("text_entry_typing", [] { DrawTextEntry(); });
}

// The entry's cursor points at its line: the middle of its rows (where the entry drawn with the
// cursor shown differs from the entry with it blinked away) stands within a pixel of the middle of
// the label beside it, at "OK" in the menu, on a letter of the grid and on the button under it.
TEST_F(TalkTest, TheCursorStandsOnItsLabelsLine) {
  int32_t codes[8];
  TextToGlyphCodes(codes, 8, L"Vel a!");
  OpenTextEntry(256, nullptr, codes, 8, false, L"Player name", true);
  Settle();
  CTextEntryState& t = g_TextEntry;
  const auto rows = [&](int x0, int x1) {
    std::vector<uint32_t> shown, hidden;
    int w = 0, h = 0;
    t.stateTimer = 0;
    Capture("text_entry_cursor", [] { DrawTextEntry(); });
    ReadImagePixels(g_RenderTarget, shown, &w, &h);
    t.stateTimer = 16;  // blinked away
    Capture("text_entry_cursor", [] { DrawTextEntry(); });
    ReadImagePixels(g_RenderTarget, hidden, &w, &h);
    return cursor_check::CursorRows(shown, hidden, x0, x1);
  };
  const int height = GetFontLineHeight(t.font);
  const auto expectOnLine = [&](const char* where, const cursor_check::CRows& r, int textY) {
    ASSERT_GE(r.y0, 0) << where << ": the cursor is drawn";
    EXPECT_LE(std::abs(cursor_check::HalfPixelsBelowLine(r, textY, height)), 2)
        << where << ": the cursor's rows " << r.y0 << " to " << r.y1 << ", the line's from " << textY;
  };
  const int Y = t.raised ? 206 : 270;
  t.menuCursor = TEXT_MENU_OK;
  expectOnLine("OK", rows(100, 126), Y + 76);
  t.menuCursor = TEXT_MENU_ALPHABET;
  Entry({&CActionStates::decide});
  ASSERT_EQ(t.state, TEXT_ENTRY_GRID);
  const int gridY = t.raised ? 206 : 270;
  t.cell = 12;
  int32_t cx = 0, cy = 0;
  GlyphCellCentre(t.cell, t.raised, cx, cy);
  expectOnLine("a letter", rows(cx - 28, cx - 9), cy - 7);
  t.cell = GLYPH_BUTTON_LEFT;
  expectOnLine("a button", rows(238, 258), gridY + 80);
}

}  // namespace

// ---- the keys of the actions on every state of the entry ----

using test_support::CBindingTable;
using test_support::CBoundKey;
using test_support::kBindingTables;

intptr_t TypedCharacterHook(void* /*window*/, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (message == KIT_WM_CHAR) OnTypedCharacter(wParam, lParam);
  return 0;
}

// What a key press can change in the entry.
struct CEntryLook {
  int32_t active, state, menuCursor, page, cell, textCursor;
  std::vector<int32_t> codes;
  bool operator==(const CEntryLook&) const = default;
};
CEntryLook LookOfEntry() {
  const CTextEntryState& t = g_TextEntry;
  return {t.active,
          t.state,
          t.menuCursor,
          t.page,
          t.cell,
          t.textCursor,
          std::vector<int32_t>(t.codes, t.codes + 8)};
}

enum EntryPlace { ON_THE_MENU, ON_THE_ALPHABET, ON_THE_SYMBOLS, IN_MANUAL_TYPING };

class TypingKeysTest : public TalkTest {
 protected:
  void SetUp() override {
    TalkTest::SetUp();
    savedConfig_ = g_GameConfig;
    SetWindowMessageHook(TypedCharacterHook);
  }
  void TearDown() override {
    SetWindowMessageHook(nullptr);
    g_GameConfig = savedConfig_;
    TalkTest::TearDown();
  }
  static void Bind(const CBindingTable& table) { test_support::BindKeys(g_GameConfig.keyBindings[0], table); }
  // "Tamsin" as Multiplayer -> Change name opens it, then moved to the place with the entry's
  // own keys: each of its cursors has somewhere to go both ways.
  static void MoveTo(EntryPlace place) {
    static wchar_t name[256];
    static int32_t codes[8];
    if (g_TextEntry.active) {
      g_TextEntry.cancelled = 1;
      CloseTextEntry();
    }
    std::wcscpy(name, L"Tamsin");
    TextToGlyphCodes(codes, 8, name);
    OpenTextEntry(256, name, codes, 8, false, L"Player name", true);
    Settle();
    g_TextEntry.menuCursor = TEXT_MENU_SYMBOLS;
    if (place == ON_THE_MENU) return;
    if (place == IN_MANUAL_TYPING) {
      g_TextEntry.menuCursor = TEXT_MENU_FREE_TYPE;
      Entry({&CActionStates::decide});
      g_TextEntry.textCursor = 3;
      return;
    }
    g_TextEntry.menuCursor = place == ON_THE_ALPHABET ? TEXT_MENU_ALPHABET : TEXT_MENU_SYMBOLS;
    Entry({&CActionStates::decide});
    g_TextEntry.cell = 12;  // a middle cell of both pages
  }
  // Opened and moved with every action let go, as the keys of the test find them.
  static void OpenAt(EntryPlace place) {
    MoveTo(place);
    g_TextEntry.actions = CActionStates{};
  }
  // A key pressed as a window delivers it: its press, then the character it types (when it types
  // one), through the kit and the entry's own reading of the bindings; then held for an update
  // and let go, so a character left for later would be typed too.
  static void PressKey(const CBoundKey& key, bool withItsCharacter) {
    const int scancode = KitScancodeFromName(key.name);
    ASSERT_GE(scancode, 0) << key.name;
    std::vector<KitScriptEvent> events = {{KitScriptEvent::KEY, 0, scancode, true, ""}};
    if (withItsCharacter && key.typed) events.push_back({KitScriptEvent::TEXT, 0, 0, false, key.typed});
    SetKitInputScript(events);
    for (int update = 0; update < 3; ++update) {
      if (update == 2) SetKitInputScript({{KitScriptEvent::KEY, 0, scancode, false, ""}});
      PumpMessages();
      UpdateTextEntry();
    }
  }

  CGameConfig savedConfig_;
};

// A key that performs an action in a state of the entry types nothing there, now or later; a key
// that performs none types its character. Every bound key is pressed in every state, once as a
// key alone (what does its action do?) and once with its character.
TEST_F(TypingKeysTest, AKeyThatPerformsAnActionNeverAlsoTypesItsCharacter) {
  const struct {
    EntryPlace place;
    const char* what;
  } places[] = {{ON_THE_MENU, "the menu"},
                {ON_THE_ALPHABET, "the alphabet"},
                {ON_THE_SYMBOLS, "the symbols"},
                {IN_MANUAL_TYPING, "manual typing"}};
  for (const CBindingTable& table : kBindingTables) {
    Bind(table);
    for (const auto& place : places) {
      int actions = 0, typing = 0;
      for (int a = 0; a < ACTION_COUNT; ++a) {
        const CBoundKey& key = table.keys[a];
        SCOPED_TRACE(std::string(table.what) + ", " + place.what + ", key " + key.name);
        OpenAt(place.place);
        const CEntryLook before = LookOfEntry();
        PressKey(key, false);
        const CEntryLook alone = LookOfEntry();
        OpenAt(place.place);
        PressKey(key, true);
        const CEntryLook typed = LookOfEntry();
        if (alone != before) {
          ++actions;
          EXPECT_TRUE(typed == alone) << "the action's key typed its character";
        } else if (key.typed) {
          ++typing;
          EXPECT_FALSE(typed == alone) << "a key that does nothing here types";
          int32_t glyph = -1;
          ASSERT_TRUE(FindGlyph(key.typed[0], glyph));
          EXPECT_EQ(typed.codes[before.textCursor], glyph * 10);
        }
      }
      // Each state has keys of both kinds under every table.
      EXPECT_GT(actions, 1) << table.what << ", " << place.what;
      if (table.keys[0].typed) {
        EXPECT_GT(typing, 1) << table.what << ", " << place.what;
      }
    }
  }
}

// The player's report: Multiplayer -> Change name, to "Symbols", Z; then out with Cancel and
// back on OK. "Tamsin" stays "Tamsin".
TEST_F(TypingKeysTest, DecidingOnSymbolsWithZLeavesTheNameAsItWas) {
  Bind(kBindingTables[0]);
  OpenAt(ON_THE_MENU);
  const CBoundKey& z = kBindingTables[0].keys[ACT_DECIDE];
  const CBoundKey& x = kBindingTables[0].keys[ACT_CANCEL];
  const CBoundKey& down = kBindingTables[0].keys[ACT_DOWN];
  PressKey(z, true);
  ASSERT_EQ(g_TextEntry.state, TEXT_ENTRY_GRID);
  EXPECT_EQ(g_TextEntry.page, GLYPH_PAGE_SYMBOLS);
  PressKey(x, true);
  ASSERT_EQ(g_TextEntry.state, TEXT_ENTRY_MENU);
  PressKey(down, true);
  PressKey(down, true);
  ASSERT_EQ(g_TextEntry.menuCursor, TEXT_MENU_OK);
  PressKey(z, true);
  ASSERT_FALSE(g_TextEntry.active);
  EXPECT_STREQ(g_TextEntry.textOut, L"Tamsin");
}
