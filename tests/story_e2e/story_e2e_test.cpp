// The story in the real game through vellamor-autoplay, on the baked tree with a few stage-one
// scripts of this folder's data added (the story's own content comes later): a new game's
// opening conversations into the first battle, a lost first battle, a won first battle that
// goes on with the story to the first map, and the first world map
// with its menu, its places and a place's battle; from prepared slots, the hub's card shop and
// the ending credits; the script-test scene. Captures are kept in build/captures/story/.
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
  // With a list of frames, only those are captured; extra arguments go to the tool as they are.
  int Run(const std::string& name, int frames, const std::string& input, const fs::path& captures = {},
          int captureFrom = 0, const std::vector<int>& only = {}, const std::string& extra = "") {
    const fs::path inputFile = dir_ / (name + ".txt");
    std::ofstream(inputFile) << input;
    std::string command = Quote((dir_ / "bin" / "vellamor-autoplay").string()) + " --data-home " +
                          Quote((dir_ / "home").string()) + " --frames " + std::to_string(frames) + " --input " +
                          Quote(inputFile.string()) + extra;
    if (!captures.empty() && !only.empty()) {
      for (int f : only) command += " --capture " + Quote(std::to_string(f) + ":" + Frame(captures, f).string());
    } else if (!captures.empty() && captureFrom > 0) {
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

  // Slot 1 as the title's Load Game finds it: the given stage, stars and cards, the party the
  // cards' party flags name, and the one-time shop messages already shown.
  void WriteSlot(int32_t stage, int32_t stars, std::initializer_list<std::pair<const wchar_t*, bool>> cards) const {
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
    auto image = std::make_unique<CSaveSlotImage>();
    MakeSlotImage(*image);
    std::string bytes(SAVE_SLOT_FILE_SIZE, '\0');
    SerializeSlotImage(*image, reinterpret_cast<uint8_t*>(bytes.data()));
    fs::create_directories(SlotPath().parent_path());
    std::ofstream(SlotPath(), std::ios::binary) << bytes;
  }

  // A baked folder of the tree linked into this test's game folder.
  void LinkBaked(const std::string& rel) const {
    const fs::path to = dir_ / "game" / fs::u8path(rel);
    fs::create_directories(to.parent_path());
    fs::create_directory_symlink(fs::path(VELLAMOR_GAME_DIR) / fs::u8path(rel), to);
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
  // The map pictures come with the story's content: until then nothing is drawn behind.
  EXPECT_EQ(menuShot.At(400, 400), 0x0A0A0Au) << "the scene's background";
  EXPECT_EQ(menuShot.CountBrighter(272, 60, 490, 200, 200), 0) << "no place list yet";
  EXPECT_GT(placeShot.CountBrighter(272, 60, 490, 200, 200), 500) << "the five places";

  // The map saved stage 2 as it became interactive; the visit flag it set since is not saved.
  const std::string slot = ReadBytes(SlotPath());
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 2);
  EXPECT_EQ(static_cast<uint8_t>(slot[SlotOffset::placeFlags + 1]), 0);
}

}  // namespace

namespace {

// A silent WAV of the given length (8 kHz, 8 bits, mono), standing in for a tune.
std::string SilentWave(int seconds) {
  const uint32_t samples = 8000u * static_cast<uint32_t>(seconds);
  std::string out = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 255); };
  auto u16 = [&](uint16_t v) { out += static_cast<char>(v & 255), out += static_cast<char>(v >> 8); };
  u32(36 + samples);
  out += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(8000), u32(8000), u16(1), u16(8);
  out += "data";
  u32(samples);
  out.append(samples, static_cast<char>(128));
  return out;
}

