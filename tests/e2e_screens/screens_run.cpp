/*
 * Builds timed input text, starts the autoplay program as a child process on a temporary data
 * home, and turns what it leaves behind into values a test can check. SetUp makes the folders, so
 * a slot file has to be written after it and before Run. Run passes the script in, collects the
 * child's standard output and parses its closing line. Captures are decoded afterwards, in the
 * test process itself.
 */
#include "screens_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>

#include "data/character_table.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

void CInputScript::Key(int frame, const std::string& name, bool down) {
  text += std::to_string(frame) + " key " + name + (down ? " down\n" : " up\n");
}
void CInputScript::Pad(int frame, const std::string& name, bool down) {
  text += std::to_string(frame) + " pad " + name + (down ? " down\n" : " up\n");
}
void CInputScript::Tap(int frame, const std::string& name, int hold) {
  Key(frame, name, true);
  Key(frame + hold, name, false);
}
void CInputScript::TapTyping(int frame, const std::string& name, const std::string& typed, int hold) {
  Key(frame, name, true);
  text += std::to_string(frame) + " text " + typed + "\n";
  Key(frame + hold, name, false);
}
void CInputScript::TapPad(int frame, const std::string& name, int hold) {
  Pad(frame, name, true);
  Pad(frame + hold, name, false);
}
// With the default hold of 2 and gap of 5, two names from frame 100 go down at 100 and 105, up at
// 102 and 107, and 110 is returned.
int CInputScript::Taps(int frame, const std::vector<std::string>& names, int gap) {
  for (const std::string& name : names) {
    Tap(frame, name);
    frame += gap;
  }
  return frame;
}

void ScreensE2e::SetUp() {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/vellamor-screens-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  home_ = dir_ / "home";
  fs::create_directories(SaveFolder());
  fs::create_directories(CapturesFolder());
}

void ScreensE2e::TearDown() {
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

fs::path ScreensE2e::CapturesFolder() {
  return fs::path(VELLAMOR_BIN_DIR).parent_path() / "captures";
}

std::string ScreensE2e::CapturePath(const std::string& name) const {
  return (CapturesFolder() / name).string();
}

CScreensRun ScreensE2e::Run(int frames, const CInputScript& input,
                            const std::vector<std::pair<int, std::string>>& captures) {
  const fs::path inputPath = dir_ / "input.txt";
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // child starts.
  std::ofstream(inputPath) << input.text;
  std::vector<std::string> args = {std::string(VELLAMOR_BIN_DIR) + "/vellamor-autoplay",
                                   "--data-home",
                                   home_.string(),
                                   "--frames",
                                   std::to_string(frames),
                                   "--input",
                                   inputPath.string()};
  for (const auto& [frame, path] : captures) {
    std::error_code ignored;
    // The captures folder outlives the test, so an old picture must go or it could pass for one
    // from this run.
    fs::remove(path, ignored);
    args.push_back("--capture");
    args.push_back(std::to_string(frame) + ":" + path);
  }

  CScreensRun run;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit keeps the forked copy from running the test process's
    // exit handlers and flushing its buffers.
    _exit(127);
  }
  // While the parent holds a write end, the read loop below would never see the end of the output.
  close(pipeFds[1]);
  char buffer[4096];
  // Drained before waitpid, since a child blocked on a full pipe would never exit. After a failed
  // fork this ends at once.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);

  std::smatch m;
  static const std::regex closing(R"(frames=(-?\d+) scene=(-?\d+) exit=(-?\d+)\n$)");
  // Without a closing line the fields keep -1, -1 and 99. run.exit is the printed number,
  // run.status the process's own.
  if (std::regex_search(run.output, m, closing)) {
    run.frames = std::stoi(m[1]);
    run.scene = std::stoi(m[2]);
    run.exit = std::stoi(m[3]);
  }
  return run;
}

std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
  // INT32_MIN marks a read past the end: in 4 bytes, offset 0 fits and offset 1 does not.
  if (at + 4 > b.size()) return INT32_MIN;
  // Little-endian: 51 04 00 00 gives 0x451, or 1105. The top byte is widened unsigned first, as
  // 0x80 or more would reach the sign bit of an int.
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

// Works through the test process's global g_SaveData and does not restore it; the game started by
// Run sees only the resulting file. NewGameData comes first so that the later assignments win.
std::vector<uint8_t> MakeSlotFile(int32_t stage, const std::vector<const wchar_t*>& cards, int32_t stars,
                                  int32_t playthrough) {
  BuildCharacterTable();
  NewGameData(stage);
  std::memset(g_SaveData.placeFlags, 0, sizeof g_SaveData.placeFlags);
  for (const wchar_t* id : cards) AddCard(id, false, 5, 40);
  g_SaveData.stars = stars;
  g_SaveData.playthrough = playthrough;
  g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE] = 1;
  auto image = std::make_unique<CSaveSlotImage>();
  MakeSlotImage(*image);
  std::vector<uint8_t> bytes(SAVE_SLOT_FILE_SIZE);
  SerializeSlotImage(*image, bytes.data());
  ClearCharacterTable();
  return bytes;
}

int CCapture::CountBrighter(int x1, int y1, int x2, int y2, int level) const {
  int n = 0;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      const uint32_t p = At(x, y);
      // The brightest channel decides, strictly: 0x102030 counts at level 47 but not at 48. At has
      // no bounds check, so the rectangle must lie inside the capture.
      if (static_cast<int>(std::max({p >> 16 & 255, p >> 8 & 255, p & 255})) > level) ++n;
    }
  }
  return n;
}

int CCapture::Brightest(int x1, int y1, int x2, int y2) const {
  int best = 0;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      const uint32_t p = At(x, y);
      best = std::max(best, static_cast<int>(std::max({p >> 16 & 255, p >> 8 & 255, p & 255})));
    }
  }
  return best;
}

CCapture ReadCapture(const std::string& path) {
  CCapture capture;
  const fs::path file(path);
  if (!fs::exists(file)) return capture;
  const std::wstring previous = OsGetProgramFolder();
  // The image is requested by a relative name, so the program folder points at its parent during
  // the load and is put back even if InitKit fails.
  OsSetProgramFolder(Utf8ToWide(file.parent_path().string()));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  if (InitKit() == 0) {
    const int image = LoadImageFile(Utf8ToWide(".\\" + file.filename().string()).c_str(), 0);
    if (image >= 0 && !ReadImagePixels(image, capture.pixels, &capture.width, &capture.height))
      capture.pixels.clear();
    ShutdownKit();
  }
  OsSetProgramFolder(previous);
  // Also resets a size left over from a failed read: 640 by 480 with no pixels becomes an empty
  // capture.
  if (capture.pixels.size() != static_cast<size_t>(capture.width) * capture.height) capture = CCapture{};
  return capture;
}
