// The settings page (rows, limits, sounds, the display change and the file written on "Back")
// and the controls page (waiting for a key or pad control, swaps, refusals, Apply, Cancel,
// Defaults).
#include <SDL.h>

#include <algorithm>
#include <climits>

#include "title_screen_fixture.h"

namespace {

// Drives the title scene with scripted key presses and checks what the settings and controls pages
// leave behind: page state, live configuration, sounds, the settings file's bytes and the pixels
// drawn. The opening helpers expect a title that has not run its first frame, so tests that reopen
// a page per case first reset the title state and raise the scene's init flag. Sounds gather in
// one shared list, which has to be cleared before the presses being judged. Screen mode, window
// size and bindings are edited in copies until Back or Apply, while levels and aspect go straight
// into g_GameConfig.
class SettingsPages : public TitleScreenTest {
 protected:
  // From a fresh title to the settings page.
  void OpenSettings() {
    // The first frame sets the title up, so it has to run before any key is sent.
    Update();
    Taps({"Down", "Down", "Down", "Z"});
    ASSERT_EQ(Title().state, TITLE_SETTINGS);
    ASSERT_EQ(Title().settingsCursor, 0);
    // Drops the sounds of the way here, so a test counts only those of its own presses.
    PlayedSounds().clear();
  }
  // From a fresh title to the controls page, cursor on the first row.
  void OpenControls() {
    OpenSettings();
    Taps({"Up", "Up", "Z"});  // "Controls", from row 0 upward over "Back"
    ASSERT_EQ(Title().state, TITLE_CONTROLS);
    ASSERT_EQ(Title().controlsCursor, 0);
    PlayedSounds().clear();
  }
  // Walks down one row per tap and stops on the asked row. The row must be one that Down can
  // reach, or the loop does not end.
  void ControlsRow(int row) {
    while (Title().controlsCursor != row) Tap("Down");
  }
  std::vector<uint8_t> ConfigFile() const { return FileBytes(folder_ / "game.cfg"); }
  // Joins four bytes, lowest first: 00 04 00 00 gives 1024. The top byte is made unsigned before
  // its shift because a value of 128 or more would not fit a signed int there. The offset is not
  // checked, so callers assert the file's size first.
  static int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
  }
};

// The configuration is changed before the page opens, because the page takes its pending values
// from it on entry.
TEST_F(SettingsPages, TheSettingsPageStartsFromTheSettingsInUse) {
  g_GameConfig.width = 1024;
  g_GameConfig.height = 768;
  g_GameConfig.aspectMode = ASPECT_STRETCH;
  OpenSettings();
  EXPECT_EQ(Title().pendingScreenMode, SCREEN_WINDOWED);
  // Stops the test before a negative index, meaning no matching size, could be used on the table
  // below.
  ASSERT_GE(Title().pendingSizeIndex, 0);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(g_DisplayModes[Title().pendingSizeIndex], (CDisplayMode{1024, 768}));
  EXPECT_EQ(Title().currentSizeIndex, Title().pendingSizeIndex);
  EXPECT_EQ(Title().pendingAspect, ASPECT_STRETCH);
}

TEST_F(SettingsPages, WindowSizeChangesOnlyWhileWindowedAndNeverOffersTheDesktopEntry) {
  OpenSettings();
  // The table's final entry is the desktop size, which the row skips, so the last size offered is
  // two below the count: with 6 entries, index 4.
  const int32_t last = static_cast<int32_t>(g_DisplayModes.size()) - 2;
  Tap("Down");
  Tap("Left");
  EXPECT_EQ(Title().pendingSizeIndex, last) << "from the first size to the last offered";
  Tap("Right");
  EXPECT_EQ(Title().pendingSizeIndex, 0);
  Tap("Right");
  EXPECT_EQ(Title().pendingSizeIndex, 1);
  EXPECT_EQ(CountPlayed(TITLE_CONFIRM_SOUND), 3);

  // Each pass starts on the size row and moves the mode on by one from where the previous pass
  // left it: windowed, full screen, then desktop window.
  for (int mode : {SCREEN_FULLSCREEN, SCREEN_DESKTOP_WINDOW}) {
    Tap("Up");
    Tap("Right");
    ASSERT_EQ(Title().pendingScreenMode, mode);
    Tap("Down");
    PlayedSounds().clear();
    // One step right and two left would end on index 0 if the row reacted, so staying on 1 shows
    // that none of the presses counted.
    Taps({"Right", "Left", "Left"});
    EXPECT_EQ(Title().pendingSizeIndex, 1);
    EXPECT_TRUE(PlayedSounds().empty());
  }
  Tap("Up");
  Tap("Right");
  EXPECT_EQ(Title().pendingScreenMode, SCREEN_WINDOWED) << "the modes wrap around";
}

