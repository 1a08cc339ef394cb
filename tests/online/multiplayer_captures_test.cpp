// The multiplayer scene's screens drawn on the headless kit over the baked data tree, kept under
// build/captures/online/ to be looked at: the menu with the profile, the first visit's three
// steps, the lost connection, the failed lobby search and the profile that could not be saved.
#include <filesystem>

#include "capture_kit.h"
#include "multiplayer_fixture.h"
#include "online/multiplayer_state.h"
#include "online/text_entry.h"
#include "story/notice_popup.h"

namespace {

namespace fs = std::filesystem;

class MultiplayerCaptures : public MultiplayerTest {
 protected:
  // Draws the scene as it stands and keeps the picture; its pixels.
  std::vector<uint32_t> Capture(const char* name) {
    g_Multiplayer.stateTimer = 0;  // the blinking cursors are shown
    DrawMultiplayerScene();
    return CCaptureKit::Keep(g_RenderTarget,
                             fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "online" / name);
  }
  static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return CCaptureKit::At(p, x, y); }
  static bool Has(const std::vector<uint32_t>& p, uint32_t colour, int x0, int y0, int x1, int y1) {
    return CCaptureKit::Has(p, colour, x0, y0, x1, y1);
  }
  static void TypeOutTalk() {
    while (g_LobbyTalk.visible && g_LobbyTalk.typingPos < g_LobbyTalk.fullText.size()) UpdateLobbyTalk();
  }
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kOnline = 0x71D161;
constexpr uint32_t kOffline = 0xF37070;

TEST_F(MultiplayerCaptures, TheMenuAndTheProfile) {
  EnterMenu();
  CMultiplayerState& m = g_Multiplayer;
  TypeOutTalk();
  m.steamOnline = 1;
  m.statLevel = 3;
  m.statGames = 12;
  m.statWins = 5;
  m.menuCursor = 1;
  auto menu = Capture("multiplayer_menu.png");
  EXPECT_TRUE(Has(menu, kWhite, 24, 12, 170, 40));      // "Multiplayer"
  EXPECT_TRUE(Has(menu, kWhite, 84, 68, 260, 290));     // the entries
  EXPECT_TRUE(Has(menu, kWhite, 380, 60, 580, 90));     // the name
  EXPECT_TRUE(Has(menu, kOnline, 400, 202, 560, 224));  // "Online"
  EXPECT_TRUE(Has(menu, kWhite, 400, 233, 560, 282));   // the stats
  EXPECT_NE(At(menu, 480, 144), At(menu, 480, 30));     // the avatar's picture

  // Offline, or with a stat Steam could not read, or before the first level: no stats.
  const int levels[] = {3, 0, 3};
  const int games[] = {12, 12, -1};
  const uint8_t online[] = {0, 1, 1};
  for (int i = 0; i < 3; ++i) {
    m.steamOnline = online[i];
    m.statLevel = levels[i];
    m.statGames = games[i];
    auto hidden = Capture(i == 0 ? "multiplayer_menu_offline.png" : "multiplayer_menu_no_stats.png");
    EXPECT_FALSE(Has(hidden, kWhite, 400, 233, 560, 282)) << i;
    EXPECT_EQ(Has(hidden, kOffline, 400, 202, 560, 224), online[i] == 0) << i;
  }

  // Under an open window the menu turns grey.
  m.subState = MP_SUBSTATE_CHANGE_NAME;
  auto grey = Capture("multiplayer_menu_inactive.png");
  EXPECT_FALSE(Has(grey, kWhite, 84, 68, 260, 290));
  EXPECT_TRUE(Has(grey, kGrey, 84, 68, 260, 290));
}

TEST_F(MultiplayerCaptures, TheFirstVisit) {
  EnterAndZoom();
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_FIRST_GREETING);
  TypeOutTalk();
  auto greeting = Capture("multiplayer_first_greeting.png");
  EXPECT_TRUE(Has(greeting, kWhite, 160, 330, 620, 460));  // the line
  EXPECT_FALSE(Has(greeting, kWhite, 48, 48, 272, 304));   // no menu yet

  Step({&CActionStates::decide});
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_FIRST_NAME);
  auto name = Capture("multiplayer_first_name.png");
  EXPECT_TRUE(Has(name, kWhite, 0, 0, 640, 300));  // the entry's glyphs
  // The alphabet grid with its buttons' hints: they stay in the entry's window, off the talk
  // box and its text below.
  g_TextEntry.state = TEXT_ENTRY_GRID;
  g_TextEntry.page = GLYPH_PAGE_ALPHABET;
  g_TextEntry.cell = GLYPH_BUTTON_LEFT;
  auto grid = Capture("multiplayer_first_name_alphabet.png");
  EXPECT_TRUE(Has(grid, kWhite, 250, 280, 530, 310));  // "Left Right Space Erase"
  int crossed = 0;
  for (int y = 322; y < 480; ++y)
    for (int x = 0; x < 640; ++x) crossed += At(grid, x, y) != At(name, x, y);
  EXPECT_EQ(crossed, 0);
  g_TextEntry.state = TEXT_ENTRY_MENU;
  g_TextEntry.page = -1;

  CloseEntry(L"Tavi");
  Step();
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_FIRST_AVATAR);
  auto avatar = Capture("multiplayer_first_avatar.png");
  EXPECT_TRUE(Has(avatar, kWhite, 20, 12, 180, 40));    // "Select avatar"
  EXPECT_TRUE(Has(avatar, kWhite, 340, 72, 620, 120));  // the card rows
}

