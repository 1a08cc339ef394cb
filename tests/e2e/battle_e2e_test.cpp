// Battles through vellamor-autoplay: a local 3-against-3 battle played with the keyboard, Defend
// and Evade with their animations, the first story battle, and the same input giving the same
// frames. The captures are kept under build/captures/battle/ to be looked at.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <cwchar>

#include "data/save_data.h"
#include "data/save_slots.h"
#include "battle_input.h"
#include "game_process.h"
#include "turn_timing.h"
#include "platform/os/os.h"
#include "shell/app_state.h"

namespace fs = std::filesystem;

namespace {

const char* const kLocalSpec =
    "CHR_FENNORY:20,CHR_WIBBO:20,CHR_UDRIK:20 vs CHR_ZUBBI:20,CHR_JUVESSA:20,CHR_YVREK:20";

class BattleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  static std::string CaptureFolder(const std::string& name) {
    const fs::path folder = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "battle" / name;
    fs::create_directories(folder);
    return folder.string();
  }

  std::string dir_;
};

// Decide tapped every 45 frames: the player takes every first choice (lead card, die, Fight,
// the first skill), with Down taps that open the skill and switch lists on the way.
std::string PlayerInput(int from = 60) {
  std::ostringstream in;
  for (int f = from; f < from + 2940; f += 45) in << f << " key Z down\n" << f + 2 << " key Z up\n";
  return in.str();
}

// The battle-test screen's versus set-up of a side: its menu row, its party (side 0 party02,
// side 1 party03) and the partner's address typed in the four modal inputs.
std::string VersusSetUpInput(int side) {
  std::ostringstream in;
  const auto tap = [&in](int frame, const char* key) {
    in << frame << " key " << key << " down\n" << frame + 2 << " key " << key << " up\n";
  };
  for (int i = 0; i < 2 + side; ++i) tap(15 + 5 * i, "Down");
  tap(35, "Z");
  for (int i = 0; i < 2 + side; ++i) tap(45 + 5 * i, "Down");
  tap(65, "Z");
  int frame = 75;
  for (const char* part : {"127", "0", "0", "1"}) {
    in << frame << " text " << part << "\n";
    tap(frame + 3, "Return");
    frame += 10;
  }
  return in.str();
}

// The battle-test screen listens on one fixed port: two versus runs at once (tests run in
// parallel, or another build's) would meet each other. Held while a pair of games runs.
class CMatchPortLock {
 public:
  CMatchPortLock()
      : fd_(open((fs::temp_directory_path() / "vellamor-battle-test-port.lock").c_str(), O_RDWR | O_CREAT,
                 0666)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~CMatchPortLock() {
    if (fd_ >= 0) close(fd_);
  }
  CMatchPortLock(const CMatchPortLock&) = delete;
  CMatchPortLock& operator=(const CMatchPortLock&) = delete;

 private:
  int fd_;
};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(BattleRun, ALocalBattlePlaysFromItsIntroThroughTurnsAndSaysWhereItStands) {
  const std::string folder = CaptureFolder("local");
  const CRunResult run =
      RunProgram(AutoplayPath(),
                 {"--data-home", dir_ + "/home", "--local-battle", kLocalSpec, "--frames", "2400", "--input",
                  Write("input.txt", PlayerInput()), "--capture-every", "30", "--capture-dir", folder});
  ASSERT_EQ(run.status, 0) << run.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m,
                                std::regex("battle winner=(-?\\d+) turns=(\\d+)\\nframes=2400 scene=4")))
      << run.output;
  EXPECT_GE(std::stoi(m[2]), 2);  // the keyboard took the battle through its first turns
  int width = 0, height = 0;
  for (int frame : {0, 600, 2370}) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06d.png", frame);
    ASSERT_TRUE(ReadPngSize(folder + name, &width, &height)) << name;
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
  }
}

TEST_F(BattleRun, AStrongCardThatAttacksEachTurnKnocksOutTheOtherSideAndWins) {
  const std::string folder = CaptureFolder("knockout");
  for (const fs::directory_entry& old : fs::directory_iterator(folder)) fs::remove(old.path());
  const CRunResult run = RunProgram(
      AutoplayPath(),
      {"--data-home", dir_ + "/home", "--local-battle", "CHR_FENNORY:30 vs CHR_ZUBBI:1", "--frames", "3200",
       "--input", Write("input.txt", AttackingInput()), "--capture-every", "20", "--capture-dir", folder});
  ASSERT_EQ(run.status, 0) << run.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m, std::regex("battle winner=(-?\\d+) turns=(\\d+)")))
      << run.output;
  EXPECT_EQ(m[1], "0") << run.output;  // the player's side won
  EXPECT_GE(std::stoi(m[2]), 1);
  int captures = 0;
  for (const fs::directory_entry& shot : fs::directory_iterator(folder)) {
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngSize(shot.path().string(), &width, &height)) << shot.path();
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    ++captures;
  }
  EXPECT_GT(captures, 10);
}