TEST_F(StoryE2e, TheHubsShopBuysACardSellsOneAndTheMapSavesBoth) {
  // Stage 17's hub with ZUBBI in the party, a sellable Fennory and 1000 stars. Load Game; Move;
  // Dorvazz (place 0: its talk is not in this tree and ends at once); Buy card; the card slides
  // in; Decide; Sell card; Down to Fennory; Decide; Yes; Cancel; Cancel to Leave; Decide. The
  // map grows in again and autosaves.
  WriteSlot(17, 1000, {{L"CHR_ZUBBI", true}, {L"CHR_FENNORY", false}});
  const int load = 1020, move = 1110, place = 1130, buy = 1160, shown = 1240, sell = 1260, list = 1270, down = 1280,
            ask = 1290, yes = 1300, back = 1320, leave = 1340, end = 1460;
  const std::string input = Taps(load, load + 11, "Z", 10) + Taps(move, move + 1) + Taps(place, place + 1) +
                            Taps(buy, buy + 1) + Taps(shown, shown + 1) + Taps(sell, sell + 1, "Down") +
                            Taps(list, list + 1) + Taps(down, down + 1, "Down") + Taps(ask, ask + 1) +
                            Taps(yes, yes + 1) + Taps(back, back + 1, "X") + Taps(leave, leave + 1, "X") +
                            Taps(leave + 10, leave + 11);
  const fs::path shots = CaptureFolder("shop");
  ASSERT_EQ(Run("shop", end, input, shots, 1100), 3) << output_;

  const CCapture menu = ReadCapture(Frame(shots, 1150));
  const CCapture reveal = ReadCapture(Frame(shots, 1230));
  const CCapture sellList = ReadCapture(Frame(shots, 1280));
  const CCapture question = ReadCapture(Frame(shots, 1290));
  const CCapture map = ReadCapture(Frame(shots, end - 10));
  for (const CCapture* c : {&menu, &reveal, &sellList, &question, &map}) ASSERT_EQ(c->width, 640);
  EXPECT_GT(menu.CountBrighter(80, 68, 260, 160, 200), 300) << "the shop's three entries";
  EXPECT_GT(menu.CountBrighter(20, 8, 340, 40, 200), 200) << "the stars box";
  EXPECT_GT(reveal.CountBrighter(0, 137, 640, 140, 250), 600) << "the reveal band's white edge";
  EXPECT_GT(reveal.CountBrighter(248, 164, 392, 308, 60), 3000) << "the card's picture";
  EXPECT_EQ(reveal.CountBrighter(0, 150, 150, 330, 30), 0) << "nothing left of the bar";
  EXPECT_GT(sellList.CountBrighter(40, 60, 340, 110, 200), 200) << "the sell rows";
  EXPECT_GT(question.CountBrighter(170, 200, 470, 270, 200), 300) << "the question";
  EXPECT_GT(map.CountBrighter(16, 8, 150, 40, 200), 100) << "back on the map";

  // Bought one card (saved at once), sold Fennory (saved by the map): 1000 - 50 + 5 stars.
  const std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Field(slot, SlotOffset::stars), 955);
  ASSERT_EQ(Field(slot, SlotOffset::cardCount), 2);
  EXPECT_EQ(slot.substr(SlotOffset::cards + CardOffset::id, 18), std::string("C\0H\0R\0_\0Z\0U\0B\0B\0I\0", 18));
  const size_t bought = SlotOffset::cards + SAVE_CARD_RECORD_SIZE;
  EXPECT_EQ(Field(slot, bought + CardOffset::level), 1);
  EXPECT_EQ(static_cast<uint8_t>(slot[bought + CardOffset::locked]), 0);
}