// One key press on a level row. The sound flag says whether a click is expected, which is so only
// when the sound level really changes.
struct CLevelCase {
  const char* name;
  int row;
  int start;
  const char* key;
  int expected;
  bool sound;
};

TEST_F(SettingsPages, LevelsStayInsideZeroToTenAndOnlySoundLevelClicks) {
  const CLevelCase cases[] = {
      {"music up", SETTINGS_BGM_VOLUME, 5, "Right", 6, false},
      {"music down", SETTINGS_BGM_VOLUME, 5, "Left", 4, false},
      {"music at the top", SETTINGS_BGM_VOLUME, 10, "Right", 10, false},
      {"music at the bottom", SETTINGS_BGM_VOLUME, 0, "Left", 0, false},
      {"sound up", SETTINGS_SOUND_VOLUME, 5, "Right", 6, true},
      {"sound down", SETTINGS_SOUND_VOLUME, 1, "Left", 0, true},
      {"sound at the top", SETTINGS_SOUND_VOLUME, 10, "Right", 10, false},
      {"sound at the bottom", SETTINGS_SOUND_VOLUME, 0, "Left", 0, false},
  };
  for (const CLevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A blank title state with init pending makes the next Update start the title anew, so no
    // cursor or page carries over from the previous case.
    g_TitleScene = CTitleSceneState{};
    g_AppState.scene = SCENE_TITLE;
    g_AppState.sceneInitPending = 1;
    OpenSettings();
    // A reference into the live configuration, so the same name sets the starting level here and
    // reads the result after the key.
    int8_t& level = c.row == SETTINGS_BGM_VOLUME ? g_GameConfig.bgmVolume : g_GameConfig.soundVolume;
    // Written after the page has opened, so the case passes only if the key handler works on the
    // live value and not on a copy taken on entry.
    level = static_cast<int8_t>(c.start);
    while (Title().settingsCursor != c.row) Tap("Down");
    PlayedSounds().clear();
    Tap(c.key);
    EXPECT_EQ(level, c.expected);
    // The exact count matters: a press against either end of the range must stay silent, and a
    // real change must click once.
    ASSERT_EQ(PlayedSounds().size(), c.sound ? 1u : 0u);
    if (c.sound) {
      EXPECT_EQ(PlayedSounds()[0].path, TITLE_CONFIRM_SOUND);
      // Levels 0 to 10 are scaled to 0 to 255 with integer division: level 6 gives 1530 / 10 =
      // 153. Stepping from 1 to 0 still plays the click, at volume 0.
      EXPECT_EQ(PlayedSounds()[0].volume, c.expected * 255 / 10) << "heard at the new level";
    }
  }
}

// Back is not pressed here, so each change seen in g_GameConfig comes from the key itself. The row
// has two values, so Left and Right both toggle it.
TEST_F(SettingsPages, AspectTakesEffectAtOnce) {
  OpenSettings();
  Taps({"Down", "Down"});
  Tap("Right");
  EXPECT_EQ(g_GameConfig.aspectMode, ASPECT_STRETCH);
  EXPECT_EQ(Title().pendingAspect, ASPECT_STRETCH);
  Tap("Right");
  EXPECT_EQ(g_GameConfig.aspectMode, ASPECT_KEEP);
  Tap("Left");
  EXPECT_EQ(g_GameConfig.aspectMode, ASPECT_STRETCH);
}

// The window's client area is W x H now, as after the player dragged its border: the message the
// window system sends, taken by the kit at the next frame.
void ResizeWindowByHand(int width, int height) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  event.window.data1 = width;
  event.window.data2 = height;
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // value on failure. The new size counts only once a later frame has taken the event.
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Where the picture went in the window: the columns and rows that are not the dark bars, on a
// render target filled with a bright colour.
struct CPictureSpan {
  int width, height;             // of the window
  int left, right, top, bottom;  // end-exclusive
  // Compares the window size along with the picture's edges, so a resize that was not taken fails
  // the case even if the edges happen to match.
  bool operator==(const CPictureSpan&) const = default;
};

