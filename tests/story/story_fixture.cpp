/*
 * Gives every story test a temporary game folder, a headless kit, and input and sound that the
 * test controls. SetUp builds this and resets the global state that would otherwise carry over
 * from test to test; TearDown puts the input reader and sound device back and deletes the folder.
 * A test sets actions in g_Input, the game reads them through g_StoryInput, and EndOfUpdate must
 * follow each update so that a press lasts for one update only. The remaining helpers write
 * scripts, read save files, and turn drawn pixels and the action queue into values that are easy
 * to compare.
 */
#include "story_fixture.h"

#include <cstring>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "battle/battle_records.h"
#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "data/skill_table.h"
#include "data/value_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "story/conversation_player.h"
#include "story/notice_popup.h"
#include "story/story_overlays.h"
#include "story/story_actions.h"
#include "story/story_hooks.h"
#include "story/story_stages.h"

namespace fs = std::filesystem;

namespace story_test {

// Paths in the order they were loaded, shared by the recording device and the tests. SetUp empties
// the list, so it covers the current test only.
std::vector<std::wstring>& PlayedSounds() {
  static std::vector<std::wstring> played;
  return played;
}
// The device's answer for every handle alike; one sound cannot be playing while another has ended.
bool g_SoundsPlaying = false;
CActionStates g_Input{};

namespace {

// Loading notes the path and returns the new length of the list as the handle, so the first sound
// is 1, the second 2, and the path of handle h is entry h - 1.
const CSoundDevice kRecordingDevice = {
    [](const wchar_t* path) {
      PlayedSounds().push_back(path);
      return static_cast<int>(PlayedSounds().size());
    },
    [](int, int) { return 0; },
    [](int, int, int) { return 0; },
    [](int) { return g_SoundsPlaying ? 1 : 0; },
    [](int) { return 0; },
    [](int) { return 0; },
};

CSoundDevice g_DeviceBefore;

void ScriptedInput(CActionStates* states) {
  *states = g_Input;
}

}  // namespace

// The action reads as pressed until EndOfUpdate turns it into held; it then stays held until
// ReleaseAll.
void Press(int32_t CActionStates::*action) {
  g_Input.*action = AS_PRESSED;
}
void Hold(int32_t CActionStates::*action) {
  g_Input.*action = AS_HELD;
}
void ReleaseAll() {
  g_Input = CActionStates{};
}
// Treats the struct as a plain array of int32_t so that no action has to be named. This holds only
// while CActionStates consists of int32_t fields alone; a field of another type would be misread
// here.
void EndOfUpdate() {
  int32_t states[sizeof(CActionStates) / sizeof(int32_t)];
  std::memcpy(states, &g_Input, sizeof states);
  for (int32_t& s : states)
    if (s == AS_PRESSED) s = AS_HELD;
  std::memcpy(&g_Input, states, sizeof states);
}

// Runs once per test suite, before its first SetUp. The tables are shared by the suite's tests, so
// a change made to them by one test is seen by the next.
void StoryFixture::SetUpTestSuite() {
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
}

void StoryFixture::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "story-test-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so from here on pattern names the new folder.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = fs::path(pattern) / "game";
  saves_ = fs::path(pattern) / "saves";
  fs::create_directories(root_ / "script");
  fs::create_directories(saves_);
  OsSetProgramFolder(Utf8ToWide(root_.string()));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  ASSERT_EQ(InitKit(), 0);
  const std::wstring folder = Utf8ToWide(saves_.string());
  std::wcsncpy(g_AppState.saveFolder, folder.c_str(), SAVE_FOLDER_CHARS - 1);
  g_AppState.saveSlot = 0;
  g_AppState.scene = SCENE_STORY;
  g_AppState.previousScene = SCENE_TITLE;
  g_AppState.sceneInitPending = 0;
  g_AppState.fastForward = 0;
  // The device must be saved before it is replaced, as TearDown restores it from this copy.
  g_DeviceBefore = g_SoundDevice;
  g_SoundDevice = kRecordingDevice;
  PlayedSounds().clear();
  g_PlayingSounds.clear();
  g_SoundsPlaying = false;
  ReleaseAll();
  g_StoryInput = ScriptedInput;
  NewGameData(1);
  SetPlaceFlags(nullptr);
  g_WorldMap.queue.clear();
  g_WorldMap.state = 0;
  g_WorldMap.stateTimer = 0;
  g_WorldMap.leaveToTitle = 0;
  g_WorldMap.background = -1;
  g_WorldMap.zoomState = 0;
  g_WorldMap.zoomScale = 0.0f;
  g_WorldMap.multiplayerUnlocked = 0;
  g_Conversation = CConversationState{};
  g_MixScreen = CMixScreenState{};
  g_PartySwitchWindow = CPartySwitchWindowState{};
  g_CardListWindow = CCardListWindowState{};
  // Called before the assignment, while g_Notice still holds what the previous test left in it.
  HideNotice();
  g_Notice = CNoticePopup{};
  g_Battle.winner = 0;
  FadeOutBgm();
}

