// The title screen on the headless kit over the baked data tree and a temporary save folder,
// driven update by update with scripted keys and pad buttons; sounds are recorded instead of
// played.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "data/value_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/input_actions.h"
#include "shell/screens/settings_scene.h"
#include "shell/screens/title_scene.h"
#include "shell/settings.h"

// A sound the screen started: its file and the volume it was given.
struct CPlayedSound {
  std::wstring path;
  int volume;
};

// The static inside the function gives each test program one list, shared by the fixture, the
// recording device and the tests. Play appends to it, SetUp empties it, and a test clears it again
// to count from a chosen moment.
inline std::vector<CPlayedSound>& PlayedSounds() {
  static std::vector<CPlayedSound> played;
  return played;
}

namespace title_fixture {
// Entry n - 1 belongs to handle n. It grows during a test and is emptied by SetUp, so handles
// start again at 1.
inline std::vector<CPlayedSound>& Loaded() {
  static std::vector<CPlayedSound> loaded;  // by handle - 1
  return loaded;
}
// The new size is the handle: the first file loaded gets 1 and the second 2, so 0 never names a
// sound. The volume stays at -1 until Volume sets it, which shows a sound played without one.
inline int Load(const wchar_t* path) {
  Loaded().push_back({path, -1});
  return static_cast<int>(Loaded().size());
}
inline int Volume(int volume, int handle) {
  if (handle >= 1 && handle <= static_cast<int>(Loaded().size())) Loaded()[handle - 1].volume = volume;
  return 0;
}
// Pushes a copy of the loaded entry, so a later volume change on the same handle does not alter
// what was already recorded. A handle outside 1..size is ignored, as in Volume.
inline int Play(int handle, int, int) {
  if (handle >= 1 && handle <= static_cast<int>(Loaded().size()))
    PlayedSounds().push_back(Loaded()[handle - 1]);
  return 0;
}
inline int NotPlaying(int) {
  return 0;
}
inline int Nothing(int) {
  return 0;
}
}  // namespace title_fixture

// A key or pad button going down or up in the next update.
struct CInput {
  // Update looks the name up among the pad buttons when pad is set and among the keys otherwise,
  // so "a" with pad and "A" without are different inputs.
  const char* name;
  bool pad = false;
};

class TitleScreenTest : public ::testing::Test {
 protected:
  // Leaves the title ready but not yet run: sceneInitPending is 1, so a test can still write slot
  // files before its first Update, which is when the title initialises itself and reads them.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id together keep tests running in parallel processes out of
    // each other's folder. Leftovers under the same name are removed before the folder is made.
    folder_ =
        std::filesystem::temp_directory_path() / ("vellamor_screens_" + std::string(info->test_suite_name()) +
                                                  "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The zero fill together with the limit of SAVE_FOLDER_CHARS - 1 keeps the path terminated,
    // because wcsncpy adds no terminator when it cuts a long one.
    std::memset(g_AppState.saveFolder, 0, sizeof g_AppState.saveFolder);
    std::wcsncpy(g_AppState.saveFolder, folder_.wstring().c_str(), SAVE_FOLDER_CHARS - 1);

    previousProgramFolder_ = OsGetProgramFolder();
    OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
    SetKitBackend(KIT_BACKEND_HEADLESS);
    ASSERT_EQ(InitKit(), 0);
    SetKitInputScript({});
    InitPadTables();
    g_PadIsXInput[0] = g_PadIsXInput[1] = 1;

    g_SoundDevice = {title_fixture::Load,       title_fixture::Volume,  title_fixture::Play,
                     title_fixture::NotPlaying, title_fixture::Nothing, title_fixture::Nothing};
    g_PlayingSounds.clear();
    title_fixture::Loaded().clear();
    PlayedSounds().clear();

    g_GameConfig = CGameConfig{};
    g_GameConfig.version = GAME_CONFIG_VERSION;
    SetConfigDefaults(g_GameConfig);
    SetDefaultPadBindings(g_GameConfig.padBindings[0], true);
    SetDefaultPadBindings(g_GameConfig.padBindings[1], true);
    EnumDisplayModes(g_DisplayModes);
    // Takes the last mode of the list as the desktop size, so the list must not be empty here.
    g_DesktopWidth = g_DisplayModes.back().width;
    g_DesktopHeight = g_DisplayModes.back().height;
    g_WindowAspect = 640.0 / 480.0;

    BuildValueTable();
    BuildCharacterTable();
    CreateRenderTarget();
    SelectDrawTarget(g_RenderTarget);
    LoadFrameSheet();
    LoadSystemImages();

    g_TitleScene = CTitleSceneState{};
    g_SaveData = CSaveData{};
    g_AppState.scene = SCENE_TITLE;
    g_AppState.previousScene = SCENE_SPLASH;
    g_AppState.sceneInitPending = 1;
    g_AppState.saveSlot = 0;
  }

