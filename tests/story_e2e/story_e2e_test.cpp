// The story in the real game through vellamor-autoplay, on the baked tree with a few stage-one
// scripts of this folder's data added (the story's own content comes later): a new game's
// opening conversations into the first battle, a lost first battle, a won first battle that
// goes on with the story to the first map, and the first world map
// with its menu, its places and a place's battle. Captures are kept in build/captures/story/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include "data/character_table.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

namespace {

constexpr int T0 = 1007;  // the title's first frame after the splash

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
};

CCapture ReadCapture(const fs::path& file) {
  CCapture capture;
  OsSetProgramFolder(Utf8ToWide(file.parent_path().string()));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  if (InitKit() == 0) {
    const int image = LoadImageFile(Utf8ToWide(".\\" + file.filename().string()).c_str(), 0);
    if (image < 0 || !ReadImagePixels(image, capture.pixels, &capture.width, &capture.height)) capture = CCapture{};
    ShutdownKit();
  }
  OsSetProgramFolder(L"");
  return capture;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each turn's command in a battle, a cycle of 30 frames from a frame on: Cancel back to the top
// menu, Fight, Down twice past Defend and Evade to the card's first skill, Decide. Out of step
// it only ever picks that skill, or nothing and starts again.
std::string AttackEveryTurn(int from, int until) {
  std::ostringstream in;
  static const std::pair<int, const char*> kSteps[] = {{0, "X"}, {6, "Z"}, {12, "Down"}, {18, "Down"}, {24, "Z"}};
  for (int f = from; f < until; f += 30)
    for (const auto& [at, key] : kSteps) in << f + at << " key " << key << " down\n" << f + at + 2 << " key " << key << " up\n";
  return in.str();
}

// Z tapped every 30 frames from the title on: New Game (or Load Game), the slot, and every line.
std::string Taps(int from, int until, const char* key = "Z", int every = 30) {
  std::ostringstream in;
  for (int f = from; f < until; f += every) in << f << " key " << key << " down\n" << f + 2 << " key " << key << " up\n";
  return in.str();
}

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
    for (const auto& e : fs::recursive_directory_iterator(from)) {
      if (!e.is_regular_file()) continue;
      const fs::path to = dir_ / "game" / "script" / fs::relative(e.path(), from);
      fs::create_directories(to.parent_path());
      std::string text;
      for (char c : ReadBytes(e.path())) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
      std::string bytes = "\xFF\xFE";
      for (uint16_t u : WideToUtf16(Utf8ToWide(text))) bytes += static_cast<char>(u & 0xFF), bytes += static_cast<char>(u >> 8);
      std::ofstream(to, std::ios::binary) << bytes;
    }
  }

  // Runs the game for a number of frames; the scene it ended in (-1 when the closing line is
  // missing).
  // From a frame on (captureFrom > 0), only the frames after it are captured.
  int Run(const std::string& name, int frames, const std::string& input, const fs::path& captures = {},
          int captureFrom = 0) {
    const fs::path inputFile = dir_ / (name + ".txt");
    std::ofstream(inputFile) << input;
    std::string command = Quote((dir_ / "bin" / "vellamor-autoplay").string()) + " --data-home " +
                          Quote((dir_ / "home").string()) + " --frames " + std::to_string(frames) + " --input " +
                          Quote(inputFile.string());
    if (!captures.empty() && captureFrom > 0) {
      for (int f = captureFrom; f < frames; f += 10) command += " --capture " + Quote(std::to_string(f) + ":" + Frame(captures, f).string());
    } else if (!captures.empty()) {
      command += " --capture-every 10 --capture-dir " + Quote(captures.string());
    }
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
  fs::path SlotPath() const { return dir_ / "home" / "Quillmoor" / "Vellamor!" / "slot00.sav"; }
  static int32_t Field(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    if (bytes.size() >= offset + 4) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  }

  fs::path dir_;
  std::string output_;
};

