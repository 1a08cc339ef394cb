// The story's e2e runs: the real game through vellamor-autoplay in a folder of its own (the
// baked tree, with a test's scripts added and a data home of its own), its captures and its
// slot file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/character_table.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"

namespace story_e2e {

namespace fs = std::filesystem;

inline constexpr int T0 = 1007;  // the title's first frame after the splash

struct CCapture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
  int CountBrighter(int x1, int y1, int x2, int y2, int level) const {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const uint32_t p = At(x, y);
        if (static_cast<int>(std::max({p >> 16 & 255, p >> 8 & 255, p & 255})) > level) ++n;
      }
    return n;
  }
  // Of a rectangle, the pixels brighter than a level that differ from a picture of the same
  // size behind them (a map): what was drawn over it. Without a level, every differing pixel.
  int CountDrawnOver(const CCapture& behind, int x1, int y1, int x2, int y2, int level = -1) const {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const uint32_t p = At(x, y);
        n += p != behind.At(x, y) &&
             static_cast<int>(std::max({p >> 16 & 255, p >> 8 & 255, p & 255})) > level;
      }
    return n;
  }
};

inline CCapture ReadCapture(const fs::path& file) {
  CCapture capture;
  OsSetProgramFolder(Utf8ToWide(file.parent_path().string()));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  if (InitKit() == 0) {
    const int image = LoadImageFile(Utf8ToWide(".\\" + file.filename().string()).c_str(), 0);
    if (image < 0 || !ReadImagePixels(image, capture.pixels, &capture.width, &capture.height))
      capture = CCapture{};
    ShutdownKit();
  }
  OsSetProgramFolder(L"");
  return capture;
}

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each turn's command in a battle, a cycle of 30 frames from a frame on: Cancel back to the top
// menu, Fight, Down twice past Defend and Evade to the card's first skill, Decide. Out of step
// it only ever picks that skill, or nothing and starts again.
inline std::string AttackEveryTurn(int from, int until) {
  std::ostringstream in;
  static const std::pair<int, const char*> kSteps[] = {
      {0, "X"}, {6, "Z"}, {12, "Down"}, {18, "Down"}, {24, "Z"}};
  for (int f = from; f < until; f += 30)
    for (const auto& [at, key] : kSteps)
      in << f + at << " key " << key << " down\n" << f + at + 2 << " key " << key << " up\n";
  return in.str();
}

// Z tapped every 30 frames from the title on: New Game (or Load Game), the slot, and every line.
inline std::string Taps(int from, int until, const char* key = "Z", int every = 30) {
  std::ostringstream in;
  for (int f = from; f < until; f += every)
    in << f << " key " << key << " down\n" << f + 2 << " key " << key << " up\n";
  return in.str();
}