// Fills the whole 640x480 target with one colour, presents it and scans the back buffer for
// everything that is not bar colour. The caller sets the window size and aspect first, and
// whatever was on the render target is lost.
CPictureSpan PresentAndFindThePicture() {
  SelectDrawTarget(g_RenderTarget);
  DrawRectangle(0, 0, 640, 480, PackScreenColor(200, 40, 40), 1);
  PresentScaledFrame();
  std::vector<uint32_t> pixels;
  // The edges start inside out so that the first picture pixel sets all four. If only bars were
  // found, left stays at INT32_MAX and right at 0, which matches no expected span.
  CPictureSpan span{0, 0, INT32_MAX, 0, INT32_MAX, 0};
  EXPECT_TRUE(ReadImagePixels(KIT_BACK_BUFFER, pixels, &span.width, &span.height));
  for (int y = 0; y < span.height; ++y) {
    for (int x = 0; x < span.width; ++x) {
      // Masks off the top byte, leaving only the three colour channels to compare.
      const uint32_t p = pixels[static_cast<size_t>(y) * span.width + x] & 0xFFFFFF;
      if (p == 0x0A0A0A) continue;
      // The far edges take x + 1 and y + 1 because they are end-exclusive: a picture whose last
      // column is 832 has right = 833.
      span.left = std::min(span.left, x), span.right = std::max(span.right, x + 1);
      span.top = std::min(span.top, y), span.bottom = std::max(span.bottom, y + 1);
    }
  }
  // The centre pixel must be the fill colour itself, (200, 40, 40) or C8 28 28. Otherwise any
  // stray non-bar content would pass for the picture.
  EXPECT_EQ(pixels[static_cast<size_t>(span.height / 2) * span.width + span.width / 2] & 0xFFFFFF, 0xC82828u);
  return span;
}

