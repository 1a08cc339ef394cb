// The splash, title and settings screens in the real game on a fresh data home: what a player
// sees (captures kept in the build's captures folder) and what the game keeps on disk.
#include <algorithm>
#include <cwchar>
#include <filesystem>

#include "data/network_profile.h"
#include "data/save_slots.h"
#include "screens_run.h"
#include "shell/settings.h"

namespace fs = std::filesystem;

namespace {

constexpr int T0 = TITLE_FIRST_FRAME;

TEST_F(ScreensE2e, TheSplashShowsItsCardsAndThenTheTitle) {
  const std::vector<std::pair<int, std::string>> shots = {
      {50, CapturePath("splash_dark.png")},     {250, CapturePath("splash.png")},
      {552, CapturePath("splash_card2.png")},   {854, CapturePath("splash_card3.png")},
      {T0 - 1, CapturePath("splash_last.png")}, {T0, CapturePath("title_first.png")},
      {T0 + 40, CapturePath("title.png")}};  // the cursor blinks: shown in its 32nd to 47th update
  const CScreensRun run = Run(T0 + 50, {}, shots);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.scene, 2);

  const CCapture dark = ReadCapture(shots[0].second);
  ASSERT_EQ(dark.width, 640);
  EXPECT_EQ(dark.Brightest(0, 0, 640, 480), 10) << "the dark pause is the background only";
  for (size_t card = 1; card <= 3; ++card) {
    const CCapture shot = ReadCapture(shots[card].second);
    ASSERT_EQ(shot.width, 640);
    EXPECT_EQ(shot.Brightest(200, 220, 440, 262), 255) << "card " << card << " is fully bright mid-way";
    EXPECT_GT(shot.CountBrighter(200, 220, 440, 262, 128), 100) << "card " << card;
    EXPECT_EQ(shot.CountBrighter(0, 0, 640, 200, 10), 0) << "nothing but the card";
  }
  const CCapture last = ReadCapture(shots[4].second);
  EXPECT_EQ(last.Brightest(0, 0, 640, 480), 10) << "the last card has faded out";
  const CCapture first = ReadCapture(shots[5].second);
  EXPECT_GT(first.CountBrighter(50, 50, 242, 226, 100), 500) << "the menu panel shows at once";
  EXPECT_GT(first.CountBrighter(500, 400, 640, 464, 100), 100) << "and the key help";
}

TEST_F(ScreensE2e, NewGameOnSlotOneEntersTheStoryWithANewGame) {
  CInputScript input;
  input.Tap(T0 + 10, "Z");  // New Game
  input.Tap(T0 + 20, "Z");  // slot 1 is empty: chosen
  const std::string slots = CapturePath("slots_fresh.png");
  // The choice is made in frame T0 + 20 and the title is left in the next one.
  const CScreensRun atTheStory = Run(T0 + 22, input, {{T0 + 15, slots}});
  ASSERT_EQ(atTheStory.status, 0) << atTheStory.output;
  EXPECT_EQ(atTheStory.scene, 3) << atTheStory.output;
  EXPECT_FALSE(fs::exists(SlotPath(0))) << "the title itself writes no slot";
  const CCapture list = ReadCapture(slots);
  EXPECT_GT(list.CountBrighter(64, 128, 544, 256, 100), 500) << "the slot window is shown";

  // The story writes the slot it was handed as it starts: a new game in slot 1.
  const CScreensRun later = Run(T0 + 40, input);
  ASSERT_EQ(later.status, 0) << later.output;
  EXPECT_EQ(later.scene, 3) << "the story has started";
  const std::vector<uint8_t> file = ReadFileBytes(SlotPath(0));
  ASSERT_EQ(file.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Int32At(file, SlotOffset::version), SAVE_SLOT_VERSION);
  EXPECT_EQ(Int32At(file, SlotOffset::cardCount), 0);
  EXPECT_EQ(Int32At(file, SlotOffset::stars), 100);
  EXPECT_EQ(Int32At(file, SlotOffset::nextCardKey), 100);
  EXPECT_EQ(Int32At(file, SlotOffset::playthrough), 1);
  EXPECT_EQ(Int32At(file, SlotOffset::storyStage), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Int32At(file, SlotOffset::partyKeys + 4 * i), 0);
  EXPECT_FALSE(fs::exists(SlotPath(1)));
  EXPECT_FALSE(fs::exists(SlotPath(2)));
}