TEST_F(StoryE2e, ANewGameTypesItsOpeningConversationsAndStartsTheFirstBattleAfterItsFlashes) {
  AddScripts("win");
  const fs::path shots = CaptureFolder("opening");
  const int end = 1760;
  ASSERT_EQ(Run("opening", end, Taps(T0 + 10, 1700), shots), 4) << output_ << "the first battle is running";

  // The story saved the new game as its first stage started.
  const std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 1);

  // Walk the captures: the lower box fills as a line types, the card notice shows, then the
  // screen flashes white, the closing box grows, and the battle's field appears.
  int typing = 0, notice = 0, white = 0, box = 0, battle = 0;
  int lastText = -1;
  for (int f = 1040; f < end; f += 10) {
    const CCapture c = ReadCapture(Frame(shots, f));
    ASSERT_EQ(c.width, 640) << f;
    const int text = c.CountBrighter(16, 320, 460, 440, 200);  // the lower box's lines
    if (lastText > 0 && text > lastText && c.CountBrighter(0, 300, 8, 460, 100) > 0) ++typing;
    lastText = text;
    if (c.CountBrighter(64, 220, 576, 262, 200) > 300 && c.CountBrighter(64, 180, 576, 214, 100) < 50) notice = f;
    if (c.CountBrighter(0, 0, 640, 480, 250) == 640 * 480 && !battle) white = f;
    if (c.At(320, 240) == 0x101010 && c.At(5, 5) != 0x101010 && white && !battle) box = f;
    if (box && c.CountBrighter(0, 0, 640, 480, 60) > 100000) battle = battle ? battle : f;
  }
  EXPECT_GE(typing, 3) << "lines typed character by character";
  EXPECT_GT(notice, 0) << "the card notice";
  EXPECT_GT(white, notice) << "the encounter's flashes after the conversations";
  EXPECT_GT(box, white) << "the closing box after the flashes";
  EXPECT_GT(battle, box) << "then the battle";
}

TEST_F(StoryE2e, ALostFirstBattleReturnsToTheTitleWithTheSlotAsItsLastAutosave) {
  // The voice of the opening hands over no card: the party is empty and the battle is lost as
  // soon as it starts. The input pauses while the battle begins, dismisses its defeat with one
  // press and stops, so the title is left alone.
  AddScripts("win");
  AddScripts("lose");
  const std::string input = Taps(T0 + 10, 1460) + Taps(1600, 1601);
  ASSERT_EQ(Run("during", 1100, input), 3) << output_;
  const std::string autosaved = ReadBytes(SlotPath());
  ASSERT_EQ(autosaved.size(), SAVE_SLOT_FILE_SIZE);
  fs::remove_all(dir_ / "home");
  const fs::path shots = CaptureFolder("lost");
  ASSERT_EQ(Run("lost", 1900, input, shots), 2) << output_ << "back at the title";
  EXPECT_EQ(ReadBytes(SlotPath()), autosaved) << "nothing was saved after the stage's start";
}

TEST_F(StoryE2e, AWonFirstBattleGoesOnWithTheStoryToTheFirstMapAndSavesTheWin) {
  // The opening hands ZUBBI over at level 1; it attacks every turn against the lone level-1
  // CHR_BODRIGO and wins. Decide then carries the result and the three conversations after the
  // battle and stops before the map's menu, which is left alone.
  AddScripts("win");
  const int battle = 1700, won = 4170, last = 4360, end = 4560;
  const std::string input = Taps(T0 + 10, battle) + AttackEveryTurn(battle, won) + Taps(won, last);
  const fs::path shots = CaptureFolder("won");
  ASSERT_EQ(Run("won", end, input, shots, 4100), 3) << output_ << "the story goes on after the battle";

  const CCapture fighting = ReadCapture(Frame(shots, 4100));
  const CCapture result = ReadCapture(Frame(shots, 4180));
  const CCapture afterBattle = ReadCapture(Frame(shots, 4220));
  const CCapture classroom = ReadCapture(Frame(shots, 4330));
  const CCapture map = ReadCapture(Frame(shots, end - 10));
  for (const CCapture* c : {&fighting, &result, &afterBattle, &classroom, &map}) ASSERT_EQ(c->width, 640);
  // The result: the field with the winner alone on it and the reward line typing below.
  EXPECT_GT(result.CountBrighter(0, 0, 640, 350, 60), 100000) << "the battle's field";
  // Before it: the opponent knocked out, its HP bar empty beside ZUBBI's green one.
  const auto green = [](const CCapture& c, int x1, int x2) {
    int n = 0;
    for (int y = 405; y < 420; ++y)
      for (int x = x1; x < x2; ++x) n += (c.At(x, y) >> 8 & 255) > 150 && (c.At(x, y) >> 16) < 120;
    return n;
  };
  EXPECT_GT(green(fighting, 60, 260), 300) << "ZUBBI's HP";
  EXPECT_EQ(green(fighting, 380, 580), 0) << "the opponent's HP";
  EXPECT_GT(fighting.CountBrighter(400, 375, 600, 400, 200), 100) << "the opponent's panel";
  EXPECT_LT(result.CountBrighter(456, 160, 604, 310, 200), 200) << "the opponent is gone";
  EXPECT_GT(result.CountBrighter(50, 370, 590, 460, 200), 200) << "the reward line";
  // The conversation after the battle in the lower box, then the classroom's with its portrait.
  EXPECT_GT(afterBattle.CountBrighter(16, 320, 460, 440, 200), 300) << "the line after the battle";
  EXPECT_LT(afterBattle.CountBrighter(0, 0, 640, 290, 100), 50) << "no field behind it";
  EXPECT_GT(classroom.CountBrighter(176, 40, 620, 160, 200), 300) << "the classroom's line";
  EXPECT_GT(classroom.CountBrighter(30, 36, 160, 164, 100), 3000) << "the guide's portrait";
  // The first map, waiting at its menu.
  EXPECT_GT(map.CountBrighter(16, 8, 150, 40, 200), 100) << "the title \"World Map\"";
  EXPECT_GT(map.CountBrighter(80, 60, 230, 180, 200), 300) << "the menu entries";

  // The map saved the win: the next stage, the stars of the win and ZUBBI's experience.
  const std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 2);
  EXPECT_EQ(Field(slot, SlotOffset::cardCount), 1);
  EXPECT_GT(Field(slot, SlotOffset::stars), 0) << "a new game starts without stars";
  const size_t card = SlotOffset::cards;
  EXPECT_EQ(slot.substr(card + CardOffset::id, 18), std::string("C\0H\0R\0_\0Z\0U\0B\0B\0I\0", 18));
  EXPECT_EQ(Field(slot, card + CardOffset::level), 1);
  EXPECT_GT(Field(slot, card + CardOffset::exp), 0) << "the win's experience";
}