TEST_F(SettingsPages, AWindowResizedByHandShowsThePictureAsTheAspectSays) {
  OpenSettings();
  Taps({"Down", "Down"});
  ASSERT_EQ(g_GameConfig.aspectMode, ASPECT_KEEP);  // "Original"
  ResizeWindowByHand(1000, 500);
  // The resize event is only queued until a frame runs, so the back buffer size is read after this
  // Update.
  Update();  // the next frame takes the new size
  int w = 0, h = 0;
  GetBackBufferSize(&w, &h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 500);

  // The settings page as the player sees it in that window, kept to be looked at.
  const std::filesystem::path captures = std::filesystem::path(VELLAMOR_BIN_DIR).parent_path() / "captures";
  std::filesystem::create_directories(captures);
  PresentScaledFrame();
  EXPECT_TRUE(SaveImagePng(KIT_BACK_BUFFER, (captures / "resized_window_original.png").c_str()));

  struct Case {
    const char* what;
    int width, height;
    int32_t aspect;
    CPictureSpan want;
  };
  // The 640x480 picture is 4:3. In 1000x500 the height limits it: 500 * 4 / 3 gives 666 whole
  // columns, and (1000 - 666) / 2 = 167 leaves columns 167 to 833. In 800x900 the width limits it:
  // 800 * 3 / 4 = 600 rows, and (900 - 600) / 2 = 150 leaves rows 150 to 750.
  const Case cases[] = {
      {"wide, Original: 4:3 between bars left and right",
       1000,
       500,
       ASPECT_KEEP,
       {1000, 500, 167, 833, 0, 500}},
      {"tall, Original: bars above and below", 800, 900, ASPECT_KEEP, {800, 900, 0, 800, 150, 750}},
      {"wide, Stretch: the whole window", 1000, 500, ASPECT_STRETCH, {1000, 500, 0, 1000, 0, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_GameConfig.aspectMode = c.aspect;
    ResizeWindowByHand(c.width, c.height);
    Update();
    const CPictureSpan got = PresentAndFindThePicture();
    EXPECT_TRUE(got == c.want) << "window " << got.width << "x" << got.height << ", picture x " << got.left
                               << ".." << got.right << ", y " << got.top << ".." << got.bottom;
  }
  EXPECT_EQ(g_GameConfig.width, 640) << "the chosen window size stays in the settings";
  EXPECT_EQ(g_GameConfig.height, 480);

  // A size chosen on the settings page is the window's again.
  g_GameConfig.aspectMode = ASPECT_KEEP;
  // Aspect is back on ASPECT_KEEP by now, since the last case left it on stretch, where bars could
  // not show. A 640x480 window is 4:3 itself, so the picture must reach from column 0 to 640.
  ASSERT_EQ(ApplyGraphMode(640, 480, true), 0);
  const CPictureSpan chosen = PresentAndFindThePicture();
  EXPECT_EQ(chosen.width, 640);
  EXPECT_EQ(chosen.left, 0);
  EXPECT_EQ(chosen.right, 640);
}

TEST_F(SettingsPages, BackWithOnlyTheMusicChangedWritesTheFileAndKeepsTheDisplay) {
  OpenSettings();
  // The image and font handles are kept because a display change makes new ones, so equal handles
  // afterwards show that none took place.
  const int32_t target = g_RenderTarget;
  const int32_t font = Title().largeFont;
  // Three Downs reach the music row, and two Lefts take the level from 5 to 3.
  Taps({"Down", "Down", "Down", "Left", "Left"});
  ASSERT_EQ(g_GameConfig.bgmVolume, 3);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "game.cfg")) << "nothing is written before Back";
  // Cancel on this page only moves the cursor to "Back"; the Decide press after it is what saves
  // and leaves.
  Tap("X");
  EXPECT_EQ(Title().settingsCursor, SETTINGS_BACK);
  Tap("Z");
  EXPECT_EQ(Title().state, TITLE_MENU);
  EXPECT_EQ(Title().menuCursor, TITLE_ENTRY_SETTINGS);
  EXPECT_TRUE(Title().notice.empty()) << "a settings file written says nothing";
  EXPECT_EQ(g_RenderTarget, target) << "no display change, so no image was made again";
  EXPECT_EQ(Title().largeFont, font);
  const std::vector<uint8_t> file = ConfigFile();
  // Asserted before the bytes are read, because the offsets below are used without a check of
  // their own.
  ASSERT_EQ(file.size(), GAME_CONFIG_FILE_SIZE);
  EXPECT_EQ(Int32At(file, CFG_OFS_VERSION), GAME_CONFIG_VERSION);
  // The two levels are stored as single bytes, while the version, mode and sizes are four-byte
  // numbers read through Int32At.
  EXPECT_EQ(file[CFG_OFS_BGM_VOLUME], 3);
  EXPECT_EQ(file[CFG_OFS_SOUND_VOLUME], 5);
  EXPECT_EQ(Int32At(file, CFG_OFS_SCREEN_MODE), SCREEN_WINDOWED);
  EXPECT_EQ(Int32At(file, CFG_OFS_WIDTH), 640);
}

// A settings file that cannot be written (here a folder stands in its place) leaves the settings
// in force for the run and says so on the title, until the cursor moves.
TEST_F(SettingsPages, BackSaysOnTheTitleWhenTheSettingsCouldNotBeSaved) {
  // A folder under the settings file's name makes opening it for writing fail, with no need to
  // change permissions.
  std::filesystem::create_directories(folder_ / "game.cfg");
  OpenSettings();
  Taps({"Down", "Down", "Down", "Left"});
  ASSERT_EQ(g_GameConfig.bgmVolume, 4);
  Taps({"X", "Z"});
  ASSERT_EQ(Title().state, TITLE_MENU);
  EXPECT_EQ(g_GameConfig.bgmVolume, 4) << "the settings hold for the run";
  EXPECT_EQ(Title().notice, L"The settings could not be saved.");
  // The failed save must not remove or replace what stands at that path.
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "game.cfg"));
  Tap("Down");
  EXPECT_TRUE(Title().notice.empty());
  EXPECT_EQ(Title().state, TITLE_MENU);
}

// The keys are pressed in order from the top row, and the remaining fields are what both the live
// configuration and the saved file must then hold.
struct CDisplayCase {
  const char* name;
  std::vector<const char*> keys;  // on the settings page, from row 0
  int32_t mode;
  int32_t width, height;
};