// A label of the text entry as it draws it: its text, centred on x or starting at x, at y; or,
// for a slot, the box of its glyph and its underline.
struct CEntryLabel {
  std::wstring text;
  int x, y;
  bool centred;
  int boxWidth = 0, boxHeight = 0;
};

// Every label the open entry draws in its state: the title, the menu's five, the help lines, the
// slots with their glyphs, the grid's glyphs and its buttons (where the entry itself puts them).
std::vector<CEntryLabel> EntryLabels() {
  const CTextEntryState& t = g_TextEntry;
  const int Y = t.raised ? 206 : 270, Y2 = t.raised ? 76 : 140;
  std::vector<CEntryLabel> labels = {{t.title, 160, Y - 138, true}};
  const wchar_t* menu[5] = {L"Free type", L"Alphabet", L"Symbols", L"Cancel", L"OK"};
  for (int i = 0; i < 5; ++i) labels.push_back({menu[i], 160, Y + 22 * i - 92 + (i >= 3 ? 86 : 0) - 6, true});
  if (t.state == TEXT_ENTRY_MENU) {
    labels.push_back({L"Select symbols.", 380, Y - 24, true});
    labels.push_back({L"Works with keyboard and controller.", 380, Y, true});
  }
  if (t.state == TEXT_ENTRY_TYPING) {
    labels.push_back({L"Now in manual typing mode.", 380, Y - 28, true});
    labels.push_back({L"Press Enter to finish, Esc to cancel.", 380, Y, true});
  }
  for (int k = 0; k < t.glyphCount; ++k)  // the glyph and its underline, 10 or 12 below the middle
    labels.push_back({GlyphCodeText(t.codes[k]), TextEntrySlotX(k, t.glyphCount) - 7, Y2 - 6, false, 15, 19});
  if (t.state == TEXT_ENTRY_GRID) {
    for (int j = 0; j < GLYPH_PAGE_CELLS; ++j) {
      const std::wstring& glyph = t.glyphs[t.page * GLYPH_PAGE_CELLS + j].glyphText;
      if (glyph.empty()) continue;
      int cx = 0, cy = 0;
      GlyphCellCentre(j, t.raised, cx, cy);
      labels.push_back({glyph, cx - 7, cy - 7, false});
    }
    const wchar_t* buttons[4] = {L"Left", L"Right", L"Space", L"Erase"};
    for (int b = 0; b < 4; ++b) labels.push_back({buttons[b], 264 + 64 * b, Y + 80, false});
  }
  return labels;
}

// Multiplayer -> Change name opens where the first visit's entry opens, above the talk box, and
// stands alone over it: each label of the entry, in each of its states, reads as the entry
// drawn alone over the same background (every pixel of the label's box, its edge and a pixel
// around it included, the same), so neither the talk box ("【ZUBBI】" and its line) nor the menu
// and the profile behind the entry's windows run through them.
TEST_F(MultiplayerCaptures, ChangeNameOpensAboveTheTalkBoxWithItsLabelsClear) {
  EnterMenu();
  TypeOutTalk();
  ASSERT_TRUE(g_LobbyTalk.visible);
  MoveCursorTo(2);
  Step({&CActionStates::decide});
  ASSERT_EQ(g_Multiplayer.subState, MP_SUBSTATE_CHANGE_NAME);
  ASSERT_TRUE(g_TextEntry.active);
  EXPECT_EQ(g_TextEntry.raised, 1);
  TextToGlyphCodes(g_TextEntry.codes, g_TextEntry.glyphCount, L"Tamsin");
  g_TextEntry.textCursor = 6;

  const struct {
    const char* name;
    int state, page;
  } states[] = {{"menu", TEXT_ENTRY_MENU, -1},
                {"alphabet", TEXT_ENTRY_GRID, GLYPH_PAGE_ALPHABET},
                {"symbols", TEXT_ENTRY_GRID, GLYPH_PAGE_SYMBOLS},
                {"typing", TEXT_ENTRY_TYPING, -1}};
  const int font = g_TextEntry.font;
  for (const auto& st : states) {
    SCOPED_TRACE(st.name);
    g_TextEntry.state = st.state;
    g_TextEntry.page = st.page;
    g_TextEntry.menuCursor = TEXT_MENU_SYMBOLS;
    g_TextEntry.cell = GLYPH_BUTTON_LEFT;
    const std::string file = std::string("multiplayer_change_name_") + st.name;
    const auto screen = Capture((file + ".png").c_str());
    // The entry alone: the scene on its first update, the background only, under the same entry.
    g_Multiplayer.subState = MP_SUBSTATE_ENTRY;
    const auto alone = Capture((file + "_alone.png").c_str());
    g_Multiplayer.subState = MP_SUBSTATE_CHANGE_NAME;
    EXPECT_FALSE(CCaptureKit::Same(screen, alone, 160, 330, 620, 460)) << "the talk box is under the entry";

    for (const CEntryLabel& label : EntryLabels()) {
      const int w = label.boxWidth
                        ? label.boxWidth
                        : MeasureStringWidth(label.text.c_str(), static_cast<int>(label.text.size()), font);
      const int h = label.boxHeight ? label.boxHeight : GetFontLineHeight(font);
      const int left = label.centred ? label.x - w / 2 : label.x;
      const int x0 = left - 2, y0 = label.y - 2;
      const int x1 = left + w + 2, y1 = label.y + h + 2;
      ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= 640 && y1 <= 480) << WideToUtf8(label.text);
      int covered = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) covered += At(screen, x, y) != At(alone, x, y);
      EXPECT_EQ(covered, 0) << "\"" << WideToUtf8(label.text) << "\" at (" << left << ", " << label.y << ")";
    }
  }
}

