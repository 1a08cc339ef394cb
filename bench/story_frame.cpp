// Story frames on the headless backend, each timed on its own (median and 99th percentile in
// milliseconds): the world map with its background zooming, the menu and the place list; a
// conversation with two portraits, a background and five typed lines in each box. And the
// loading of a conversation script of 500 lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/bench_support.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "story/conversation_player.h"
#include "story/conversation_script.h"
#include "story/map_background.h"
#include "story/story_actions.h"
#include "story/story_stages.h"
#include "story/world_map_scene.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A picture of the baked tree stands in for the map (the map pictures come with the content).
const wchar_t* const kPicture = L"戦闘用\\通学路.bmp";

void NoInput(CActionStates* states) {
  *states = CActionStates{};
}

bool StartStory() {
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  if (InitKit() != 0) return false;
  CreateRenderTarget();
  SelectDrawTarget(g_RenderTarget);
  LoadFrameSheet();
  LoadSystemImages();
  bench_support::BuildGameTables();
  g_StoryInput = NoInput;
  g_WorldMap.titleFont = MakeFont(L"PixelMplus10 Regular", 20, 2, 1);
  g_WorldMap.hintFont = MakeFont(L"PixelMplus10 Regular", 16, 2, 1);
  InitMapBackground();
  return true;
}

void KeepFrame(const char* name) {
  const fs::path dir = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "story";
  fs::create_directories(dir);
  SaveImagePng(g_RenderTarget, (dir / name).c_str());
}

void BM_MapFrame(benchmark::State& state) {
  if (!StartStory()) {
    state.SkipWithError("kit did not start");
    return;
  }
  g_WorldMap.queue.clear();
  PushStageMap(14);  // six places
  g_WorldMap.state = WMS_PLACES;
  g_WorldMap.placeCursor = 3;
  SetMapBackground(kPicture);
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // The background keeps growing from nothing to full size; loading a picture is a change of
    // map, not a frame, and is measured on its own below.
    if (g_WorldMap.zoomState == 0) g_WorldMap.zoomState = 100, g_WorldMap.zoomScale = 0.0f;
    UpdateMapBackground();
    ++g_WorldMap.stateTimer;
    DrawWorldMapScene();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
    if (frame++ == 30) KeepFrame("bench_map_frame.png");
  }
  bench_support::ReportTimes(state, ms);
  ShutdownKit();
}
BENCHMARK(BM_MapFrame)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A change of map picture: the old one freed, the new one loaded from the tree.
void BM_MapPictureChange(benchmark::State& state) {
  if (!StartStory()) {
    state.SkipWithError("kit did not start");
    return;
  }
  for (auto _ : state) {
    ResetMapBackground();
    SetMapBackground(kPicture);
    benchmark::DoNotOptimize(g_WorldMap.background);
  }
  ResetMapBackground();
  ShutdownKit();
}
BENCHMARK(BM_MapPictureChange)->Unit(benchmark::kMillisecond);

void BM_ConversationFrame(benchmark::State& state) {
  if (!StartStory()) {
    state.SkipWithError("kit did not start");
    return;
  }
  g_WorldMap.queue.clear();  // a conversation is the front action: no map menu
  SetMapBackground(kPicture);
  for (int i = 0; i < 50; ++i) UpdateMapBackground();
  g_Conversation = CConversationState{};
  g_Conversation.active = 1;
  g_Conversation.textFont = MakeFont(L"PixelMplus12 Regular", 24, 2, 1);
  g_Conversation.dialogFont = MakeFont(L"PixelMplus12 Regular", 20, 2, 1);
  g_Conversation.state = CONV_STATE_TYPING;
  for (int side = 0; side < 2; ++side) {
    g_Conversation.sideShown[side] = 1;
    g_Conversation.portraitNames[side] = L"ナビ.bmp";
  }
  const std::wstring line = L"Each wrapped line of the boxes";  // as wide as the wrapping allows
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // Five lines a box, the last one typing one character an update.
    for (int k = 0; k < CONVERSATION_LINE_SLOTS; ++k) {
      g_Conversation.upperLines[k] = line.substr(0, k == 4 ? 1 + frame % line.size() : line.size());
      g_Conversation.lowerLines[k] = line.substr(0, k == 4 ? 1 + frame % line.size() : line.size());
    }
    UpdateMapBackground();
    DrawWorldMapScene();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
    if (frame++ == 30) KeepFrame("bench_conversation_frame.png");
  }
  bench_support::ReportTimes(state, ms);
  EndConversation();
  ShutdownKit();
}
BENCHMARK(BM_ConversationFrame)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Load500LineScript(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / "story-bench-script";
  fs::create_directories(root / "script");
  std::wstring text = L"\uFEFF";
  for (int act = 0; act < 100; ++act) {  // 100 acts of five lines
    text += L"<act>\r\ntype\t= 台詞\r\nside\t= " + std::to_wstring(act % 2) +
            L"\r\ntext\t= A line of the script that wraps＠onto a second line and maybe a third "
            L"one\r\n</act>\r\n";
  }
  text += L"[EOF]\r\n";
  std::string bytes;
  for (uint16_t u : WideToUtf16(text))
    bytes += static_cast<char>(u & 0xFF), bytes += static_cast<char>(u >> 8);
  std::ofstream(root / "script" / "long.txt", std::ios::binary) << bytes;
  OsSetProgramFolder(Utf8ToWide(root.string()));
  std::vector<CConversationCommand> commands;
  for (auto _ : state) {
    commands.clear();
    LoadConversationScript(L"long.txt", commands);
    benchmark::DoNotOptimize(commands.data());
  }
  state.counters["commands"] = static_cast<double>(commands.size());
  OsSetProgramFolder(L"");
  fs::remove_all(root);
}
BENCHMARK(BM_Load500LineScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