TEST_F(SettingsPages, BackAppliesTheScreenModeOrWindowSizeAndSavesIt) {
  // Left from windowed wraps back to the desktop window, which takes the desktop's 1920x1080. Two
  // Rights on the size row go from index 0, 640x480, to index 2, 1024x768.
  const CDisplayCase cases[] = {
      {"desktop window", {"Left"}, SCREEN_DESKTOP_WINDOW, 1920, 1080},
      {"a larger window", {"Down", "Right", "Right"}, SCREEN_WINDOWED, 1024, 768},
      {"full screen keeps its size", {"Right"}, SCREEN_FULLSCREEN, 640, 480},
  };
  for (const CDisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case changed the live configuration, so it is put back to a 640x480 window. The
    // key lists count their steps from there.
    g_GameConfig.screenMode = SCREEN_WINDOWED;
    g_GameConfig.fullScreen = 0;
    g_GameConfig.width = 640;
    g_GameConfig.height = 480;
    g_TitleScene = CTitleSceneState{};
    g_AppState.scene = SCENE_TITLE;
    g_AppState.sceneInitPending = 1;
    OpenSettings();
    // Taken once the page is open, since the blank title state set above has no fonts until its
    // first frame makes them.
    const int32_t oldFont = Title().largeFont;
    for (const char* key : c.keys) Tap(key);
    // Escape acts as Cancel and moves to "Back" from whichever row the keys ended on, so the cases
    // need no path of their own.
    Tap("Escape");
    Tap("Z");
    ASSERT_EQ(Title().state, TITLE_MENU);
    EXPECT_EQ(g_GameConfig.screenMode, c.mode);
    EXPECT_EQ(g_GameConfig.width, c.width);
    EXPECT_EQ(g_GameConfig.height, c.height);
    EXPECT_NE(Title().largeFont, oldFont) << "the fonts are made again after the change";
    EXPECT_GE(Title().largeFont, 0);
    const std::vector<uint8_t> file = ConfigFile();
    ASSERT_EQ(file.size(), GAME_CONFIG_FILE_SIZE);
    EXPECT_EQ(Int32At(file, CFG_OFS_SCREEN_MODE), c.mode);
    EXPECT_EQ(Int32At(file, CFG_OFS_WIDTH), c.width);
    EXPECT_EQ(Int32At(file, CFG_OFS_HEIGHT), c.height);
    // The title draws on in the new mode.
    Update();
    EXPECT_EQ(Title().state, TITLE_MENU);
  }
}

// Decide starts on code 44 and Cancel on 45. Giving Decide the X key takes 45 from Cancel, which
// receives Decide's old 44, so neither action is left without a key.
TEST_F(SettingsPages, BindingAKeyThatIsAlreadyBoundSwapsAndIsNoCommand) {
  OpenControls();
  ControlsRow(4);  // "Decide"
  Tap("Z");
  ASSERT_EQ(Title().waitingForBinding, 1);
  EXPECT_EQ(CountPlayed(TITLE_CONFIRM_SOUND), 1);
  Tap("X");  // the Cancel key
  EXPECT_EQ(Title().waitingForBinding, 0);
  EXPECT_EQ(Title().state, TITLE_CONTROLS) << "the press was a binding, not a cancel";
  EXPECT_EQ(Title().controlsCursor, 4);
  EXPECT_EQ(Title().editKeyBindings[ACT_DECIDE], 45);
  EXPECT_EQ(Title().editKeyBindings[ACT_CANCEL], 44);
  EXPECT_EQ(Title().keyNames[ACT_DECIDE], L"X");
  EXPECT_EQ(Title().keyNames[ACT_CANCEL], L"Z");
  EXPECT_EQ(g_GameConfig.keyBindings[0][ACT_DECIDE], 44) << "nothing changes before Apply";

  // The page itself goes on with the bindings in use until they are applied.
  ControlsRow(CONTROLS_APPLY);
  // Z still decides here although the edited copy has given it to Cancel, because input follows
  // g_GameConfig until Apply.
  Tap("Z");
  EXPECT_EQ(Title().state, TITLE_SETTINGS);
  // The page edits a single table, and Apply writes it to both players.
  for (int player = 0; player < 2; ++player) {
    EXPECT_EQ(g_GameConfig.keyBindings[player][ACT_DECIDE], 45);
    EXPECT_EQ(g_GameConfig.keyBindings[player][ACT_CANCEL], 44);
  }
}