// The create form over the menu: nothing of the menu behind shows through its window (drawn over
// two different menus, the window is the same), and no line of the talk box is cut by its
// border: a line drawn at all lies wholly below the window.
TEST_F(MultiplayerCaptures, TheCreateFormHidesTheMenuAndCutsNoLineOfTheTalkBox) {
  EnterMenu();
  TypeOutTalk();
  ASSERT_TRUE(g_LobbyTalk.visible);
  CMultiplayerState& m = g_Multiplayer;
  m.lobbyNameEdit = L"Den";
  m.subState = MP_SUBSTATE_CREATE_FORM;
  m.formCursor = 4;
  m.steamOnline = 1;
  m.statLevel = 3;
  m.statGames = 12;
  m.statWins = 5;
  const auto form = Capture("multiplayer_create_form.png");
  m.steamOnline = 0;  // the profile behind the form says less
  const auto other = Capture("multiplayer_create_form_other_menu.png");
  EXPECT_TRUE(CCaptureKit::Same(form, other, 114, 114, 530, 354)) << "the menu shows through the form";
  const bool visible = g_LobbyTalk.visible;
  g_LobbyTalk.visible = 0;
  const auto noTalk = Capture("multiplayer_create_form_no_talk.png");
  g_LobbyTalk.visible = visible;
  const int font = g_LobbyTalk.font, height = GetFontLineHeight(font);
  const int lineYs[] = {336, 366, 396, 426};
  for (int y : lineYs) {
    if (CCaptureKit::Same(form, noTalk, 160, y - 2, 620, y + height + 2)) continue;  // not drawn
    EXPECT_GE(y - 2, 354) << "the talk box's line at y " << y << " is cut by the form";
  }
}

TEST_F(MultiplayerCaptures, TheLostConnectionAndTheFailedSearch) {
  EnterMenu();
  TypeOutTalk();
  ShowLostConnection(L"Can't reach the lobby service at 127.0.0.1:41105.");
  auto lost = Capture("multiplayer_lost_connection.png");
  EXPECT_TRUE(Has(lost, kWhite, 64, 208, 576, 236));   // the title
  EXPECT_TRUE(Has(lost, kWhite, 64, 238, 576, 266));   // the message
  EXPECT_TRUE(Has(lost, kWhite, 290, 296, 350, 324));  // "OK"

  g_Multiplayer.subState = MP_SUBSTATE_LIST_STEAM_FAILED;
  g_Multiplayer.errorText = L"Not logged on to the lobby service.";
  auto failed = Capture("multiplayer_list_failed.png");
  EXPECT_TRUE(Has(failed, kWhite, 64, 208, 576, 266));
  EXPECT_FALSE(Has(failed, kWhite, 290, 296, 350, 324));  // no button

  // A longer address still keeps the message inside the dialog's window.
  ShowLostConnection(L"Can't reach the lobby service at 192.168.100.200:41105.");
  auto lan = Capture("multiplayer_lost_connection_lan.png");
  EXPECT_TRUE(Has(lan, kWhite, 72, 238, 568, 266));
  EXPECT_FALSE(Has(lan, kWhite, 0, 238, 72, 266));
  EXPECT_FALSE(Has(lan, kWhite, 568, 238, 640, 266));
}

// The notice of a profile that could not be saved, over the menu.
TEST_F(MultiplayerCaptures, TheProfileThatCouldNotBeSaved) {
  EnterMenu();
  TypeOutTalk();
  fs::remove_all(folder / "network.sav");
  fs::create_directories(folder / "network.sav");
  SaveProfileOrTell();
  ASSERT_TRUE(g_Notice.visible);
  auto shot = Capture("multiplayer_profile_not_saved.png");
  EXPECT_TRUE(Has(shot, kWhite, 120, 226, 520, 254));  // the notice's text
  HideNotice();
}

}  // namespace