// Decide on every first choice until frame 1000 (lead card, die, Fight, Defend), then Down
// before each Decide: in the top menu the Downs walk the cursor round to Fight, in the skill
// list they take it from Defend to Evade.
std::string DefendThenEvadeInput() {
  std::ostringstream in;
  for (int f = 60; f < 3000; f += 45) {
    if (f >= 1000) in << f << " key Down down\n" << f + 2 << " key Down up\n";
    const int decide = f >= 1000 ? f + 6 : f;
    in << decide << " key Z down\n" << decide + 2 << " key Z up\n";
  }
  return in.str();
}

struct CReported {
  std::string kind;  // "action" or "animation"
  int frame, side;
  std::string what;  // the skill, or the animation's id
};

std::vector<CReported> ReportedEffects(const std::string& output) {
  std::vector<CReported> lines;
  const std::regex line("(action|animation) frame=(\\d+) side=(\\d) (?:skill|id)=(\\S+)");
  for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it) {
    lines.push_back({(*it)[1], std::stoi((*it)[2]), std::stoi((*it)[3]), (*it)[4]});
  }
  return lines;
}

TEST_F(BattleRun, DefendAndEvadePlayTheirAnimationsOverThePlayersCard) {
  const std::string folder = CaptureFolder("guard_evade");
  for (const fs::directory_entry& old : fs::directory_iterator(folder)) fs::remove(old.path());
  const CRunResult run = RunProgram(
      AutoplayPath(), {"--data-home", dir_ + "/home", "--local-battle", "CHR_FENNORY:20 vs CHR_ZUBBI:20",
                       "--frames", "1800", "--input", Write("input.txt", DefendThenEvadeInput()),
                       "--report-effects", "--capture-every", "10", "--capture-dir", folder});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<CReported> reported = ReportedEffects(run.output);
  // Each of the player's skills, and the first animation shown on the player's side after it.
  struct Case {
    const char* skill;
    const char* animation;
  } cases[] = {{"SKL_CMN_GUARD", "18"}, {"SKL_CMN_AVOID", "19"}};
  int after = -1;
  for (const Case& c : cases) {
    auto action = std::find_if(reported.begin(), reported.end(), [&](const CReported& r) {
      return r.kind == "action" && r.side == 0 && r.what == c.skill && r.frame > after;
    });
    ASSERT_NE(action, reported.end()) << c.skill << "\n" << run.output;
    auto shown = std::find_if(action, reported.end(),
                              [](const CReported& r) { return r.kind == "animation" && r.side == 0; });
    ASSERT_NE(shown, reported.end()) << c.skill << "\n" << run.output;
    EXPECT_EQ(shown->what, c.animation) << c.skill;
    // The script's animation comes 64 updates into it, before the next action settles.
    EXPECT_EQ(shown->frame - action->frame, 63) << c.skill;
    // The capture taken while it plays (it lasts 40 frames).
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06d.png", (shown->frame / 10 + 1) * 10);
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngSize(folder + name, &width, &height)) << name;
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    after = shown->frame;
  }
}

// The battle-test screen of the baked data tree: the menu's second row (against the CPU),
// player 1 takes party02 (one level-30 Fennory), the CPU party03 (one level-1 Zubbi). The
// battle's end hands back to the screen (the input's later taps may start another battle there).
TEST_F(BattleRun, ALocalBattleStartedFromTheBattleTestScreenReturnsToIt) {
  std::ostringstream in;
  const auto tap = [&in](int frame, const char* key) {
    in << frame << " key " << key << " down\n" << frame + 2 << " key " << key << " up\n";
  };
  tap(20, "Down");  // the menu: against the CPU
  tap(30, "Z");
  tap(40, "Down");  // player 1: party00 -> party02
  tap(50, "Down");
  tap(60, "Z");
  for (int f = 70; f <= 90; f += 10) tap(f, "Down");  // player 2: party03
  tap(110, "Z");
  in << SteadyAttackingInput(200, 1700);
  for (int f = 1700; f < 2000; f += 30) tap(f, "Z");  // through the results screen
  const std::string home = dir_ + "/home";
  const std::string last = dir_ + "/last.png";
  const CRunResult run =
      RunProgram(AutoplayPath(), {"--data-home", home, "--scene", "7", "--frames", "2000", "--input",
                                  Write("input.txt", in.str()), "--capture", "1999:" + last});
  ASSERT_EQ(run.status, 0) << run.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m, std::regex("battle winner=(-?\\d+) turns=(\\d+) scene=7 ")))
      << run.output;
  EXPECT_EQ(m[1], "0") << "player 1's Fennory wins";
  int width = 0, height = 0;
  EXPECT_TRUE(ReadPngSize(last, &width, &height));
}

