// vellamor-autoplay: runs the real game on the headless backend with its virtual clock,
// scripted input and frame captures, then prints "frames=N scene=S exit=E".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_main.h"
#include "autoplay_args.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/display.h"

namespace fs = std::filesystem;

namespace {

CAutoplayOptions g_Options;
int g_CaptureFailures = 0;

void Capture(int frame, const std::string& path) {
  if (!SaveImagePng(g_RenderTarget, path.c_str())) {
    std::fprintf(stderr, "vellamor-autoplay: frame %d: could not write %s\n", frame, path.c_str());
    ++g_CaptureFailures;
  }
}

void OnPresent(int frame) {
  auto range = g_Options.captures.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) Capture(frame, it->second);
  if (g_Options.captureEvery > 0 && frame % g_Options.captureEvery == 0) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06d.png", frame);
    Capture(frame, (fs::path(g_Options.captureDir) / name).string());
  }
}

// The game folder holds the data tree: this program's own folder when it lives there,
// else the "game" folder beside it (build/bin next to build/game).
std::wstring FindGameFolder() {
  const fs::path own = WideToUtf8(OsGetProgramFolder());
  const fs::path sibling = own.parent_path() / "game";
  if (!fs::exists(own / "vellamor") && fs::is_directory(sibling)) return Utf8ToWide(sibling.string());
  return Utf8ToWide(own.string());
}

int Usage(const std::string& error) {
  std::fprintf(stderr,
               "vellamor-autoplay: %s\n"
               "usage: vellamor-autoplay [--data-home DIR] [--frames N] [--input FILE]\n"
               "                         [--capture FRAME:PATH.png]... [--capture-every K --capture-dir DIR]\n",
               error.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!ParseAutoplayArguments(std::vector<std::string>(argv + 1, argv + argc), g_Options, error)) return Usage(error);

  std::vector<KitScriptEvent> events;
  if (!g_Options.inputFile.empty()) {
    std::ifstream in(g_Options.inputFile, std::ios::binary);
    if (!in) return Usage("cannot read " + g_Options.inputFile);
    std::stringstream text;
    text << in.rdbuf();
    if (!ParseInputScript(text.str(), events, error)) return Usage(error);
  }

  std::error_code ec;
  if (!g_Options.dataHome.empty()) {
    fs::create_directories(g_Options.dataHome, ec);
    if (!fs::is_directory(g_Options.dataHome)) return Usage("cannot make the data home " + g_Options.dataHome);
    setenv("XDG_DATA_HOME", fs::absolute(g_Options.dataHome).c_str(), 1);
  }
  if (!g_Options.captureDir.empty()) {
    fs::create_directories(g_Options.captureDir, ec);
    if (!fs::is_directory(g_Options.captureDir)) return Usage("cannot make the capture folder " + g_Options.captureDir);
  }
  // Capture paths are taken as given relative to where the tool was started, before the game
  // moves the current directory to its own folder.
  for (auto& [frame, path] : g_Options.captures) path = fs::absolute(path).string();
  if (!g_Options.captureDir.empty()) g_Options.captureDir = fs::absolute(g_Options.captureDir).string();

  OsSetProgramFolder(FindGameFolder());
  SetKitBackend(KIT_BACKEND_HEADLESS);
  SetKitFrameLimit(g_Options.frames);
  SetKitInputScript(events);
  SetPresentHook(OnPresent);

  const int result = WinMain(nullptr);

  std::printf("frames=%d scene=%d exit=%d\n", GetKitFrameCount(), static_cast<int>(g_AppState.scene), result);
  std::fflush(stdout);
  for (const auto& [frame, path] : g_Options.captures) {
    if (frame >= GetKitFrameCount() && !fs::exists(path)) {
      std::fprintf(stderr, "vellamor-autoplay: frame %d was not reached; %s not written\n", frame, path.c_str());
    }
  }
  if (result == 0 && g_CaptureFailures > 0) return 3;
  return result;
}