TEST_F(SettingsPages, DefaultsThenCancelLeavesTheBindingsAsTheyWere) {
  // Values other than the defaults, 29 and 4, so that both the effect of Defaults and its undoing
  // by Cancel can be seen.
  g_GameConfig.keyBindings[0][ACT_FAST_FORWARD] = 30;
  g_GameConfig.padBindings[0][ACT_SCROLL_TOP] = 9;
  const CGameConfig before = g_GameConfig;
  OpenControls();
  Tap("Up");
  ASSERT_EQ(Title().controlsCursor, CONTROLS_DEFAULTS);
  Tap("Z");
  EXPECT_EQ(Title().state, TITLE_CONTROLS) << "Defaults keeps the page open";
  EXPECT_EQ(Title().editKeyBindings[ACT_FAST_FORWARD], 29);
  EXPECT_EQ(Title().editPadBindings[ACT_SCROLL_TOP], 4);
  EXPECT_EQ(Title().keyNames[ACT_FAST_FORWARD], L"Left Ctrl");
  Tap("Left");
  ASSERT_EQ(Title().controlsCursor, CONTROLS_CANCEL);
  Tap("Z");
  EXPECT_EQ(Title().state, TITLE_SETTINGS);
  // Compares the tables of both players in full, so a stray write to any other action fails too.
  EXPECT_EQ(std::memcmp(g_GameConfig.keyBindings, before.keyBindings, sizeof before.keyBindings), 0);
  EXPECT_EQ(std::memcmp(g_GameConfig.padBindings, before.padBindings, sizeof before.padBindings), 0);
}

TEST_F(SettingsPages, TheBottomRowMovesSideways) {
  OpenControls();
  Tap("Right");
  EXPECT_EQ(Title().controlsCursor, 0) << "sideways does nothing on a binding row";
  Tap("Up");
  ASSERT_EQ(Title().controlsCursor, CONTROLS_DEFAULTS);
  // Each move starts where the one before ended. Sideways the order is Apply, Cancel, Defaults,
  // wrapping at both ends, while Up steps back through these three before it reaches binding row
  // 11.
  const std::pair<const char*, int> moves[] = {{"Right", CONTROLS_APPLY},
                                               {"Left", CONTROLS_DEFAULTS},
                                               {"Left", CONTROLS_CANCEL},
                                               {"Left", CONTROLS_APPLY},
                                               {"Right", CONTROLS_CANCEL},
                                               {"Up", CONTROLS_APPLY},
                                               {"Up", 11}};
  for (const auto& [key, row] : moves) {
    Tap(key);
    EXPECT_EQ(Title().controlsCursor, row) << key;
  }
}

TEST_F(SettingsPages, CancelLeavesTheControlsPageAndDropsTheEdits) {
  // Copies of the first player's tables from before any edit, which both passes compare against.
  int32_t keys[ACTION_COUNT], pads[ACTION_COUNT];
  std::memcpy(keys, g_GameConfig.keyBindings[0], sizeof keys);
  std::memcpy(pads, g_GameConfig.padBindings[0], sizeof pads);
  for (const char* cancel : {"X", "Escape"}) {
    SCOPED_TRACE(cancel);
    g_TitleScene = CTitleSceneState{};
    g_AppState.scene = SCENE_TITLE;
    g_AppState.sceneInitPending = 1;
    OpenControls();
    ControlsRow(8);  // "Scroll up" gets the A key in the copy
    Taps({"Z", "A"});
    // Makes sure an edit really exists in the copy; without it, the unchanged bindings below would
    // prove nothing.
    ASSERT_EQ(Title().editKeyBindings[ControlsRowAction(8)], 30);
    PlayedSounds().clear();

    Tap(cancel);
    EXPECT_EQ(Title().state, TITLE_SETTINGS);
    EXPECT_EQ(Title().settingsCursor, SETTINGS_CONTROLS) << "back on the row that opened the page";
    EXPECT_EQ(std::memcmp(g_GameConfig.keyBindings[0], keys, sizeof keys), 0);
    EXPECT_EQ(std::memcmp(g_GameConfig.padBindings[0], pads, sizeof pads), 0);
    EXPECT_TRUE(PlayedSounds().empty());
    // The next Cancel on the settings page moves to "Back", as it always did.
    Tap(cancel);
    EXPECT_EQ(Title().state, TITLE_SETTINGS);
    EXPECT_EQ(Title().settingsCursor, SETTINGS_BACK);
  }
}