// Two processes on one machine: side 1 listens on loopback, side 0 connects; each types the
// other's address, the parties cross the connection, and the battle's messages follow it to
// the result. Side 0 fields one level-30 Fennory (party02), side 1 one level-1 Zubbi (party03).
// Both runs are paced: a run that waits for the other's message would otherwise spend its
// frame-timed input while the busier one catches up.
TEST_F(BattleRun, AVersusTestBetweenTwoProcessesPlaysToItsResult) {
  const auto input = [](int side) {
    // Commands until frame 6280: a run of misses can take the battle to its sixth turn or more.
    // Each side's menu opens when the other's die has stopped, at a frame that depends on both
    // machines' timing, so side 0 attacks with the input that chooses whenever the menu opens.
    return VersusSetUpInput(side) +
           (side == 0 ? SteadyAttackingInput(400, 6280) : PlayerInput(400) + PlayerInput(3340));
  };
  const std::string listener = Write("side1.txt", input(1));
  const std::string connector = Write("side0.txt", input(0));
  const CMatchPortLock lock;
  std::future<CRunResult> side1 = std::async(std::launch::async, [&] {
    return RunProgram(AutoplayPath(), {"--data-home", dir_ + "/home1", "--scene", "7", "--frames", "6400",
                                       "--pace", "8", "--report-turns", "--input", listener});
  });
  const CRunResult side0 =
      RunProgram(AutoplayPath(), {"--data-home", dir_ + "/home0", "--scene", "7", "--frames", "6400",
                                  "--pace", "8", "--report-turns", "--input", connector});
  const CRunResult other = side1.get();
  for (const CRunResult* run : {&side0, &other}) {
    ASSERT_EQ(run->status, 0) << run->output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run->output, m, std::regex("battle winner=(-?\\d+) turns=(\\d+) scene=7 ")))
        << run->output;
    EXPECT_EQ(m[1], "0") << "side 0's Fennory wins on both machines";
  }
  // Neither machine may resolve a turn before both have chosen; the time from the later choice
  // to the resolution is the turn's cost of the lock-step exchange.
  const CTurnTiming timing = MeasureTurnExchange(side0.output, other.output);
  EXPECT_FALSE(timing.resolvedEarly) << "a turn resolved before both sides chose";
  ASSERT_FALSE(timing.delays.empty()) << side0.output << other.output;
  const std::vector<long long>& delays = timing.delays;
  std::printf(
      "from the later command to the resolution over a direct connection on loopback: median %.1f ms, max "
      "%.1f ms (%zu)\n",
      delays[delays.size() / 2] / 1000.0, delays.back() / 1000.0, delays.size());
}

