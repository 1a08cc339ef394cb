// The real game through vellamor-autoplay on data homes prepared as a hostile user or a damaged
// disk leaves them: pipes and huge files in place of save files, a dangling identity,
// leftovers of killed saves, damaged bindings, relative and overlong data homes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "game_process.h"
#include "shell/input_actions.h"
#include "shell/settings.h"

namespace fs = std::filesystem;

namespace {

// The runs go through the splash into the title, which reads the slot summaries.
constexpr int kFramesToTitle = 1020;

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
    home_ = dir_ + "/home";
    fs::create_directories(SaveFolder());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string SaveFolder() const { return home_ + "/Quillmoor/Vellamor!"; }
  std::string Saved(const std::string& name) const { return SaveFolder() + "/" + name; }

  // Autoplay on the data home, ended after 60 s at the latest (status 124 then), under a memory
  // limit where the build allows one (the sanitizers reserve far more address space).
  CRunResult Run(int frames, const std::string& dataHome = "", const std::string& more = "") const {
    std::string command = "exec timeout 60 '" + AutoplayPath() + "' --data-home '" +
                          (dataHome.empty() ? home_ : dataHome) + "' --frames " + std::to_string(frames) +
                          more;
#if !defined(__SANITIZE_ADDRESS__)
    command = "ulimit -v 3000000 && " + command;
#endif
    return RunProgram("/bin/sh", {"-c", command});
  }

  std::string dir_;
  std::string home_;
};