TEST_F(ScreensE2e, AUsedSlotShowsItsSummaryAndAsksBeforeItIsOverwritten) {
  const std::vector<uint8_t> saved =
      MakeSlotFile(7, {L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_ZENK", L"CHR_ZUBBI"}, 350, 1);
  WriteFileBytes(SlotPath(0), saved);

  // Answer No, back out, then load the slot: the story writes back exactly what it was given.
  CInputScript input;
  int f = input.Taps(T0 + 10, {"Up", "Z"});  // the menu starts on Load Game; New Game, slot list
  const int listFrame = f;
  f = input.Taps(f + 5, {"Z"});  // slot 1 is used: the question
  const int questionFrame = f;
  f = input.Taps(f + 5, {"Down", "Z", "X"});  // No, back to the list, back to the menu
  f = input.Taps(f, {"Down", "Z"});           // Load Game
  const int loadFrame = f;
  f = input.Taps(f + 5, {"Z"});
  const std::string list = CapturePath("slots_used.png");
  const std::string question = CapturePath("overwrite_question.png");
  const std::string load = CapturePath("load_list.png");
  const CScreensRun run =
      Run(f + 20, input, {{listFrame, list}, {questionFrame, question}, {loadFrame, load}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.scene, 3) << "the loaded story runs";
  EXPECT_EQ(ReadFileBytes(SlotPath(0)), saved) << "No kept the slot, and the load handed it on unchanged";

  const CCapture listShot = ReadCapture(list);
  const CCapture questionShot = ReadCapture(question);
  ASSERT_EQ(questionShot.width, 640);
  EXPECT_GT(listShot.CountBrighter(216, 148, 540, 168, 200), 100) << "progress and card count on slot 1";
  EXPECT_GT(questionShot.CountBrighter(392, 260, 520, 356, 100), 300) << "the Yes/No panel";
  EXPECT_EQ(listShot.CountBrighter(392, 260, 520, 356, 100), 0) << "no question before the choice";

  // Yes replaces it with a new game.
  CInputScript yes;
  f = yes.Taps(T0 + 10, {"Up", "Z", "Z", "Z"});
  const CScreensRun overwritten = Run(f + 20, yes);
  ASSERT_EQ(overwritten.status, 0) << overwritten.output;
  const std::vector<uint8_t> file = ReadFileBytes(SlotPath(0));
  ASSERT_EQ(file.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Int32At(file, SlotOffset::cardCount), 0);
  EXPECT_EQ(Int32At(file, SlotOffset::storyStage), 1);
  EXPECT_EQ(Int32At(file, SlotOffset::stars), 100);
}

TEST_F(ScreensE2e, AClearedSlotOffersANewGamePlusThatKeepsTheCollection) {
  // One card of one kind: multiplayer stays locked.
  WriteFileBytes(SlotPath(0), MakeSlotFile(22, {L"CHR_FENNORY"}, 777, 1));

  CInputScript input;
  int f = input.Taps(T0 + 10, {"Down"});  // from Load Game onto the locked Multiplayer
  const int lockFrame = f;
  f = input.Taps(f + 5, {"Up", "Up", "Z", "Z"});  // New Game, slot 1: it has been cleared
  const int questionFrame = f;
  f = input.Taps(f + 5, {"Z"});  // Yes: its data goes on
  const std::string lock = CapturePath("multiplayer_locked.png");
  const std::string question = CapturePath("clear_data_question.png");
  const CScreensRun run = Run(f + 20, input, {{lockFrame, lock}, {questionFrame, question}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.scene, 3) << "the new game plus has started its story";

  const std::vector<uint8_t> file = ReadFileBytes(SlotPath(0));
  ASSERT_EQ(file.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Int32At(file, SlotOffset::cardCount), 1);
  EXPECT_EQ(Int32At(file, SlotOffset::stars), 777);
  EXPECT_EQ(Int32At(file, SlotOffset::playthrough), 2);
  EXPECT_EQ(Int32At(file, SlotOffset::storyStage), 1);

  const CCapture lockShot = ReadCapture(lock);
  const CCapture questionShot = ReadCapture(question);
  ASSERT_EQ(lockShot.width, 640);
  ASSERT_EQ(questionShot.width, 640);
  EXPECT_GT(lockShot.CountBrighter(262, 112, 580, 168, 200), 300) << "the three lines of the lock text";
  EXPECT_EQ(questionShot.CountBrighter(262, 112, 580, 126, 200), 0) << "no lock text off Multiplayer";
  EXPECT_GT(questionShot.CountBrighter(216, 242, 504, 262, 200), 100) << "the question";
  EXPECT_GT(questionShot.CountBrighter(392, 260, 520, 356, 100), 300) << "the Yes/No panel";
}

TEST_F(ScreensE2e, ACorruptSlotShowsNoDataIsRefusedForLoadingAndIsNeverLost) {
  std::vector<uint8_t> corrupt(5000);
  for (size_t i = 0; i < corrupt.size(); ++i) corrupt[i] = static_cast<uint8_t>(i * 37);
  WriteFileBytes(SlotPath(0), corrupt);
  const std::vector<uint8_t> good = MakeSlotFile(3, {L"CHR_FENNORY"}, 90, 1);
  WriteFileBytes(SlotPath(1), good);

  CInputScript input;
  int f = input.Taps(T0 + 10, {"Z", "Z"});  // Load Game (a readable slot exists), slot 1
  const int refusedFrame = f + 3;
  f = input.Taps(f + 10, {"X", "Up", "Z", "Z"});  // New Game, slot 1: it asks first
  const int askedFrame = f + 3;
  f = input.Taps(f + 10, {"Down", "Z", "X", "X"});  // No, back to the menu
  const std::string refused = CapturePath("load_refused.png");
  const std::string asked = CapturePath("overwrite_unreadable.png");
  const CScreensRun run = Run(f + 20, input, {{refusedFrame, refused}, {askedFrame, asked}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.scene, 2) << "the story was never entered";
  EXPECT_EQ(ReadFileBytes(SlotPath(0)), corrupt);
  EXPECT_EQ(ReadFileBytes(SlotPath(1)), good);

  const CCapture refusedShot = ReadCapture(refused);
  const CCapture askedShot = ReadCapture(asked);
  ASSERT_EQ(refusedShot.width, 640);
  EXPECT_GT(refusedShot.CountBrighter(216, 244, 504, 260, 200), 100) << "the reason under the list";
  EXPECT_GT(askedShot.CountBrighter(392, 260, 520, 356, 100), 300) << "the overwrite question";
}

TEST_F(ScreensE2e, TheSettingsPagesChangeTheMusicScreenModeAndKeysAndKeepThem) {
  CInputScript input;
  int f = input.Taps(T0 + 10, {"Down", "Down", "Down", "Z"});   // Settings
  f = input.Taps(f, {"Down", "Down", "Down", "Left", "Left"});  // BGM Volume 5 -> 3
  f = input.Taps(f, {"Up", "Up", "Up", "Left"});                // Screen Mode: Fullscreen Window
  const int settingsFrame = f;
  f = input.Taps(f + 5, {"Down", "Down", "Down", "Down", "Down", "Z"});  // Controls
  const int controlsFrame = f;
  f = input.Taps(f + 5, {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Z"});  // Fast-forward
  const int waitingFrame = f;
  f = input.Taps(f + 5, {"A"});                                      // the new key
  f = input.Taps(f, {"Down", "Down", "Down", "Down", "Down", "Z"});  // Apply
  f = input.Taps(f, {"Down", "Z"});                                  // Back: the display change and the file
  const int menuFrame = f + 5;
  f = input.Taps(f + 10, {"Down", "Z"});  // Exit Game
  const std::string settings = CapturePath("settings.png");
  const std::string controls = CapturePath("controls.png");
  const std::string waiting = CapturePath("controls_waiting.png");
  const std::string menu = CapturePath("title_after_settings.png");
  const int limit = f + 200;
  const CScreensRun run =
      Run(limit, input,
          {{settingsFrame, settings}, {controlsFrame, controls}, {waitingFrame, waiting}, {menuFrame, menu}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.scene, 8) << "Exit Game ended the program";
  EXPECT_LT(run.frames, limit);

  const std::vector<uint8_t> cfg = ReadFileBytes(SaveFolder() / "game.cfg");
  ASSERT_EQ(cfg.size(), GAME_CONFIG_FILE_SIZE);
  EXPECT_EQ(Int32At(cfg, CFG_OFS_VERSION), GAME_CONFIG_VERSION);
  EXPECT_EQ(cfg[CFG_OFS_BGM_VOLUME], 3);
  EXPECT_EQ(cfg[CFG_OFS_SOUND_VOLUME], 5);
  EXPECT_EQ(Int32At(cfg, CFG_OFS_SCREEN_MODE), SCREEN_DESKTOP_WINDOW);
  EXPECT_EQ(Int32At(cfg, CFG_OFS_WIDTH), 1920);
  EXPECT_EQ(Int32At(cfg, CFG_OFS_HEIGHT), 1080);
  for (int player = 0; player < 2; ++player) {
    const size_t at = CFG_OFS_KEY_BINDINGS + 4 * (15 * player + 7);
    EXPECT_EQ(Int32At(cfg, at), 30) << "fast-forward on A for player " << player;
  }

  const CCapture settingsShot = ReadCapture(settings);
  const CCapture controlsShot = ReadCapture(controls);
  const CCapture waitingShot = ReadCapture(waiting);
  const CCapture menuShot = ReadCapture(menu);
  ASSERT_EQ(settingsShot.width, 640);
  EXPECT_GT(settingsShot.CountBrighter(296, 254, 500, 274, 200), 50) << "the music level marks";
  EXPECT_GT(controlsShot.CountBrighter(32, 48, 608, 464, 100), 3000) << "the controls page";
  // While waiting, the rows but the selected one are grey.
  EXPECT_EQ(waitingShot.Brightest(68, 68, 240, 88), 192) << "the Up row is grey";
  EXPECT_EQ(waitingShot.Brightest(68, 264, 240, 284), 255) << "the Fast-forward row is selected";
  EXPECT_GT(menuShot.CountBrighter(50, 50, 242, 226, 100), 500) << "the title after the display change";
}

TEST_F(ScreensE2e, ExitGameEndsTheProgramWithStatusZero) {
  CInputScript input;
  input.Taps(T0 + 10, {"Escape", "Z"});  // Cancel moves to Exit Game
  const CScreensRun run = Run(T0 + 500, input);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.scene, 8);
  EXPECT_LT(run.frames, T0 + 30);
  EXPECT_TRUE(fs::exists(SaveFolder() / "game.cfg"));
}

TEST_F(ScreensE2e, MashingDuringTransitionsNeverLeavesAScreenStuck) {
  // Bursts of keys and pad buttons pressed together, across the splash's end, the title's
  // start, the slot list, the settings and the controls pages.
  CInputScript input;
  const std::vector<std::string> keys = {"Z", "X", "Escape", "Return", "Up", "Down", "Left", "Right"};
  const std::vector<std::string> pads = {"a", "b", "start", "dpdown"};
  for (int burst = 0; burst < 60; ++burst) {
    const int f = T0 - 20 + 4 * burst;
    for (size_t k = 0; k < keys.size(); ++k) {
      if ((burst + k) % 3 != 0) input.Tap(f, keys[k], 1 + static_cast<int>(k % 2));
    }
    for (size_t p = 0; p < pads.size(); ++p) {
      if ((burst + p) % 2 == 0) input.TapPad(f, pads[p], 2);
    }
  }
  // Then plain presses into every page and out again, each right after the last.
  int f = T0 + 240;
  f = input.Taps(f, {"Escape", "Escape", "Up", "Z", "Z", "Up", "Up", "Z", "Z", "Escape", "Escape", "Z"}, 3);
  // From wherever that led: Pause twice and Decide, again and again, ends the program.
  for (int i = 0; i < 8; ++i) f = input.Taps(f + 10, {"Escape", "Escape", "Z"}, 4);
  const int limit = f + 300;
  const CScreensRun run = Run(limit, input);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.scene, 8) << "the game still answered and could be left";
  EXPECT_LT(run.frames, limit);
}

}  // namespace

namespace {

// The title's Multiplayer entry, on slot 1 holding three common characters.
int ChooseMultiplayer(CInputScript& input) {
  return input.Taps(T0 + 10, {"Down", "Z", "Z"});
}

TEST_F(ScreensE2e, MultiplayerFromTheTitleStartsWithTheFirstVisitsGreeting) {
  WriteFileBytes(SlotPath(0), MakeSlotFile(6, {L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_FENNORY"}, 350, 1));
  CInputScript input;
  const int f = ChooseMultiplayer(input);
  const std::string greeting = CapturePath("multiplayer_e2e_first_visit.png");
  const CScreensRun run = Run(f + 100, input, {{f + 90, greeting}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.scene, 5) << run.output;
  EXPECT_FALSE(fs::exists(SaveFolder() / "network.sav"))
      << "the profile is made at the end of the first visit";
  const CCapture shot = ReadCapture(greeting);
  ASSERT_EQ(shot.width, 640);
  EXPECT_GT(shot.CountBrighter(168, 330, 620, 460, 200), 200) << "the greeting's line";
  EXPECT_EQ(shot.CountBrighter(84, 68, 260, 290, 200), 0) << "no menu before the profile exists";
}

// A profile on disk as the first visit leaves it, named "Tamsin" (with the glyph codes of its
// letters for the text entry).
void WriteTamsinsProfile(const fs::path& file) {
  CNetworkProfile profile{};
  profile.exists = 1;
  std::wcscpy(profile.playerName, L"Tamsin");
  const int32_t codes[8] = {1940, 1400, 1520, 1580, 1480, 1530, -1, -1};
  std::copy(std::begin(codes), std::end(codes), profile.nameGlyphs);
  std::wcscpy(profile.lobbyName, L"Tamsin");
  std::wcscpy(profile.avatarCardId, L"CHR_WIBBO");
  std::vector<uint8_t> bytes(NETWORK_PROFILE_FILE_SIZE);
  SerializeNetworkProfile(profile, bytes.data());
  WriteFileBytes(file, bytes);
}

// The player's report, in the real game with the keys typing their letters as a window's do:
// Multiplayer -> Change name, down to "Symbols", Z; X back to the menu; OK with Z. The Decide
// and Cancel keys choose and type nothing: the name saved is "Tamsin" still. The entry opens
// above the talk box, as on the first visit.
TEST_F(ScreensE2e, ChangeNamesDecideAndCancelKeysTypeNothing) {
  WriteFileBytes(SlotPath(0), MakeSlotFile(6, {L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_FENNORY"}, 350, 1));
  WriteTamsinsProfile(SaveFolder() / "network.sav");
  CInputScript input;
  int f = ChooseMultiplayer(input) + 60;  // the menu
  f = input.Taps(f, {"Down", "Down"});
  input.TapTyping(f, "Z", "z");  // "Change name"
  f = input.Taps(f + 20, {"Down", "Down"});
  input.TapTyping(f, "Z", "z");  // "Symbols"
  const int symbolsFrame = f + 10;
  input.TapTyping(f + 20, "X", "x");  // back to the menu, on "Symbols"
  f = input.Taps(f + 30, {"Down", "Down"});
  const int okFrame = f - 2;     // on "OK", before its press
  input.TapTyping(f, "Z", "z");  // "OK"
  const std::string symbols = CapturePath("multiplayer_e2e_change_name_symbols.png");
  const std::string ok = CapturePath("multiplayer_e2e_change_name_ok.png");
  const CScreensRun run = Run(f + 30, input, {{symbolsFrame, symbols}, {okFrame, ok}});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(run.scene, 5) << run.output;
  CNetworkProfile saved{};
  const std::vector<uint8_t> bytes = ReadFileBytes(SaveFolder() / "network.sav");
  ApplyNetworkProfileBytes(bytes.data(), bytes.size(), saved);
  EXPECT_STREQ(saved.playerName, L"Tamsin");
  EXPECT_EQ(saved.nameGlyphs[6], -1);

  const CCapture grid = ReadCapture(symbols);
  ASSERT_EQ(grid.width, 640);
  EXPECT_GT(grid.CountBrighter(240, 100, 540, 300, 200), 100) << "the symbols, above the talk box";
  EXPECT_GT(grid.CountBrighter(168, 330, 620, 460, 150), 200) << "the talk box's line below it";
  const CCapture menu = ReadCapture(ok);
  EXPECT_GT(menu.CountBrighter(140, 280, 180, 300, 200), 10) << "OK, lit, above the talk box";
}

TEST_F(ScreensE2e, MultiplayersExitReturnsToTheTitle) {
  const std::vector<uint8_t> slot = MakeSlotFile(6, {L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_FENNORY"}, 350, 1);
  WriteFileBytes(SlotPath(0), slot);
  CNetworkProfile profile{};
  profile.exists = 1;
  std::wcscpy(profile.playerName, L"Mira");
  std::wcscpy(profile.lobbyName, L"Mira");
  std::wcscpy(profile.avatarCardId, L"CHR_WIBBO");
  std::vector<uint8_t> bytes(NETWORK_PROFILE_FILE_SIZE);
  SerializeNetworkProfile(profile, bytes.data());
  WriteFileBytes(SaveFolder() / "network.sav", bytes);

  CInputScript input;
  int f = ChooseMultiplayer(input);
  const int menuFrame = f + 60;
  f = input.Taps(menuFrame + 5, {"Up", "Z"});  // "Exit"
  const std::string menu = CapturePath("multiplayer_e2e_menu.png");
  const CScreensRun inside = Run(f + 10, input, {{menuFrame, menu}});
  ASSERT_EQ(inside.status, 0) << inside.output;
  EXPECT_EQ(inside.scene, 5) << "the background is still zooming out";
  const CScreensRun after = Run(f + 30, input);
  ASSERT_EQ(after.status, 0) << after.output;
  EXPECT_EQ(after.scene, 2) << after.output;
  EXPECT_EQ(ReadFileBytes(SlotPath(0)), slot);

  const CCapture shot = ReadCapture(menu);
  ASSERT_EQ(shot.width, 640);
  EXPECT_GT(shot.CountBrighter(84, 68, 260, 290, 200), 300) << "the menu's entries";
  EXPECT_GT(shot.CountBrighter(416, 80, 544, 208, 100), 1000) << "the avatar's picture";
}

}  // namespace