  // Images, frame sheet and render target go before ShutdownKit, the reverse of SetUp. The real
  // sound device and the program folder are put back for later tests, and the error_code overload
  // keeps a failed folder removal from throwing.
  void TearDown() override {
    g_TitleScene = CTitleSceneState{};
    ReleaseSystemImages();
    ReleaseFrameSheet();
    ReleaseRenderTarget();
    ShutdownKit();
    SetKitInputScript({});
    g_PlayingSounds.clear();
    g_SoundDevice = g_KitSoundDevice;
    ClearCharacterTable();
    ClearValueTable();
    OsSetProgramFolder(previousProgramFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // One update of the title with these keys or buttons going down (and those of `up` going up).
  void Update(std::vector<CInput> down = {}, std::vector<CInput> up = {}) {
    // The script is rebuilt for each update, with everything at frame 0 and the presses ahead of
    // the releases. The ASSERT in the lambda returns from the lambda alone: an unknown name fails
    // the test, but the update still runs without that event.
    std::vector<KitScriptEvent> events;
    auto add = [&](const CInput& in, bool isDown) {
      KitScriptEvent e{};
      e.kind = in.pad ? KitScriptEvent::PAD : KitScriptEvent::KEY;
      e.frame = 0;
      e.code = in.pad ? KitPadButtonFromName(in.name) : KitScancodeFromName(in.name);
      ASSERT_GE(e.code, 0) << in.name;
      e.down = isDown;
      events.push_back(e);
    };
    for (const CInput& in : down) add(in, true);
    for (const CInput& in : up) add(in, false);
    SetKitInputScript(events);
    PumpMessages();
    // Once the title has handed over, the handler is no longer called, so the scene and save data
    // it left behind stay as they were for the test to check.
    if (g_AppState.scene == SCENE_TITLE) TitleScene();
  }
  // Pressed in one update and released in the next.
  void Tap(std::vector<CInput> inputs) {
    // A tap is two updates, so a change that takes effect one update after the press has already
    // happened when Tap returns. Tests that look at the moment between call Update themselves.
    Update(inputs);
    Update({}, inputs);
  }
  void Tap(const char* key) { Tap(std::vector<CInput>{{key}}); }
  void TapPad(const char* button) { Tap(std::vector<CInput>{{button, true}}); }
  // Taps one after the other.
  void Taps(std::initializer_list<const char*> keys) {
    for (const char* key : keys) Tap(key);
  }
  // Updates until the title has been left (or the limit is reached).
  void RunUntilLeft(int limit = 5) {
    // Reaching the limit is no failure by itself; callers check the scene afterwards. Tests that
    // expect the title to stay use the idle updates to show that it does not leave late.
    for (int i = 0; i < limit && g_AppState.scene == SCENE_TITLE; ++i) Update();
  }

  // Slots count from 0, so slot 2 is slot02.sav.
  std::filesystem::path SlotPath(int slot) const {
    return folder_ / ("slot0" + std::to_string(slot) + ".sav");
  }
  // A missing file gives an empty vector, so comparing before and after also notices a file that
  // was created or deleted.
  std::vector<uint8_t> FileBytes(const std::filesystem::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // A slot file written by the saves code: the cards in order, a stage, stars and a playthrough.
  void WriteSlot(int slot, int32_t stage, const std::vector<const wchar_t*>& cards, int32_t stars = 350,
                 int32_t playthrough = 1) {
    // Builds the file through g_SaveData and clears that at the end. A test that wants values of
    // its own in memory has to set them after this call.
    NewGameData(stage);
    for (const wchar_t* id : cards) ASSERT_TRUE(AddCard(id, false, 5, 40)) << WideToUtf8(id);
    g_SaveData.stars = stars;
    g_SaveData.playthrough = playthrough;
    g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE] = 1;
    g_SaveData.placeFlags[3] = 7;
    ASSERT_TRUE(SaveSlot(slot));
    g_SaveData = CSaveData{};
  }

  int CountPlayed(const wchar_t* path) const {
    int n = 0;
    for (const CPlayedSound& s : PlayedSounds()) n += s.path == path;
    return n;
  }

  std::filesystem::path folder_;
  std::wstring previousProgramFolder_;
};

inline CTitleSceneState& Title() {
  return g_TitleScene;
}
