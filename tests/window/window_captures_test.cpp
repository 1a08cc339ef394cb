// The real game through vellamor-autoplay --window on an X display of the test's own: every
// capture read back from what the window presented equals the headless run's capture of the same
// frame, byte for byte, for the title, a busy local battle and a conversation, whether the window
// presents by cost (here through its own surface) or through the renderer (on the GPU).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/battle_input.h"
#include "window/xvfb_display.h"

namespace fs = std::filesystem;

namespace {

// The title's first frame after the splash: the new game's taps count from it.
constexpr int T0 = 1007;

struct CRun {
  int status = -1;
  std::string output;
};

CRun Autoplay(const std::string& env, const std::string& args) {
  CRun run;
  const std::string command = env + " " + VELLAMOR_BIN_DIR + "/vellamor-autoplay " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  run.status = pclose(pipe);
  return run;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Taps(std::initializer_list<int> frames) {
  std::string in;
  for (int f : frames) in += std::to_string(f) + " key Z down\n" + std::to_string(f + 2) + " key Z up\n";
  return in;
}

struct CScene {
  const char* name;
  std::string arguments;  // besides the data home, the input and the captures
  std::string input;
  int frames;
  std::vector<int> captures;
};

TEST(WindowCaptures, EqualTheHeadlessCapturesForTheTitleABattleAndAConversation) {
#if defined(__SANITIZE_ADDRESS__)
  // The X and OpenGL libraries SDL loads and unloads at run time keep allocations past their
  // unloading, which the leak checker reports from an unknown module; and three runs of the
  // game each way outrun the test's time there. The plain build runs it.
  GTEST_SKIP() << "the window system's libraries' own allocations read as leaks under the sanitizer";
#endif
  window_test::CXvfbDisplay display;
  std::string why;
  ASSERT_TRUE(display.Start(&why)) << why;
  const fs::path dir = fs::temp_directory_path() / ("vellamor-window-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::vector<CScene> scenes = {
      {"title", "", "", T0 + 200, {T0 + 5, T0 + 150}},
      {"battle",
       "--local-battle 'CHR_FENNORY:20,CHR_WIBBO:20,CHR_UDRIK:20 vs "
       "CHR_ZUBBI:20,CHR_JUVESSA:20,CHR_YVREK:20'",
       SteadyAttackingInput(60, 900),
       900,
       {200, 450, 700, 880}},
      // New Game on slot 1, then the prologue's lines one tap at a time.
      {"conversation", "", Taps({T0 + 10, T0 + 40, T0 + 290}), T0 + 450, {T0 + 240, T0 + 440}},
  };
  for (const CScene& scene : scenes) {
    const fs::path input = dir / (std::string(scene.name) + ".txt");
    std::ofstream(input) << scene.input;
    for (const char* mode : {"headless", "window", "renderer"}) {
      std::string args = "--data-home " + (dir / scene.name / mode).string() + " --frames " +
                         std::to_string(scene.frames) + " --input " + input.string() + " " + scene.arguments;
      for (int f : scene.captures)
        args += " --capture " + std::to_string(f) + ":" + (dir / scene.name / mode).string() + "_" +
                std::to_string(f) + ".png";
      const bool window = std::string(mode) != "headless";
      if (window) args += " --window";
      if (std::string(mode) == "renderer") args += " --present renderer";
      const CRun run = Autoplay(window ? "DISPLAY=" + display.Display() + " SDL_VIDEODRIVER=x11" : "", args);
      ASSERT_EQ(run.status, 0) << scene.name << " " << mode << ": " << run.output;
    }
    for (int f : scene.captures) {
      const std::string headless =
          Bytes(dir / (std::string(scene.name) + "/headless_" + std::to_string(f) + ".png"));
      ASSERT_GT(headless.size(), 1000u) << scene.name << " frame " << f;
      for (const char* mode : {"window", "renderer"}) {
        const std::string shown =
            Bytes(dir / (std::string(scene.name) + "/" + mode + "_" + std::to_string(f) + ".png"));
        EXPECT_TRUE(shown == headless)
            << scene.name << " frame " << f << ": " << mode << " differs from the headless capture";
      }
    }
  }
  // Kept for a look where the build keeps captures.
  const fs::path kept = fs::path(VELLAMOR_BIN_DIR) / ".." / "captures" / "window";
  fs::create_directories(kept);
  for (const CScene& scene : scenes)
    for (int f : scene.captures)
      fs::copy_file(dir / (std::string(scene.name) + "/window_" + std::to_string(f) + ".png"),
                    kept / (std::string(scene.name) + "_" + std::to_string(f) + ".png"),
                    fs::copy_options::overwrite_existing);
  fs::remove_all(dir);
}

}  // namespace