TEST_F(StoryE2e, TheFirstMapShowsItsMenuAndPlacesAndAPlaceStartsItsBattle) {
  AddScripts("map");
  // Slot 1 at stage 2 with one card: the title's Load Game resumes the first map.
  BuildCharacterTable();
  NewGameData(2);
  std::memset(g_SaveData.placeFlags, 0, sizeof g_SaveData.placeFlags);
  ASSERT_TRUE(AddCard(L"CHR_ZUBBI", false, 5, 0));
  auto image = std::make_unique<CSaveSlotImage>();
  MakeSlotImage(*image);
  std::string bytes(SAVE_SLOT_FILE_SIZE, '\0');
  SerializeSlotImage(*image, reinterpret_cast<uint8_t*>(bytes.data()));
  fs::create_directories(SlotPath().parent_path());
  std::ofstream(SlotPath(), std::ios::binary) << bytes;

  // Load Game, slot 1; the map grows in; Move; Down to First Floor; Decide.
  const int load = 1020, menu = 1110, places = 1130, floor = 1140, chosen = 1150;
  std::string input = Taps(load, load + 11, "Z", 10) + Taps(menu, menu + 1) + Taps(places, places + 1, "Down") +
                      Taps(floor, floor + 1) + Taps(chosen + 20, chosen + 200, "Z");
  const fs::path shots = CaptureFolder("map");
  ASSERT_EQ(Run("map", chosen + 260, input, shots), 4) << output_ << "the place's battle is running";

  const CCapture menuShot = ReadCapture(Frame(shots, menu - 10));
  const CCapture placeShot = ReadCapture(Frame(shots, places));
  ASSERT_EQ(menuShot.width, 640);
  ASSERT_EQ(placeShot.width, 640);
  EXPECT_GT(menuShot.CountBrighter(16, 8, 150, 40, 200), 100) << "the title \"World Map\"";
  EXPECT_GT(menuShot.CountBrighter(80, 60, 230, 180, 200), 300) << "the menu entries";
  // The school's map fills the screen behind the menu, grown to its full size; the place list
  // is drawn over it only once Move is chosen.
  const CCapture map = ReadCapture(fs::path(VELLAMOR_GAME_DIR) / "texture/背景/マップ用/マップ１話.bmp");
  ASSERT_EQ(map.width, 640);
  auto differing = [&](const CCapture& shot, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += shot.At(x, y) != map.At(x, y);
    return n;
  };
  EXPECT_EQ(differing(menuShot, 0, 200, 640, 480), 0) << "the map below the menu";
  EXPECT_EQ(differing(menuShot, 272, 60, 490, 200), 0) << "no place list yet";
  EXPECT_GT(differing(placeShot, 272, 60, 490, 200), 5000) << "the place list's frame";
  EXPECT_GT(placeShot.CountBrighter(272, 60, 490, 200, 200), 500) << "the five places";

  // The map saved stage 2 as it became interactive; the visit flag it set since is not saved.
  const std::string slot = ReadBytes(SlotPath());
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 2);
  EXPECT_EQ(static_cast<uint8_t>(slot[SlotOffset::placeFlags + 1]), 0);
}

}  // namespace
