#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/os/os.h"
#include "support/stderr_of.h"

namespace {

// Runs the lock request in a separate process and reports whether it got the lock.
bool OtherProcessGetsLock(const std::wstring& folder) {
  pid_t child = fork();
  if (child == 0) _exit(OsAcquireInstanceLock(folder) ? 1 : 0);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(OsInstanceLock, SecondProcessIsRefusedUntilRelease) {
  char pattern[] = "/tmp/vellamor-lock-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::wstring folder = Utf8ToWide(pattern);
  const std::wstring other = folder + L"/other";
  ASSERT_TRUE(OsCreateDirectory(other));

  EXPECT_TRUE(OtherProcessGetsLock(folder)) << "a free folder can be locked";
  ASSERT_TRUE(OsAcquireInstanceLock(folder));
  EXPECT_TRUE(OsAcquireInstanceLock(folder)) << "asking again keeps the lock";
  EXPECT_FALSE(OtherProcessGetsLock(folder));
  EXPECT_TRUE(OtherProcessGetsLock(other)) << "another save folder is another instance";
  OsReleaseInstanceLock();
  EXPECT_TRUE(OtherProcessGetsLock(folder));

  // A process that ends without releasing leaves the folder free.
  pid_t holder = fork();
  if (holder == 0) _exit(OsAcquireInstanceLock(folder) ? 0 : 1);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_TRUE(OsAcquireInstanceLock(folder));
  OsReleaseInstanceLock();
  std::filesystem::remove_all(pattern);
}

// Without a lock file the game still starts, and says why once: the entry and the kit both ask.
TEST(OsInstanceLock, UnusableFolderDoesNotStopTheGame) {
  EXPECT_TRUE(OsAcquireInstanceLock(L"/no/such/save/folder"));
  OsReleaseInstanceLock();
  const std::string out = StderrOf([] {
    OsAcquireInstanceLock(L"/no/such/save/folder");
    OsAcquireInstanceLock(L"/no/such/save/folder");
    std::exit(0);
  });
  EXPECT_EQ(Count(out, "/no/such/save/folder/.instance.lock: No such file or directory; going on without it"),
            1u)
      << out;
}

// The lock file is the owner's alone, one an earlier build left readable to all too; a lock file
// that is a link leaves the mode of what it names as it is.
TEST(OsInstanceLock, TheLockFileIsTheOwnersAlone) {
  char pattern[] = "/tmp/vellamor-lock-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const auto modeOf = [](const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  ASSERT_TRUE(OsAcquireInstanceLock(Utf8ToWide(folder)));
  OsReleaseInstanceLock();
  EXPECT_EQ(modeOf(folder + "/.instance.lock"), 0600u) << "a new lock file";
  ASSERT_EQ(chmod((folder + "/.instance.lock").c_str(), 0644), 0);
  ASSERT_TRUE(OsAcquireInstanceLock(Utf8ToWide(folder)));
  OsReleaseInstanceLock();
  EXPECT_EQ(modeOf(folder + "/.instance.lock"), 0600u) << "an earlier lock file";

  std::filesystem::create_directory(folder + "/linked");
  std::filesystem::rename(folder + "/.instance.lock", folder + "/elsewhere");
  ASSERT_EQ(chmod((folder + "/elsewhere").c_str(), 0644), 0);
  std::filesystem::create_symlink(folder + "/elsewhere", folder + "/linked/.instance.lock");
  ASSERT_TRUE(OsAcquireInstanceLock(Utf8ToWide(folder + "/linked")));
  OsReleaseInstanceLock();
  EXPECT_EQ(modeOf(folder + "/elsewhere"), 0644u);
  std::filesystem::remove_all(folder);
}

// A folder too long to be the save folder keeps nothing, a lock file neither.
TEST(OsInstanceLock, AFolderTooLongToBeTheSaveFolderGetsNoLockFile) {
  char pattern[] = "/tmp/vellamor-lock-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = std::string(pattern) + "/";
  while (folder.size() < OS_SAVE_FOLDER_CHARS) folder += 'h';
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  EXPECT_TRUE(OsAcquireInstanceLock(Utf8ToWide(folder)));
  EXPECT_TRUE(OtherProcessGetsLock(Utf8ToWide(folder)));
  EXPECT_FALSE(std::filesystem::exists(folder + "/.instance.lock"));
  OsReleaseInstanceLock();
  std::filesystem::remove_all(pattern);
}

}  // namespace
