#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/os/os.h"
#include "support/stderr_of.h"

namespace fs = std::filesystem;

// This program's own fsync stands in for the system's, so that a test can act in the moment
// between a save's checks and its rename: the temporary file is flushed there. An armed action
// runs once, at the next flush.
namespace {
std::function<void()> g_AtNextFsync;
}  // namespace

extern "C" int fsync(int fd) {
  if (g_AtNextFsync) {
    std::function<void()> action = std::move(g_AtNextFsync);
    g_AtNextFsync = nullptr;
    action();
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

class OsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vellamor-os-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::wstring W(const std::string& name) const { return Utf8ToWide(dir_ + "/" + name); }
  std::string Slurp(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  int EntryCount() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), {})); }

  std::string dir_;
};

TEST_F(OsFiles, AtomicWriteReplacesAndReadsBack) {
  const std::string big(200000, 'x');
  ASSERT_TRUE(OsWriteFileAtomic(W("game.cfg"), big.data(), big.size()));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(OsReadFile(W("game.cfg"), bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big);

  ASSERT_TRUE(OsWriteFileAtomic(W("game.cfg"), "short", 5));
  EXPECT_EQ(Slurp("game.cfg"), "short");
  ASSERT_TRUE(OsWriteFileAtomic(W("empty.sav"), nullptr, 0));
  EXPECT_EQ(Slurp("empty.sav"), "");
  EXPECT_EQ(EntryCount(), 2) << "no temporary file may stay behind";

  // A folder that may be written in but not listed.
  fs::create_directory(dir_ + "/unlisted");
  fs::permissions(dir_ + "/unlisted", fs::perms::owner_write | fs::perms::owner_exec);
  EXPECT_TRUE(OsWriteFileAtomic(W("unlisted/slot00.sav"), "x", 1));
  fs::permissions(dir_ + "/unlisted", fs::perms::owner_all);
  EXPECT_EQ(Slurp("unlisted/slot00.sav"), "x");
}

// A written file is the owner's alone unless the caller names another mode, whatever the file
// it replaces allowed (one an earlier program left readable to all, say), through a link too.
TEST_F(OsFiles, AWrittenFileHasItsOwnModeNotTheReplacedOnes) {
  fs::create_directories(dir_ + "/synced");
  const struct {
    const char* name;
    int before;      // the mode of the file there before, -1 for none
    unsigned given;  // 0: the default
    unsigned after;
  } cases[] = {
      {"a new file", -1, 0, 0600},
      {"over a file readable to all", 0644, 0, 0600},
      {"over a file everyone may write", 0666, 0, 0600},
      {"a mode named by the caller", 0600, 0644, 0644},
  };
  for (const auto& c : cases) {
    for (const std::string& path : {std::string("file"), std::string("link")}) {
      if (path == "link" && c.before < 0) continue;  // a link to nothing in another folder is refused
      SCOPED_TRACE(std::string(c.name) + ", " + path);
      const std::string file = path == "link" ? "synced/file" : "file";
      if (path == "link") fs::create_symlink(dir_ + "/synced/file", dir_ + "/link");
      if (c.before >= 0) {
        Put(file, "old");
        ASSERT_EQ(chmod((dir_ + "/" + file).c_str(), static_cast<mode_t>(c.before)), 0);
      }
      ASSERT_TRUE(c.given ? OsWriteFileAtomic(W(path), "new", 3, c.given)
                          : OsWriteFileAtomic(W(path), "new", 3));
      struct stat st;
      ASSERT_EQ(lstat((dir_ + "/" + file).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.after);
      EXPECT_EQ(Slurp(file), "new");
      fs::remove(dir_ + "/" + file);
      fs::remove(dir_ + "/link");
    }
  }
}

TEST_F(OsFiles, FailedWriteKeepsTheOldFile) {
  // A write cut short (the file-size limit stands in for a full disk) must leave the old file
  // whole and no temporary file behind.
  Put("slot00.sav", "old contents");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(100000, 'n');
    _exit(OsWriteFileAtomic(W("slot00.sav"), big.data(), big.size()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short write must report failure";
  EXPECT_EQ(Slurp("slot00.sav"), "old contents");
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(OsFiles, WritesThatCannotHappenReportFailure) {
  fs::create_directory(dir_ + "/folder");
  const struct {
    const char* name;
    std::wstring path;
  } cases[] = {
      {"missing folder", W("no/such/folder/x.sav")},
      {"target is a folder", W("folder")},
      {"trailing separator", W("folder/")},
      {"empty path", L""},
  };
  for (const auto& c : cases) EXPECT_FALSE(OsWriteFileAtomic(c.path, "x", 1)) << c.name;
  EXPECT_TRUE(fs::is_directory(dir_ + "/folder"));
  EXPECT_TRUE(fs::is_empty(dir_ + "/folder"));
}

// A save written through a symbolic link: the link stays, and what it names is replaced only
// when that is a regular file, or made when it is missing from the link's own folder. Links to
// anything else are left as they are, and so is what they name.
TEST_F(OsFiles, AWriteThroughALinkReplacesOnlyARegularFile) {
  fs::create_directories(dir_ + "/save");
  fs::create_directories(dir_ + "/synced");
  Put("synced/kept.sav", "old");
  Put("synced/deeper.sav", "old");
  fs::create_symlink(dir_ + "/synced/deeper.sav", dir_ + "/synced/hop");
  ASSERT_EQ(mkfifo((dir_ + "/synced/pipe").c_str(), 0600), 0);
  fs::create_directories(dir_ + "/synced/folder");
  const struct {
    const char* name;
    std::string to;       // what the link in save/ names
    std::string written;  // the file that must hold the new bytes; empty: refused
  } cases[] = {
      {"a file in another folder", dir_ + "/synced/kept.sav", "synced/kept.sav"},
      {"a link to a file", "../synced/hop", "synced/deeper.sav"},
      {"missing, in the link's own folder", "made.sav", "save/made.sav"},
      {"missing, in the link's own folder named another way", dir_ + "/synced/../save/other.sav",
       "save/other.sav"},
      {"missing, in another folder", dir_ + "/synced/new.sav", ""},
      {"missing, in no folder at all", dir_ + "/gone/new.sav", ""},
      {"a pipe", dir_ + "/synced/pipe", ""},
      {"a folder", dir_ + "/synced/folder", ""},
      {"a link to itself", "x.sav", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = dir_ + "/save/x.sav";
    fs::create_symlink(c.to, link);
    const bool written = OsWriteFileAtomic(Utf8ToWide(link), "new", 3);
    EXPECT_EQ(written, !c.written.empty());
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced";
    if (written) {
      EXPECT_EQ(Slurp(c.written), "new");
    }
    fs::remove(link);
  }
  EXPECT_EQ(Slurp("synced/kept.sav"), "new");
  EXPECT_TRUE(fs::is_fifo(dir_ + "/synced/pipe"));
  EXPECT_TRUE(fs::is_empty(dir_ + "/synced/folder"));
  EXPECT_FALSE(fs::exists(dir_ + "/synced/new.sav"));
  EXPECT_FALSE(fs::exists(dir_ + "/gone"));
  // Nothing else was made on either side: no new file, no temporary file left behind.
  std::vector<std::string> names;
  for (const char* folder : {"/save", "/synced"})
    for (const auto& e : fs::directory_iterator(dir_ + folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"deeper.sav", "folder", "hop", "kept.sav", "made.sav",
                                             "other.sav", "pipe"}));
}

// The folder a save lands in is swapped for a link while the save is under way (as another
// program could, between the save's checks and its rename). The link leads to a folder that
// holds a file of the temporary file's name, as one who guessed it would put there. The save
// must still land in the folder it checked and opened, now under its new name, and nothing may
// be made or replaced where the link leads.
TEST_F(OsFiles, AFolderSwappedForALinkDuringASaveIsNotFollowed) {
  const struct {
    const char* name;
    std::string written;  // the path the save is given
  } cases[] = {
      {"a file in its folder", "synced/kept.sav"},
      {"a file a link names", "save/x.sav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(dir_ + "/save");
    fs::create_directories(dir_ + "/synced");
    fs::create_directories(dir_ + "/elsewhere");
    Put("synced/kept.sav", "old");
    Put("elsewhere/kept.sav", "theirs");
    fs::create_symlink(dir_ + "/synced/kept.sav", dir_ + "/save/x.sav");
    g_AtNextFsync = [this] {
      std::string temp;
      for (const auto& e : fs::directory_iterator(dir_ + "/synced"))
        if (e.path().filename().string().rfind("kept.sav.tmp.", 0) == 0) temp = e.path().filename().string();
      fs::rename(dir_ + "/synced", dir_ + "/moved");
      fs::create_symlink(dir_ + "/elsewhere", dir_ + "/synced");
      if (!temp.empty()) Put("elsewhere/" + temp, "bad");  // as long as the save, so that no size check tells
    };
    EXPECT_TRUE(OsWriteFileAtomic(W(c.written), "new", 3));
    EXPECT_FALSE(g_AtNextFsync) << "the save flushed nothing";
    g_AtNextFsync = nullptr;
    EXPECT_EQ(Slurp("moved/kept.sav"), "new") << "the save did not land in the folder it opened";
    EXPECT_EQ(Slurp("elsewhere/kept.sav"), "theirs") << "the save followed the link";
    std::vector<std::string> moved;
    for (const auto& e : fs::directory_iterator(dir_ + "/moved"))
      moved.push_back(e.path().filename().string());
    EXPECT_EQ(moved, std::vector<std::string>{"kept.sav"}) << "a temporary file stayed behind";
    EXPECT_TRUE(fs::is_symlink(dir_ + "/save/x.sav"));
    for (const char* folder : {"/save", "/synced", "/moved", "/elsewhere"}) fs::remove_all(dir_ + folder);
  }
}

// The game writes its settings and saves again and again; a refused link is told once a run.
TEST_F(OsFiles, ARefusedLinkIsToldOncePerFile) {
  ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
  fs::create_symlink(dir_ + "/pipe", dir_ + "/game.cfg");
  fs::create_symlink(dir_ + "/pipe", dir_ + "/slot00.sav");
  const std::string out = StderrOf([this] {
    for (int i = 0; i < 3; ++i) {
      OsWriteFileAtomic(W("game.cfg"), "x", 1);
      OsWriteFileAtomic(W("slot00.sav"), "x", 1);
    }
    std::exit(0);
  });
  EXPECT_EQ(Count(out, "game.cfg: refused"), 1u) << out;
  EXPECT_EQ(Count(out, "slot00.sav: refused"), 1u) << out;
  EXPECT_NE(out.find("a pipe, not a regular file"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_fifo(dir_ + "/pipe"));
}

TEST_F(OsFiles, ReadFileRefusesWhatIsNotAFile) {
  std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(OsReadFile(W("missing"), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(OsReadFile(Utf8ToWide(dir_), bytes));
  Put("zero", "");
  EXPECT_TRUE(OsReadFile(W("zero"), bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(OsFiles, FoldersListingAndBackslashes) {
  // Paths formatted Windows-style name the same folders.
  const std::wstring maker = Utf8ToWide(dir_) + L"\\Quillmoor";
  ASSERT_TRUE(OsCreateDirectory(maker));
  ASSERT_TRUE(OsCreateDirectory(maker + L"\\Vellamor!"));
  EXPECT_TRUE(OsCreateDirectory(maker + L"\\Vellamor!")) << "an existing folder is success";
  EXPECT_TRUE(fs::is_directory(dir_ + "/Quillmoor/Vellamor!"));
  EXPECT_TRUE(OsDirectoryExists(maker));
  EXPECT_TRUE(OsCreateDirectory(W("a/b\\c/"))) << "missing parents are made too";
  EXPECT_TRUE(fs::is_directory(dir_ + "/a/b/c"));
  EXPECT_EQ(fs::status(dir_ + "/a/b").permissions() & fs::perms::all, fs::perms::owner_all);
  Put("plain", "x");
  EXPECT_FALSE(OsCreateDirectory(W("plain"))) << "a file is not a folder";
  EXPECT_FALSE(OsCreateDirectory(W("plain/sub")));
  EXPECT_FALSE(OsCreateDirectory(L""));

  Put("b.txt", "1");
  Put("a.txt", "2");
  Put("\xE3\x82\xAB.txt", "3");
  EXPECT_TRUE(OsFileExists(W("a.txt")));
  EXPECT_FALSE(OsFileExists(W("Quillmoor")));
  EXPECT_EQ(OsListFiles(Utf8ToWide(dir_)),
            (std::vector<std::wstring>{L"a.txt", L"b.txt", L"plain", L"カ.txt"}));
  EXPECT_TRUE(OsListFiles(W("missing")).empty());
}

TEST(OsFolders, UserDataFolderFollowsXdg) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const std::string saved = savedXdg ? savedXdg : "";
  setenv("XDG_DATA_HOME", "/tmp/some/home/", 1);
  EXPECT_EQ(OsGetUserDataFolder(), L"/tmp/some/home");
  unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (home && *home) {
    EXPECT_EQ(OsGetUserDataFolder(), Utf8ToWide(std::string(home) + "/.local/share"));
  }
  if (savedXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(OsFolders, ProgramFolderAndCurrentDirectory) {
  const std::wstring exeFolder = OsGetProgramFolder();
  EXPECT_EQ(exeFolder, Utf8ToWide(VELLAMOR_BIN_DIR));
  OsSetProgramFolder(L"/tmp");
  EXPECT_EQ(OsGetProgramFolder(), L"/tmp");
  OsSetProgramFolder(L"");
  EXPECT_EQ(OsGetProgramFolder(), exeFolder);

  const std::wstring before = OsGetCurrentDirectory();
  ASSERT_TRUE(OsSetCurrentDirectory(L"/tmp"));
  EXPECT_EQ(OsGetCurrentDirectory(), L"/tmp");
  EXPECT_FALSE(OsSetCurrentDirectory(L"/no/such/folder"));
  ASSERT_TRUE(OsSetCurrentDirectory(before));
}

uint32_t FixedTick() {
  return 4242;
}

TEST(OsTime, TickSourceOverridesTheClock) {
  const uint32_t a = OsGetTickCount();
  const uint32_t b = OsGetTickCount();
  EXPECT_LE(b - a, 1000u) << "the monotonic clock does not run backwards";
  OsSetTickSource(FixedTick);
  EXPECT_EQ(OsGetTickCount(), 4242u);
  OsSetTickSource(nullptr);
  EXPECT_NE(OsGetTickCount(), 4242u);
}

uint32_t g_Tick32 = 0;
uint32_t Tick32() {
  return g_Tick32;
}
uint64_t Tick64() {
  return uint64_t{7} << 40;
}

// The 64-bit clock never wraps: a 32-bit source is widened past its wrap, and differences of
// its values stay right across it.
TEST(OsTime, TheWideClockRunsOnPastTheNarrowOnesWrap) {
  const uint64_t a = OsGetTickCount64();
  EXPECT_LE(OsGetTickCount64() - a, 1000u);
  OsSetTickSource(Tick32);
  g_Tick32 = 0xFFFFFF00u;
  const uint64_t before = OsGetTickCount64();
  g_Tick32 = 0x00000100u;  // 512 ms later, past the wrap
  const uint64_t after = OsGetTickCount64();
  EXPECT_EQ(after - before, 512u);
  EXPECT_GT(after, uint64_t{0xFFFFFFFFu});
  OsSetTickSource64(Tick64);
  EXPECT_EQ(OsGetTickCount64(), uint64_t{7} << 40);
  OsSetTickSource64(nullptr);
  OsSetTickSource(nullptr);
}

}  // namespace