TEST_F(StoryE2e, TheLastHubPlaceRunsTheCreditsToTheTunesEndAndTheStoryGoesOnAfterTheEnding) {
  // Stage 17's last place: its talks and battles are not in this tree (the battles are
  // skipped), so the ending credits follow the two encounters. A silent tune of 95 s (5937
  // frames of 16 ms) stands in for the ending tune; the credits run to its end untouched, past
  // "The End" coming to rest at update 5784, then stage 21 starts.
  WriteSlot(17, 0, {{L"CHR_ZUBBI", true}});
  fs::remove(dir_ / "game" / "bgm");
  for (const auto& e : fs::directory_iterator(fs::path(VELLAMOR_GAME_DIR) / "bgm"))
    if (e.path().filename() != fs::u8path("システム用")) LinkBaked("bgm/" + e.path().filename().string());
  const fs::path system = dir_ / "game" / "bgm" / fs::u8path("システム用");
  fs::create_directories(system);
  std::ofstream(system / fs::u8path("BGM111-110228-KIZUNA-（エンディング）.mp3"), std::ios::binary) << SilentWave(95);

  const int load = 1020, move = 1110, up = 1125, place = 1140;
  const std::string input = Taps(load, load + 11, "Z", 10) + Taps(move, move + 1) + Taps(up, up + 1, "Up") +
                            Taps(place, place + 1);
  const int start = place + 205;  // two encounters of 100 updates, then the credits
  const std::vector<int> frames = {start + 50, start + 300, start + 1000, start + 3000, start + 5850, start + 6050};
  const fs::path shots = CaptureFolder("credits");
  ASSERT_EQ(Run("credits", start + 6100, input, shots, 0, frames), 3) << output_;

  const CCapture subtitle = ReadCapture(Frame(shots, frames[1]));
  const CCapture scrolling = ReadCapture(Frame(shots, frames[2]));
  const CCapture late = ReadCapture(Frame(shots, frames[3]));
  const CCapture theEnd = ReadCapture(Frame(shots, frames[4]));
  for (const CCapture* c : {&subtitle, &scrolling, &late, &theEnd}) ASSERT_EQ(c->width, 640);
  EXPECT_EQ(subtitle.At(5, 5), 0x0A0A0Au) << "the credits cover the screen";
  EXPECT_GT(subtitle.CountBrighter(100, 228, 540, 252, 200), 100) << "the subtitle";
  EXPECT_GT(scrolling.CountBrighter(0, 0, 640, 480, 200), 500) << "lines on their way up";
  EXPECT_GT(late.CountBrighter(0, 0, 640, 480, 200), 500) << "the resources";
  EXPECT_GT(theEnd.CountBrighter(240, 226, 400, 256, 200), 100) << "\"The End\" held at 228";
  EXPECT_EQ(theEnd.CountBrighter(0, 0, 640, 220, 200), 0) << "alone";
  EXPECT_EQ(theEnd.CountBrighter(0, 262, 640, 480, 200), 0) << "alone";

  // After the tune the story jumps to stage 21, whose opening (not in this tree) leads to the
  // hub after the ending, stage 22, saved as its map becomes interactive.
  const std::string slot = ReadBytes(SlotPath());
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 22);
  const CCapture hub = ReadCapture(Frame(shots, frames[5]));
  EXPECT_GT(hub.CountBrighter(16, 8, 150, 40, 200), 100) << "the hub's map menu";
}

TEST_F(StoryE2e, TheScriptTestSceneListsTheTestScriptsAndPlaysTheChosenOne) {
  // Straight into scene 6 with the baked test scripts: Down to the second, Decide, then Decide
  // every 40 frames through its three lines (its background waits 100 updates, its first line
  // types by 210); the list comes back when it has ended.
  LinkBaked("script/テスト用");
  const std::string input = Taps(30, 31, "Down") + Taps(50, 51) + Taps(300, 440, "Z", 40);
  const fs::path shots = CaptureFolder("script_test");
  ASSERT_EQ(Run("script_test", 620, input, shots, 0, {}, " --scene 6"), 6) << output_;

  const CCapture listed = ReadCapture(Frame(shots, 40));
  const CCapture playing = ReadCapture(Frame(shots, 290));
  const CCapture after = ReadCapture(Frame(shots, 600));
  for (const CCapture* c : {&listed, &playing, &after}) ASSERT_EQ(c->width, 640);
  EXPECT_GT(listed.CountBrighter(50, 18, 300, 66, 200), 150) << "three names";
  EXPECT_GT(listed.CountBrighter(28, 33, 46, 50, 200) + ReadCapture(Frame(shots, 30)).CountBrighter(28, 33, 46, 50, 200), 5)
      << "the marker on the second";
  EXPECT_GT(playing.CountBrighter(160, 20, 640, 180, 200), 300) << "the upper box's line";
  EXPECT_GT(after.CountBrighter(50, 18, 300, 66, 200), 150) << "the list again";
}

}  // namespace
