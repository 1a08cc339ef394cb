/*
 * Runs the autoplay program as a child process and judges it by its exit status, its output and
 * the files it leaves. Each test gets its own temporary folder with the data home inside it, so
 * saves and instance locks are not shared between tests. Where the exit status says too little,
 * the closing line of the output is parsed for the frame count, scene and exit code. The instance
 * test also starts the game itself, which has to hold the lock before a second program is tried.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "game_process.h"

namespace fs = std::filesystem;

namespace {

class Autoplay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    // The fatal assertion also keeps the test body from running. With an empty folder name the
    // next line would make the data home "/home".
    ASSERT_FALSE(dir_.empty());
    // Only the name is set here; creating the folder is left to the program under test.
    home_ = dir_ + "/home";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string SaveFolder() const { return home_ + "/Quillmoor/Vellamor!"; }
  std::string WriteInput(const std::string& text) const {
    const std::string path = dir_ + "/input.txt";
    // The unnamed stream is closed at the end of this statement, so the text is written out before
    // a child process opens the file.
    std::ofstream(path) << text;
    return path;
  }

  std::string dir_;
  std::string home_;
};

// The closing line's three numbers.
struct CClosing {
  // The defaults match no expected result: 99 is neither the 0 of a normal end nor the -1 of a
  // refused instance.
  int frames = -1, scene = -1, exit = 99;
};
// Returns false and leaves `closing` as it was when the line is not found. "frames=10 scene=1
// exit=0" gives {10, 1, 0}.
bool ParseClosing(const std::string& output, CClosing& closing) {
  std::smatch m;
  // The newline and $ tie the match to the end of the output, so anything printed after the
  // closing line makes the parse fail.
  static const std::regex line(R"(frames=(-?\d+) scene=(-?\d+) exit=(-?\d+)\n$)");
  if (!std::regex_search(output, m, line)) return false;
  closing = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
  return true;
}

TEST_F(Autoplay, FirstStartMakesTheSaveFolder) {
  const CRunResult run = RunProgram(AutoplayPath(), {"--data-home", home_, "--frames", "10"});
  EXPECT_EQ(run.status, 0) << run.output;
  CClosing closing;
  ASSERT_TRUE(ParseClosing(run.output, closing)) << run.output;
  EXPECT_EQ(closing.frames, 10);
  EXPECT_EQ(closing.exit, 0);
  EXPECT_EQ(closing.scene, 1) << "still on the splash screen after 10 frames";
  EXPECT_TRUE(fs::is_directory(SaveFolder()));
  EXPECT_TRUE(fs::is_directory(SaveFolder() + "/screen"));
}

TEST_F(Autoplay, CapturesAre640x480Png) {
  const std::string shot = dir_ + "/f.png";
  const std::string every = dir_ + "/every";
  const CRunResult run =
      RunProgram(AutoplayPath(), {"--data-home", home_, "--frames", "120", "--capture", "60:" + shot,
                                  "--capture-every", "50", "--capture-dir", every});
  ASSERT_EQ(run.status, 0) << run.output;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPngSize(shot, &width, &height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  // A step of 50 within 120 frames falls on 50 and 100; the file names pad the frame number to six
  // digits.
  for (const char* name : {"frame000050.png", "frame000100.png"}) {
    EXPECT_TRUE(ReadPngSize(every + "/" + name, &width, &height)) << name;
  }
}

TEST_F(Autoplay, SameInputGivesTheSameFrames) {
  std::string bytes[2];
  for (int run = 0; run < 2; ++run) {
    const std::string shot = dir_ + "/run" + std::to_string(run) + ".png";
    // Separate homes keep what the first run saved from influencing the second.
    const std::string home = home_ + std::to_string(run);
    ASSERT_EQ(RunProgram(AutoplayPath(), {"--data-home", home, "--frames", "100", "--capture", "95:" + shot})
                  .status,
              0);
    std::ifstream in(shot, std::ios::binary);
    bytes[run].assign(std::istreambuf_iterator<char>(in), {});
  }
  // Two missing captures would both read as empty and compare equal, so this check has to
  // accompany the comparison.
  EXPECT_FALSE(bytes[0].empty());
  EXPECT_EQ(bytes[0], bytes[1]);
}

TEST_F(Autoplay, ClosingTheWindowEndsNormally) {
  // Each event starts with its frame number. The script also needs the parser to accept a comment,
  // an empty line, and spaces inside a key name or typed text.
  const std::string input = WriteInput(
      "# keys, a pad button and typed text, then the player closes the window\n"
      "5 key Left Shift down\n6 key Left Shift up\n7 pad a down\n8 pad a up\n"
      "9 text Hello, world\n\n30 close\n");
  const CRunResult run =
      RunProgram(AutoplayPath(), {"--data-home", home_, "--frames", "500", "--input", input});
  EXPECT_EQ(run.status, 0) << run.output;
  CClosing closing;
  ASSERT_TRUE(ParseClosing(run.output, closing)) << run.output;
  EXPECT_EQ(closing.exit, 0);
  EXPECT_LT(closing.frames, 500) << "the run ends at the close, not at the frame limit";
}

TEST_F(Autoplay, SecondInstanceOnTheSameSaveFolderIsRefused) {
  // The first instance: the game itself on the headless backend, running until stopped.
  const pid_t first = StartProgram(GamePath(), {}, {"XDG_DATA_HOME=" + home_, "VELLAMOR_HEADLESS=1"});
  ASSERT_GT(first, 0);
  // A failed ASSERT returns from the test early, and the destructor still stops the child on that
  // path.
  struct StopOnExit {
    pid_t child;
    ~StopOnExit() { StopProgram(child); }  // never leave the unbounded run behind
  } stopFirst{first};
  fs::create_directories(home_);
  bool held = false;
  // Polls for up to about 5 seconds (500 waits of 10 ms) and gives up early if the child dies.
  // Without the wait the second instance could take the lock first.
  for (int i = 0; i < 500 && !held && IsRunning(first); ++i) {
    held = IsInstanceLockHeldBy(first, SaveFolder());
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(held) << "the first instance did not take the lock";

  const CRunResult second = RunProgram(AutoplayPath(), {"--data-home", home_, "--frames", "1000"});
  // A process exit status keeps only the low 8 bits, so -1 arrives as 255, while the closing line
  // still prints -1.
  EXPECT_EQ(second.status, 255) << second.output;  // -1
  CClosing closing;
  ASSERT_TRUE(ParseClosing(second.output, closing)) << second.output;
  EXPECT_EQ(closing.exit, -1);
  EXPECT_EQ(closing.frames, 0) << "the second instance never runs a frame";

  // The game itself refuses the same way, before it would open a window.
  const CRunResult game = RunProgram(GamePath(), {}, {"XDG_DATA_HOME=" + home_, "VELLAMOR_HEADLESS=1"});
  EXPECT_EQ(game.status, 255) << game.output;

  EXPECT_TRUE(IsRunning(first)) << "the first instance keeps running";
  EXPECT_TRUE(IsInstanceLockHeldBy(first, SaveFolder())) << "and keeps its lock";
  StopProgram(first);
  // The process is already stopped, and its pid may be given to another one, so the destructor
  // must not be left holding it.
  stopFirst.child = 0;

  // Once the first is gone the folder is free again.
  EXPECT_EQ(RunProgram(AutoplayPath(), {"--data-home", home_, "--frames", "2"}).status, 0);
}

TEST_F(Autoplay, BadArgumentsAreRefused) {
  const std::string badInput = WriteInput("10 key NoSuchKey down\n");
  // Covers missing values, malformed or negative numbers, an option without its partner
  // (--capture-every without --capture-dir), an unreadable or invalid input script, and unknown
  // options.
  const std::vector<std::vector<std::string>> cases = {
      {"--frames"},
      {"--frames", "ten"},
      {"--frames", "-3"},
      {"--capture", "60"},
      {"--capture", "x:f.png"},
      {"--capture", "60:"},
      {"--capture-every", "10"},
      {"--capture-every", "0", "--capture-dir", "d"},
      {"--input", "/no/such/file"},
      {"--input", badInput},
      {"--whatever"},
      {"--scene", "3"},
      {"--scene"},
      {"--scene", "6", "--story-battle", "01.txt"},
  };
  for (const auto& args : cases) {
    const CRunResult run = RunProgram(AutoplayPath(), args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    // Status 2 marks refused arguments, apart from the 255 of a refused second instance.
    EXPECT_EQ(run.status, 2) << joined;
    EXPECT_TRUE(run.output.empty()) << "nothing ran: " << joined;
  }
  EXPECT_FALSE(fs::exists(home_));
}

}  // namespace