// How a press ends: a binding is stored, the page goes on waiting because the press was refused or
// ignored, or waiting stops with the old binding kept.
enum Expect { BOUND, STILL_WAITING, LEFT_WAITING };

// The code is what the chosen table must hold afterwards. For a press that binds nothing, that is
// the binding the row already had.
struct CWaitCase {
  const char* name;
  int row;
  std::vector<CInput> press;
  Expect expect;
  bool keyTable;  // which table the binding lands in
  int32_t code;
  const wchar_t* sound;  // null: none
};

TEST_F(SettingsPages, WhatAnswersTheWaitForABinding) {
  // Keyboards with AltGr send Left Ctrl along with Right Alt, so that pair has to bind 184 and not
  // Left Ctrl's 29. With a pad button and a key in the same press, the pad wins: row 9 gets button
  // code 0 and the S is ignored. Refused cases expect the old code, such as 44 on the Decide row.
  const CWaitCase cases[] = {
      {"a free key", 8, {{"A"}}, BOUND, true, 30, TITLE_CONFIRM_SOUND},
      {"Right Alt with the Left Ctrl it brings",
       7,
       {{"Left Ctrl"}, {"Right Alt"}},
       BOUND,
       true,
       184,
       TITLE_CONFIRM_SOUND},
      {"Enter cannot be bound", 4, {{"Return"}}, STILL_WAITING, true, 44, TITLE_REFUSAL_SOUND},
      {"a function key cannot be bound", 0, {{"F5"}}, STILL_WAITING, true, 200, TITLE_REFUSAL_SOUND},
      {"Esc stops waiting and keeps the binding",
       5,
       {{"Escape"}},
       LEFT_WAITING,
       true,
       45,
       TITLE_REFUSAL_SOUND},
      {"keys do nothing on the Pause row", CONTROLS_PAUSE_ROW, {{"A"}}, STILL_WAITING, true, 1, nullptr},
      {"Esc on the Pause row", CONTROLS_PAUSE_ROW, {{"Escape"}}, LEFT_WAITING, true, 1, TITLE_REFUSAL_SOUND},
      {"a pad button on the Pause row",
       CONTROLS_PAUSE_ROW,
       {{"y", true}},
       BOUND,
       false,
       3,
       TITLE_CONFIRM_SOUND},
      {"a pad button before a key", 9, {{"a", true}, {"S"}}, BOUND, false, 0, TITLE_CONFIRM_SOUND},
      {"the Cancel key on the Decide row binds and does not leave",
       4,
       {{"X"}},
       BOUND,
       true,
       45,
       TITLE_CONFIRM_SOUND},
      {"the direction pad", 1, {{"dpdown", true}}, BOUND, false, PAD_BIND_DPAD_DOWN, TITLE_CONFIRM_SOUND},
  };
  for (const CWaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_TitleScene = CTitleSceneState{};
    g_AppState.scene = SCENE_TITLE;
    g_AppState.sceneInitPending = 1;
    OpenControls();
    ControlsRow(c.row);
    Tap("Z");
    ASSERT_EQ(Title().waitingForBinding, 1);
    // Removes the click of the Decide press that began the wait, leaving only the answer's own
    // sound to be counted.
    PlayedSounds().clear();

    Tap(c.press);
    // Rows and actions are numbered differently, so the tables have to be indexed through this
    // mapping and not by row.
    const int action = ControlsRowAction(c.row);
    EXPECT_EQ(Title().waitingForBinding, c.expect == STILL_WAITING ? 1 : 0);
    EXPECT_EQ(Title().state, TITLE_CONTROLS);
    EXPECT_EQ(Title().controlsCursor, c.row) << "the press that answered is no command";
    EXPECT_EQ(c.keyTable ? Title().editKeyBindings[action] : Title().editPadBindings[action], c.code);
    if (c.sound) {
      ASSERT_EQ(PlayedSounds().size(), 1u);
      EXPECT_EQ(PlayedSounds()[0].path, c.sound);
    } else {
      EXPECT_TRUE(PlayedSounds().empty());
    }
    // Whatever happened, the page can be left.
    if (Title().waitingForBinding) Tap("Escape");
    // X still cancels even after the case that bound it to Decide, because that edit was not
    // applied.
    Tap("X");
    EXPECT_EQ(Title().state, TITLE_SETTINGS);
  }
}