void StoryFixture::TearDown() {
  g_StoryInput = ReadStoryInput;
  SetStoryHooks(nullptr, nullptr);  // the world map scene's, when a test entered it
  g_SoundDevice = g_DeviceBefore;
  g_PlayingSounds.clear();
  ShutdownKit();
  OsSetProgramFolder(L"");
  g_AppState.saveFolder[0] = 0;
  std::error_code ec;
  // The parent of root_ is the folder made by mkdtemp, so game and saves go together. Symbolic
  // links are removed without following them, and the error code keeps a failed removal from
  // throwing.
  fs::remove_all(root_.parent_path(), ec);
}

void StoryFixture::WriteBytes(const std::string& relPath, const std::string& bytes) const {
  const fs::path path = root_ / fs::u8path(relPath);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes UTF-16 with the low byte first. Carriage returns are added before the conversion, which
// works on UTF-8 because a line feed byte never occurs inside a longer character. With crlf, "\n"
// ends up as the bytes 0D 00 0A 00; the mark becomes FF FE.
void StoryFixture::WriteScript(const std::string& relPath, const std::string& utf8, bool bom,
                               bool crlf) const {
  std::string text;
  for (char c : utf8) {
    if (c == '\n' && crlf) text += '\r';
    text += c;
  }
  const std::vector<uint16_t> units = WideToUtf16((bom ? L"\uFEFF" : L"") + Utf8ToWide(text));
  std::string bytes;
  for (uint16_t u : units) bytes += static_cast<char>(u & 0xFF), bytes += static_cast<char>(u >> 8);
  WriteBytes(relPath, bytes);
}

fs::path StoryFixture::SlotPath(int slot) const {
  return saves_ / ("slot0" + std::to_string(slot) + ".sav");
}

// A slot without a file gives an empty string, the same as an empty file.
std::string StoryFixture::ReadSlotBytes(int slot) const {
  std::ifstream in(SlotPath(slot), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Clears the target to the given colour before painting, so pixels that paint leaves alone hold a
// known value. The target stays selected afterwards unless paint selects another.
std::vector<uint32_t> DrawnPixels(int target, unsigned r, unsigned g, unsigned b,
                                  const std::function<void()>& paint) {
  SelectDrawTarget(target);
  SetClearColor(r, g, b);
  ClearDrawTarget();
  paint();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  EXPECT_TRUE(ReadImagePixels(target, pixels, &w, &h));
  return pixels;
}

// The card starts zeroed and at most CARD_ID_CHARS - 1 characters are copied, so the id always
// ends in a zero.
CCard TestCard(const wchar_t* id, int32_t key, int32_t level, int32_t exp, uint8_t locked) {
  CCard c{};
  std::wcsncpy(c.id, id, CARD_ID_CHARS - 1);
  c.key = key;
  c.level = level;
  c.exp = exp;
  c.locked = locked;
  return c;
}

std::vector<std::wstring> QueueNames() {
  std::vector<std::wstring> out;
  for (const CStoryAction& a : g_WorldMap.queue) {
    switch (a.type) {
      case STORY_CONVERSATION:
        out.push_back(L"C " + std::wstring(a.path));
        break;
      case STORY_BATTLE:
        out.push_back(L"B " + std::wstring(a.path));
        break;
      case STORY_CARD_SHOP:
        out.push_back(L"shop");
        break;
      case STORY_CARD_MIX:
        out.push_back(L"mix");
        break;
      case STORY_CREDITS:
        out.push_back(L"credits");
        break;
      case STORY_WORLD_MAP: {
        int map = 0;
// Pasting a 1 in front keeps a number such as 08 from being read as invalid octal: 108 - 100 gives
// 8. An action whose function matches no listed map is named "map 0".
#define STORY_TEST_FIND_MAP(NN) \
  if (a.onMapEnter == OnStageMapEnter##NN) map = 1##NN - 100;
        STORY_MAP_LIST(STORY_TEST_FIND_MAP)
#undef STORY_TEST_FIND_MAP
        out.push_back(L"map " + std::to_wstring(map));
        break;
      }
      default:
        out.push_back(L"type " + std::to_wstring(a.type));
        break;
    }
  }
  return out;
}

}  // namespace story_test