bool IsFifo(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(HostileFiles, APipeInPlaceOfAnyFileIsUnreadableAndNeverWaitedOn) {
  const char* names[] = {"game.cfg",    "slot00.sav", "slot01.sav",
                         "network.sav", "netcfg.ini", "online_identity.txt"};
  for (const char* name : names) ASSERT_EQ(mkfifo(Saved(name).c_str(), 0600), 0) << name;
  const CRunResult run = Run(kFramesToTitle);
  EXPECT_EQ(run.status, 0) << "status 124: a read waited on a pipe\n" << run.output;
  // game.cfg is rewritten at every start; nothing else that could not be read is replaced.
  for (const char* name : names) {
    if (std::strcmp(name, "game.cfg") == 0) continue;
    EXPECT_TRUE(IsFifo(Saved(name))) << name;
  }
  EXPECT_EQ(fs::file_size(Saved("game.cfg")), GAME_CONFIG_FILE_SIZE);
}

TEST_F(HostileFiles, HugeFilesAreRefusedUnread) {
  // Sparse: they take no disk, but a reader that reads them whole runs out of memory.
  const char* names[] = {"game.cfg", "slot00.sav", "network.sav", "netcfg.ini", "online_identity.txt"};
  for (const char* name : names) {
    std::ofstream(Saved(name)).close();
    fs::resize_file(Saved(name), 4ull << 30);
  }
  const CRunResult run = Run(kFramesToTitle);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(fs::file_size(Saved("game.cfg")), GAME_CONFIG_FILE_SIZE) << "defaults written in its place";
  EXPECT_EQ(fs::file_size(Saved("online_identity.txt")), 4ull << 30) << "the identity is left alone";
  EXPECT_EQ(fs::file_size(Saved("slot00.sav")), 4ull << 30);
}

TEST_F(HostileFiles, AnIdentityThatExistsButCannotBeReadIsNeverReplaced) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"dangling link", [](const std::string& p) { fs::create_symlink("/nonexistent/identity.txt", p); }},
      {"pipe", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
      {"device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }},
      {"folder", [](const std::string& p) { fs::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Saved("online_identity.txt");
    fs::remove_all(path);
    c.make(path);
    const auto before = fs::symlink_status(path).type();
    const CRunResult run = Run(10);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(fs::symlink_status(path).type(), before) << "replaced by a new identity";
  }
  // With nothing at the path a first start makes one.
  fs::remove_all(Saved("online_identity.txt"));
  EXPECT_EQ(Run(10).status, 0);
  EXPECT_TRUE(fs::is_regular_file(Saved("online_identity.txt")));
}

TEST_F(HostileFiles, DamagedKeyBindingsGetTheirDefaultsBeforeTheFileIsWrittenBack) {
  int32_t defaults[ACTION_COUNT];
  SetDefaultKeyBindings(defaults);
  struct Case {
    const char* what;
    int32_t decide, cancel;
    int32_t wantDecide, wantCancel;
  };
  const int32_t keyZ = defaults[ACT_DECIDE], keyX = defaults[ACT_CANCEL];
  const Case cases[] = {
      {"no key", 0, 0, keyZ, keyX},
      {"out of range", 100000, -7, keyZ, keyX},
      {"one key for both", keyZ, keyZ, keyZ, keyX},
      {"a key no one can bind", 255, keyX, keyZ, keyX},
      {"swapped by the editor: kept", keyX, keyZ, keyX, keyZ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGameConfig config{};
    SetConfigDefaults(config);
    config.keyBindings[0][ACT_DECIDE] = c.decide;
    config.keyBindings[0][ACT_CANCEL] = c.cancel;
    uint8_t image[GAME_CONFIG_FILE_SIZE];
    SerializeGameConfig(config, image);
    std::ofstream(Saved("game.cfg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image), sizeof image);
    ASSERT_EQ(Run(10).status, 0);
    const std::vector<uint8_t> rewritten = ReadAll(Saved("game.cfg"));
    ASSERT_EQ(rewritten.size(), GAME_CONFIG_FILE_SIZE);
    CGameConfig read{};
    DeserializeGameConfig(rewritten.data(), rewritten.size(), read);
    EXPECT_EQ(read.keyBindings[0][ACT_DECIDE], c.wantDecide);
    EXPECT_EQ(read.keyBindings[0][ACT_CANCEL], c.wantCancel);
    for (int a = 0; a < ACTION_COUNT; ++a) {
      if (a == ACT_DECIDE || a == ACT_CANCEL) continue;
      EXPECT_EQ(read.keyBindings[0][a], defaults[a]) << "action " << a;
    }
  }
}

// A settings file that cannot be written (a folder in its place, which stops root too): the
// player changes the music level, leaves the settings page and reads on the title that the
// settings were not saved. The capture is kept in build/captures/hostile/ to be looked at.
TEST_F(HostileFiles, SettingsThatCannotBeWrittenAreToldOnTheTitle) {
  fs::create_directories(Saved("game.cfg"));
  std::string input;
  int frame = kFramesToTitle;
  for (const char* key : {"Down", "Down", "Down", "Z", "Down", "Down", "Down", "Left", "X", "Z"}) {
    input += std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 2) + " key " + key +
             " up\n";
    frame += 12;
  }
  std::ofstream(dir_ + "/input.txt") << input;
  const fs::path captures = fs::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "hostile";
  fs::create_directories(captures);
  const std::string shot = (captures / "settings_not_saved.png").string();
  fs::remove(shot);
  const CRunResult run =
      Run(frame + 20, "",
          " --input '" + dir_ + "/input.txt' --capture " + std::to_string(frame + 10) + ":'" + shot + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::is_directory(Saved("game.cfg")));
  int w = 0, h = 0;
  EXPECT_TRUE(ReadPngSize(shot, &w, &h));
}

TEST_F(HostileFiles, ARefusedSecondInstanceWritesNothing) {
  const pid_t first = StartProgram(GamePath(), {}, {"XDG_DATA_HOME=" + home_, "VELLAMOR_HEADLESS=1"});
  ASSERT_GT(first, 0);
  struct StopOnExit {
    pid_t child;
    ~StopOnExit() { StopProgram(child); }
  } stopFirst{first};
  // Held, and the first instance's own start-up write is done.
  bool held = false;
  for (int i = 0; i < 500 && !held && IsRunning(first); ++i) {
    held = IsInstanceLockHeldBy(first, SaveFolder()) && fs::exists(Saved("game.cfg"));
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(held);
  // A settings file the second instance would rewrite (an old version gets the defaults).
  const std::vector<uint8_t> marker(GAME_CONFIG_FILE_SIZE, 0x11);
  {
    std::ofstream out(Saved("game.cfg"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(marker.data()), static_cast<std::streamsize>(marker.size()));
  }
  const auto before = fs::last_write_time(Saved("game.cfg"));
  const CRunResult second = Run(100);
  EXPECT_EQ(second.status, 255) << second.output;
  EXPECT_EQ(ReadAll(Saved("game.cfg")), marker);
  EXPECT_EQ(fs::last_write_time(Saved("game.cfg")), before);
}

TEST_F(HostileFiles, TemporaryFilesOfSavesThatNeverFinishedAreRemovedAtStart) {
  // A process that has ended: its pid is free now.
  const pid_t gone = StartProgram("/bin/true", {});
  while (IsRunning(gone)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string stale = "slot00.sav.tmp." + std::to_string(gone) + ".3";
  const std::string staleShot = "screen/screen0001.bmp.tmp." + std::to_string(gone) + ".0";
  const std::string live = "slot01.sav.tmp." + std::to_string(getpid()) + ".1";  // this test still runs
  const std::string notOurs = "notes.tmp.txt";
  fs::create_directories(Saved("screen"));
  for (const std::string& name : {stale, staleShot, live, notOurs}) std::ofstream(Saved(name)) << "x";
  ASSERT_EQ(Run(10).status, 0);
  EXPECT_FALSE(fs::exists(Saved(stale)));
  EXPECT_FALSE(fs::exists(Saved(staleShot)));
  EXPECT_TRUE(fs::exists(Saved(live))) << "a writer that still runs keeps its file";
  EXPECT_TRUE(fs::exists(Saved(notOurs)));
}

TEST_F(HostileFiles, ARelativeDataHomeIsTheSameFolderThroughoutTheRun) {
  // The game itself, started in dir_ with XDG_DATA_HOME=home: it moves into its program folder
  // at start-up, yet the lock, the settings and the identity all land in dir_/home.
  fs::remove_all(home_);
  const pid_t game = StartProgram("/bin/sh", {"-c", "cd '" + dir_ + "' && exec '" + GamePath() + "'"},
                                  {"XDG_DATA_HOME=home", "VELLAMOR_HEADLESS=1"});
  ASSERT_GT(game, 0);
  struct StopOnExit {
    pid_t child;
    ~StopOnExit() { StopProgram(child); }
  } stop{game};
  bool held = false;
  for (int i = 0; i < 500 && !held && IsRunning(game); ++i) {
    held = IsInstanceLockHeldBy(game, SaveFolder()) && fs::exists(Saved("online_identity.txt"));
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(held) << "the lock or the identity is not in the data home";
  EXPECT_EQ(fs::file_size(Saved("game.cfg")), GAME_CONFIG_FILE_SIZE);
}

TEST_F(HostileFiles, ASaveFolderTooLongToNameIsRefusedAndNothingIsKeptInIt) {
  // 249 characters of data home: the save folder is longer than a save path may be.
  std::string longHome = dir_ + "/";
  while (longHome.size() < 249) longHome += 'h';
  const CRunResult run = Run(kFramesToTitle, longHome);
  EXPECT_EQ(run.status, 0) << run.output;
  // Neither a folder whose name was cut short nor the refused one holds anything: no settings,
  // no lock file, no online identity.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_)) {
    EXPECT_TRUE(e.is_directory()) << e.path();
  }
}

// Autoplay on a data home the system cannot name tells so and ends, as for any bad argument.
TEST_F(HostileFiles, ADataHomePastTheSystemsLimitsIsToldAsABadArgument) {
  std::string longPath = dir_;
  while (longPath.size() < 5000) longPath += "/" + std::string(200, 'p');
  const struct {
    const char* what;
    std::string home;
  } cases[] = {
      {"a name longer than a name may be", dir_ + "/" + std::string(300, 'n')},
      {"a path longer than a path may be", longPath},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CRunResult run = RunProgram(
        "/bin/sh", {"-c", "exec '" + AutoplayPath() + "' --data-home '" + c.home + "' --frames 10 2>&1"});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("cannot make the data home"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("too long"), std::string::npos) << run.output;
  }
}

}  // namespace