// Writes the raw pad states and calls the page's update directly, so the input step of a normal
// frame does not come between setting a button and reading it.
TEST_F(SettingsPages, PadButtonsFourteenAndFifteenAreNotOffered) {
  OpenControls();
  ControlsRow(2);
  Tap("Z");
  ASSERT_EQ(Title().waitingForBinding, 1);
  const int32_t before = Title().editPadBindings[ACT_LEFT];
  for (int button : {14, 15}) {
    Title().rawPadStates[button] = AS_PRESSED;
    UpdateControlsMenu();
    // Released again before the next pass, so that each pass offers one button alone.
    Title().rawPadStates[button] = AS_UP;
    EXPECT_EQ(Title().waitingForBinding, 1) << button;
    EXPECT_EQ(Title().editPadBindings[ACT_LEFT], before) << button;
  }
  // Button 13 is the last one offered; the second stick binds as its own codes.
  Title().rawPadStates[13] = AS_PRESSED;
  UpdateControlsMenu();
  Title().rawPadStates[13] = AS_UP;
  EXPECT_EQ(Title().editPadBindings[ACT_LEFT], 13);
  // A bound control ends the wait, so it is switched on again by hand for the second stick.
  Title().waitingForBinding = 1;
  Title().rawPadStates[21] = 6;  // second stick left
  UpdateControlsMenu();
  Title().rawPadStates[21] = 0;
  EXPECT_EQ(Title().editPadBindings[ACT_LEFT], PAD_BIND_STICK2_LEFT);
}

}  // namespace

namespace {

// The controls page fills the screen with its own windows: nothing of the title shows beside
// them, the title's key help (Decide / Cancel) at the bottom right included. The screen is the
// page drawn alone, pixel for pixel, with a key being waited for too.
TEST_F(SettingsPages, TheControlsPageShowsNothingOfTheTitleBesideIt) {
  OpenControls();
  const std::filesystem::path captures =
      std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "screens";
  std::filesystem::create_directories(captures);
  // Saves a picture for viewing, then reads the pixels from the same target. It uses EXPECT
  // because a fatal ASSERT cannot be used in a function that returns a value.
  auto pixelsOf = [](const std::filesystem::path& png) {
    EXPECT_TRUE(SaveImagePng(g_RenderTarget, png.string().c_str()));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadImagePixels(g_RenderTarget, pixels, &w, &h));
    EXPECT_EQ(w * h, 640 * 480);
    return pixels;
  };
  // The plain page comes first, since the second pass carries on from it by starting a wait on row
  // 4.
  for (const bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "waiting for a key" : "the page");
    if (waiting) {
      ControlsRow(4);
      Tap("Z");
      ASSERT_EQ(Title().waitingForBinding, 1);
    }
    Title().stateTimer = 0;  // the cursor shown in both
    DrawTitleScene();
    const auto screen = pixelsOf(captures / (waiting ? "controls_waiting.png" : "controls.png"));
    // Clears to the background colour and draws the page by itself. The reference then lacks
    // anything the title draws, so each differing pixel was added by the full scene.
    SetClearColor(10, 10, 10);
    ClearDrawTarget();
    DrawSettingsMenu();
    const auto alone = pixelsOf(captures / (waiting ? "controls_waiting_alone.png" : "controls_alone.png"));
    ASSERT_EQ(screen.size(), alone.size());
    // The bounds start inside out and close around the differing pixels. They serve only the
    // failure message, to show where the title came through.
    int differ = 0, x0 = 640, y0 = 480, x1 = -1, y1 = -1;
    for (int i = 0; i < static_cast<int>(screen.size()); ++i) {
      if ((screen[i] & 0xFFFFFF) == (alone[i] & 0xFFFFFF)) continue;
      ++differ;
      // The pixels lie row by row, 640 to a row: index 1283 is column 3 of row 2.
      x0 = std::min(x0, i % 640), y0 = std::min(y0, i / 640);
      x1 = std::max(x1, i % 640), y1 = std::max(y1, i / 640);
    }
    EXPECT_EQ(differ, 0) << "pixels of the title from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1
                         << ")";
  }
}

}  // namespace
