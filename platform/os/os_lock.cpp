// The one-instance rule: an advisory lock on a file in the save folder, held until released
// or until the process ends (the system drops it then, even after a crash).
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/os/os.h"
#include "platform/os/os_paths.h"

namespace {
std::mutex g_LockMutex;
int g_LockFd = -1;
pid_t g_LockPid = 0;
std::string g_LockPath;
// The lock file last gone without: the kit asks again for the same folder right after the
// entry, and the log has already told why.
std::string g_SkippedPath;

bool GoOnWithout(const std::string& path, const char* why) {
  if (path != g_SkippedPath) OsLog("instance lock %s: %s; going on without it", path.c_str(), why);
  g_SkippedPath = path;
  return true;
}

// A forked child shares the parent's open lock file; it holds nothing of its own. Unlocking
// that shared file would free the parent's lock, so the child only forgets it.
void ForgetInheritedLock() {
  if (g_LockFd >= 0 && g_LockPid != getpid()) {
    close(g_LockFd);
    g_LockFd = -1;
    g_LockPath.clear();
  }
}
// A lock file an earlier program made readable to all becomes the owner's alone, like every
// file in the save folder. Only the folder's own file: a link there may name a file elsewhere.
void MakePrivate(int fd, const std::string& path) {
  struct stat opened, entry;
  if (fstat(fd, &opened) != 0 || (opened.st_mode & 07777) == OS_FILE_MODE_PRIVATE) return;
  if (lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode) || entry.st_dev != opened.st_dev ||
      entry.st_ino != opened.st_ino)
    return;
  if (fchmod(fd, OS_FILE_MODE_PRIVATE) != 0)
    OsLog("instance lock %s: cannot make it private: %s", path.c_str(), strerror(errno));
}
}  // namespace

bool OsAcquireInstanceLock(const std::wstring& folder) {
  std::lock_guard<std::mutex> guard(g_LockMutex);
  std::string path = OsNativePath(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  path += "/.instance.lock";
  if (!OsSaveFolderFits(folder))
    return GoOnWithout(path, "the save folder's path is too long to keep files in");
  ForgetInheritedLock();
  if (g_LockFd >= 0) {
    if (path == g_LockPath) return true;
    flock(g_LockFd, LOCK_UN);
    close(g_LockFd);
    g_LockFd = -1;
  }
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, OS_FILE_MODE_PRIVATE);
  if (fd < 0) {
    // Without a usable save folder nothing can be saved anyway; starting is better than refusing.
    return GoOnWithout(path, strerror(errno));
  }
  MakePrivate(fd, path);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      OsLog("another instance is running on %s", path.c_str());
      return false;
    }
    return GoOnWithout(path, strerror(error));
  }
  g_LockFd = fd;
  g_SkippedPath.clear();
  g_LockPid = getpid();
  g_LockPath = path;
  return true;
}

void OsReleaseInstanceLock() {
  std::lock_guard<std::mutex> guard(g_LockMutex);
  ForgetInheritedLock();
  g_SkippedPath.clear();
  if (g_LockFd < 0) return;
  flock(g_LockFd, LOCK_UN);
  close(g_LockFd);
  g_LockFd = -1;
  g_LockPath.clear();
}