// Key presses at frames, each held for two frames.
class Keys {
 public:
  Keys& At(int frame, const char* key) {
    text_ += std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 2) + " key " + key +
             " up\n";
    return *this;
  }
  // The same key every ten frames from a frame on, count times; the frame after the last.
  int Repeat(int frame, const char* key, int count) {
    for (int i = 0; i < count; ++i) At(frame + 10 * i, key);
    return frame + 10 * count;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class StoryE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "story-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The program beside a game folder of its own: the baked tree, and a script folder that
    // adds this test's scripts to the baked ones.
    fs::create_directories(dir_ / "bin");
    fs::copy_file(fs::path(VELLAMOR_BIN_DIR) / "vellamor-autoplay", dir_ / "bin" / "vellamor-autoplay");
    const fs::path game = dir_ / "game", baked = VELLAMOR_GAME_DIR;
    fs::create_directories(game / "script" / fs::u8path("バトル"));
    for (const auto& e : fs::directory_iterator(baked))
      if (e.path().filename() != "script") fs::create_directory_symlink(e.path(), game / e.path().filename());
    for (const auto& e : fs::directory_iterator(baked / "script" / fs::u8path("バトル")))
      fs::create_symlink(e.path(), game / "script" / fs::u8path("バトル") / e.path().filename());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Adds the scripts of a data folder (UTF-8, LF) as the bake would: UTF-16LE, a byte-order
  // mark, CR LF.
  void AddScripts(const std::string& variant) const {
    const fs::path from = fs::path(VELLAMOR_TEST_DATA_DIR) / variant / "script";
    for (const auto& e : fs::recursive_directory_iterator(from))
      if (e.is_regular_file()) WriteScript(fs::relative(e.path(), from), ReadBytes(e.path()));
  }

  // Writes one script of UTF-8 text with LF line ends under the game folder's script folder,
  // as the bake would. A script of the same name there may be a link into the baked tree: the
  // link goes, so the baked file stays as it is.
  void WriteScript(const fs::path& rel, const std::string& utf8) const {
    const fs::path to = dir_ / "game" / "script" / rel;
    fs::create_directories(to.parent_path());
    fs::remove(to);
    std::string text;
    for (char c : utf8) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string bytes = "\xFF\xFE";
    for (uint16_t u : WideToUtf16(Utf8ToWide(text)))
      bytes += static_cast<char>(u & 0xFF), bytes += static_cast<char>(u >> 8);
    std::ofstream(to, std::ios::binary) << bytes;
  }

  // Puts the story's own conversations beside the battle scripts: every other folder of the
  // baked script folder.
  void AddStoryScripts() const {
    const fs::path baked = fs::path(VELLAMOR_GAME_DIR) / "script";
    for (const auto& e : fs::directory_iterator(baked))
      if (e.path().filename() != fs::u8path("バトル"))
        fs::create_directory_symlink(e.path(), dir_ / "game" / "script" / e.path().filename());
  }

  // Runs the game for a number of frames; the scene it ended in (-1 when the closing line is
  // missing).
  // From a frame on (captureFrom > 0), only the frames after it are captured.
  int Run(const std::string& name, int frames, const std::string& input, const fs::path& captures = {},
          int captureFrom = 0) {
    std::string args;
    if (!captures.empty() && captureFrom > 0) {
      for (int f = captureFrom; f < frames; f += 10)
        args += " --capture " + Quote(std::to_string(f) + ":" + Frame(captures, f).string());
    } else if (!captures.empty()) {
      args += " --capture-every 10 --capture-dir " + Quote(captures.string());
    }
    return RunGame(name, frames, input, args);
  }

  // The game run with arguments of its own and captures of the listed frames; the scene it
  // ended in (-1 when the closing line is missing).
  int RunWith(const std::string& name, int frames, const std::string& input, const std::string& args,
              const fs::path& captures, const std::vector<int>& shots) {
    std::string all = args;
    for (int f : shots) all += " --capture " + Quote(std::to_string(f) + ":" + Frame(captures, f).string());
    return RunGame(name, frames, input, all);
  }

  int RunGame(const std::string& name, int frames, const std::string& input, const std::string& args) {
    const fs::path inputFile = dir_ / (name + ".txt");
    std::ofstream(inputFile) << input;
    const std::string command = Quote((dir_ / "bin" / "vellamor-autoplay").string()) + " --data-home " +
                                Quote((dir_ / "home").string()) + " --frames " + std::to_string(frames) +
                                " --input " + Quote(inputFile.string()) + args;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    output_.clear();
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output_.append(buffer, n);
    std::smatch m;
    if (!std::regex_search(output_, m, std::regex("frames=\\d+ scene=(\\d+)"))) return -1;
    return std::stoi(m[1]);
  }

  static fs::path CaptureFolder(const std::string& name) {
    const fs::path folder = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "story" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
  }
  static fs::path Frame(const fs::path& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06d.png", frame);
    return folder / name;
  }
  // g_SaveData as slot 1: the stage, the stars, the cards (level 10) with the party they name,
  // and the one-time shop messages already shown.
  void PrepareSlot(int32_t stage, int32_t stars,
                   std::initializer_list<std::pair<const wchar_t*, bool>> cards) const {
    BuildCharacterTable();
    NewGameData(stage);
    std::memset(g_SaveData.placeFlags, 0, sizeof g_SaveData.placeFlags);
    g_SaveData.stars = stars;
    g_SaveData.systemFlags[SYSFLAG_MULTIPLAYER_UNLOCKED] = 1;
    g_SaveData.systemFlags[SYSFLAG_PARTY_TIP_SHOWN] = 1;
    int slot = 0;
    for (const auto& [id, inParty] : cards) {
      ASSERT_TRUE(AddCard(id, false, 10, 0));
      for (int32_t& key : g_SaveData.partyKeys) key = key == g_SaveData.cards.back().key ? 0 : key;
      if (inParty) g_SaveData.partyKeys[slot++] = g_SaveData.cards.back().key;
    }
    WriteSlot();
  }
  fs::path SlotPath() const { return dir_ / "home" / "Quillmoor" / "Vellamor!" / "slot00.sav"; }
  // Writes g_SaveData as slot 1 of the data home, for the title's Load Game.
  void WriteSlot() const {
    auto image = std::make_unique<CSaveSlotImage>();
    MakeSlotImage(*image);
    std::string bytes(SAVE_SLOT_FILE_SIZE, '\0');
    SerializeSlotImage(*image, reinterpret_cast<uint8_t*>(bytes.data()));
    fs::create_directories(SlotPath().parent_path());
    std::ofstream(SlotPath(), std::ios::binary) << bytes;
  }
  // The identifier of a slot file's card.
  static std::wstring FileCardId(const std::string& slot, int i) {
    std::wstring id;
    const size_t at = SlotOffset::cards + SAVE_CARD_RECORD_SIZE * static_cast<size_t>(i);
    for (size_t k = 0; k < 126 && slot.size() > at + k + 1; k += 2) {
      const wchar_t c = static_cast<wchar_t>(static_cast<uint8_t>(slot[at + k]) |
                                             static_cast<uint8_t>(slot[at + k + 1]) << 8);
      if (!c) break;
      id += c;
    }
    return id;
  }
  static int32_t Field(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    if (bytes.size() >= offset + 4) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  }

  fs::path dir_;
  std::string output_;
};

}  // namespace story_e2e