// The same two processes; side 1 leaves mid-battle with Esc and Yes. Its quit crosses the
// connection and is answered at once, and side 0 is told its partner left: it wins, shows the
// online result and goes back to the battle-test screen, without waiting for anything more
// from a partner that is gone.
TEST_F(BattleRun, AVersusTestPartnerWhoLeavesMidBattleIsToldToTheOtherMachine) {
  // Side 1 opens the exit dialog (on Yes) in the battle's first turn and takes it.
  const std::string leaver =
      Write("side1.txt",
            VersusSetUpInput(1) + "700 key Escape down\n702 key Escape up\n730 key Z down\n732 key Z up\n");
  const std::string stayer = Write("side0.txt", VersusSetUpInput(0) + SteadyAttackingInput(400, 3400));
  const CMatchPortLock lock;
  const auto run = [this](int side, const std::string& script) {
    const std::string home = dir_ + "/home" + std::to_string(side);
    return RunProgram(AutoplayPath(), {"--data-home", home, "--scene", "7", "--frames", "3600", "--pace", "8",
                                       "--input", script, "--battle-log", home + "/battle.jsonl"});
  };
  std::future<CRunResult> side1 = std::async(std::launch::async, [&] { return run(1, leaver); });
  const CRunResult side0 = run(0, stayer);
  const CRunResult left = side1.get();
  ASSERT_EQ(side0.status, 0) << side0.output;
  ASSERT_EQ(left.status, 0) << left.output;
  const std::regex handOver("battle winner=(-?\\d+) turns=(\\d+) scene=7 ");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(left.output, m, handOver))
      << "the leaver is back on the battle-test screen: " << left.output;
  ASSERT_TRUE(std::regex_search(side0.output, m, handOver))
      << "the partner is back on its screen too: " << side0.output;
  EXPECT_EQ(m[1], "0") << "the one who stayed wins";
  // The versus battle (the log's first) reached its result on the stayer's machine, with the
  // stayer as the winner; the leaver's ended before it. (The stayer's taps go on into battles
  // of the battle-test menu afterwards.)
  const auto versusEnd = [this](int side) {
    std::ifstream in(dir_ + "/home" + std::to_string(side) + "/battle.jsonl");
    for (std::string line; std::getline(in, line);)
      if (line.find("{\"ev\":\"end\",\"battle\":0,") == 0) return line;
    return std::string();
  };
  EXPECT_NE(versusEnd(0).find("\"winner\":0,"), std::string::npos) << versusEnd(0);
  EXPECT_EQ(versusEnd(1), "");
}

TEST_F(BattleRun, TheSameInputGivesTheSameBattleFrames) {
  std::string first[3];
  for (int run = 0; run < 2; ++run) {
    const std::string shots = dir_ + "/run" + std::to_string(run);
    fs::create_directories(shots);
    const CRunResult result = RunProgram(
        AutoplayPath(),
        {"--data-home", dir_ + "/home" + std::to_string(run), "--local-battle", kLocalSpec, "--frames",
         "1300", "--input", Write("input.txt", PlayerInput()), "--capture", "400:" + shots + "/a.png",
         "--capture", "800:" + shots + "/b.png", "--capture", "1290:" + shots + "/c.png"});
    ASSERT_EQ(result.status, 0) << result.output;
    const char* names[3] = {"/a.png", "/b.png", "/c.png"};
    for (int i = 0; i < 3; ++i) {
      const std::string bytes = Bytes(shots + names[i]);
      ASSERT_FALSE(bytes.empty()) << names[i];
      if (run == 0)
        first[i] = bytes;
      else
        EXPECT_EQ(bytes, first[i]) << names[i];
    }
  }
}

TEST_F(BattleRun, TheFirstStoryBattleOpensWithTheTutorial) {
  if (!fs::exists(fs::path(VELLAMOR_GAME_DIR) / "script" / "バトル" / "01：オープニングバトル.txt")) {
    GTEST_SKIP() << "the first story battle script is not in the baked tree";
  }
  // Slot 0 of the data home: a new game whose first card has joined the party.
  const std::string saveFolder = dir_ + "/home/Quillmoor/Vellamor!";
  fs::create_directories(saveFolder);
  const std::wstring folderText = Utf8ToWide(saveFolder);
  std::wcsncpy(g_AppState.saveFolder, folderText.c_str(), SAVE_FOLDER_CHARS - 1);
  NewGameData(1);
  ASSERT_TRUE(AddCard(L"CHR_FENNORY", false, 1, 0));
  g_SaveData.partyKeys[0] = g_SaveData.cards.back().key;
  ASSERT_TRUE(SaveSlot(0));
  ASSERT_TRUE(fs::exists(saveFolder + "/slot00.sav"));

  const std::string folder = CaptureFolder("story");
  const CRunResult run = RunProgram(
      AutoplayPath(),
      {"--data-home", dir_ + "/home", "--story-battle", "01：オープニングバトル.txt", "--frames", "1500",
       "--input", Write("input.txt", PlayerInput()), "--capture-every", "30", "--capture-dir", folder});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("battle winner="), std::string::npos) << run.output;
}

TEST_F(BattleRun, AStoryBattleWhoseScriptIsMissingIsRefused) {
  const CRunResult run = RunProgram(AutoplayPath(), {"--data-home", dir_ + "/home", "--story-battle",
                                                     "no such battle.txt", "--frames", "50"});
  EXPECT_EQ(run.status, 4) << run.output;
  EXPECT_EQ(run.output.find("battle winner="), std::string::npos);
}

}  // namespace
