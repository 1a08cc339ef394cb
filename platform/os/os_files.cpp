// Whole-file reading and the atomic write every saved file goes through.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/os/os.h"
#include "platform/os/os_paths.h"

namespace {

std::atomic<unsigned> g_TempCounter{0};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// "<name>.tmp.<pid>.<n>": the temporary files OsWriteFileAtomic makes.
bool ParseTempName(const char* name, unsigned long& pid) {
  const char* tmp = std::strstr(name, ".tmp.");
  if (!tmp || tmp == name) return false;
  while (const char* later = std::strstr(tmp + 1, ".tmp.")) tmp = later;
  const char* p = tmp + 5;
  auto digits = [&](unsigned long& value) {
    if (*p < '0' || *p > '9') return false;
    value = 0;
    for (int n = 0; *p >= '0' && *p <= '9'; ++p, ++n) {
      if (n >= 10) return false;
      value = value * 10 + static_cast<unsigned long>(*p - '0');
    }
    return true;
  };
  unsigned long counter = 0;
  if (!digits(pid) || *p++ != '.' || !digits(counter)) return false;
  return *p == '\0';
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// The folder a path lies in with every link of it resolved; empty when it does not exist.
std::string RealFolderOf(const std::string& path) {
  char* real = realpath(FolderOf(path).c_str(), nullptr);
  if (!real) return "";
  std::string folder = real;
  free(real);
  return folder;
}

// What a write to path replaces. A path that is no symbolic link is the game's own entry and is
// written in place. A link is written through to the file it names, so that a player's link to
// a file in a synced folder stays a link. The rename then replaces an entry of the folder the
// link points into, which may be any folder of the machine: so what the link names must be a
// regular file, or be missing from the link's own folder (a file the player means to have made
// there). Anything else is refused, with the reason.
bool ResolveWriteTarget(const std::string& path, std::string& target, std::string& refusal) {
  target = path;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::string next(4096, '\0');
    const ssize_t n = readlink(current.c_str(), next.data(), next.size());
    if (n <= 0 || static_cast<size_t>(n) >= next.size()) {
      refusal = "its link cannot be read";
      return false;
    }
    next.resize(static_cast<size_t>(n));
    if (next[0] != '/') {
      const size_t slash = current.rfind('/');
      next = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
    }
    if (lstat(next.c_str(), &st) != 0) {
      const int error = errno;
      const std::string folder = error == ENOENT ? RealFolderOf(next) : std::string();
      if (!folder.empty() && folder == RealFolderOf(path)) {
        target = next;
        return true;
      }
      refusal = "it links to " + next +
                (error == ENOENT ? ", which does not exist, outside the link's own folder"
                                 : ": " + std::string(strerror(error)));
      return false;
    }
    if (S_ISREG(st.st_mode)) {
      target = next;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      refusal = "it links to " + next + ", " + KindOf(st.st_mode) + ", not a regular file";
      return false;
    }
    current = next;
  }
  refusal = "its links go round in a loop";
  return false;
}

// A refused link is told once a run: the game writes its settings and saves again and again.
std::mutex g_RefusedLock;
std::set<std::string> g_RefusedLinks;

void TellRefusedOnce(const std::string& path, const std::string& refusal) {
  std::lock_guard<std::mutex> guard(g_RefusedLock);
  if (g_RefusedLinks.insert(path).second) {
    OsLog("write %s: refused, %s; the link and what it names are left as they are", path.c_str(),
          refusal.c_str());
  }
}

// The name of a path's last part.
std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The rule of ResolveWriteTarget again, for what the link at native names (target), looked at in
// the opened folder the write lands in: a regular file, or nothing in the link's own folder.
bool LinkTargetStillWritable(int folder, const std::string& native, const std::string& target,
                             std::string& refusal) {
  struct stat st;
  if (fstatat(folder, NameOf(target).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISREG(st.st_mode)) return true;
    refusal = "it links to " + target + ", now " + KindOf(st.st_mode) + ", not a regular file";
    return false;
  }
  struct stat opened, own;
  if (errno == ENOENT && fstat(folder, &opened) == 0 && stat(FolderOf(native).c_str(), &own) == 0 &&
      opened.st_dev == own.st_dev && opened.st_ino == own.st_ino)
    return true;
  refusal = "it links to " + target + ", now missing outside the link's own folder";
  return false;
}

// The write itself, every step relative to the opened folder of target. native is the path the
// caller named; when it differs from target, it is a link through which the write goes.
bool WriteInFolder(int folder, const std::string& native, const std::string& target, const void* data,
                   size_t size, unsigned mode) {
  const std::string name = NameOf(target);
  const bool throughLink = target != native;
  std::string refusal;
  if (throughLink && !LinkTargetStillWritable(folder, native, target, refusal)) {
    TellRefusedOnce(native, refusal);
    return false;
  }
  struct stat old;
  if (fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(old.st_mode)) {
    OsLog("write %s: is a folder", target.c_str());
    return false;
  }

  // The temporary file lives in the target's folder so that the rename never crosses file
  // systems, and is a new file: the file gets mode whatever the one it replaces had.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = name + ".tmp." + std::to_string(getpid()) + "." + std::to_string(g_TempCounter++);
    fd = openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    OsLog("write %s: cannot create a temporary file: %s", target.c_str(), strerror(errno));
    return false;
  }

  const char* step = nullptr;
  if (!WriteAll(fd, static_cast<const uint8_t*>(data), size)) {
    step = "write";
  } else if (fchmod(fd, mode) != 0) {
    step = "chmod";
  } else if (fsync(fd) != 0) {
    step = "fsync";
  }
  int savedErrno = errno;
  struct stat written;
  if (!step && (fstat(fd, &written) != 0 || static_cast<size_t>(written.st_size) != size)) {
    // Every byte must be on disk before the old file is replaced.
    step = "size check";
    savedErrno = EIO;
  }
  if (close(fd) != 0 && !step) {
    step = "close";
    savedErrno = errno;
  }
  if (!step && throughLink && !LinkTargetStillWritable(folder, native, target, refusal)) {
    // What the link names was swapped while the file was written.
    unlinkat(folder, temp.c_str(), 0);
    TellRefusedOnce(native, refusal);
    return false;
  }
  if (!step && renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
    step = "rename";
    savedErrno = errno;
  }
  if (step) {
    unlinkat(folder, temp.c_str(), 0);
    OsLog("write %s: %s failed: %s", target.c_str(), step, strerror(savedErrno));
    return false;
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  fsync(folder);
  return true;
}
}  // namespace

bool OsReadFile(const std::wstring& path, std::vector<uint8_t>& bytes, size_t maxBytes) {
  return OsReadNativeFile(OsNativePath(path), bytes, maxBytes);
}

bool OsReadNativeFile(const std::string& native, std::vector<uint8_t>& bytes, size_t maxBytes) {
  bytes.clear();
  // O_NONBLOCK: opening a pipe with no writer, or a device, must not wait; only a regular file
  // is read, and for one the flag changes nothing.
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    OsLog("read %s: not a regular file", native.c_str());
    return false;
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    OsLog("read %s: %lld bytes, more than the %zu this file may hold; refused", native.c_str(),
          static_cast<long long>(st.st_size), maxBytes);
    return false;
  }
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (static_cast<size_t>(n) > maxBytes - bytes.size()) {
      close(fd);
      bytes.clear();
      OsLog("read %s: grew past %zu bytes; refused", native.c_str(), maxBytes);
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  close(fd);
  return true;
}

bool OsPathTaken(const std::wstring& path) {
  const std::string native = OsNativePath(path);
  struct stat st;
  return !native.empty() && (lstat(native.c_str(), &st) == 0 || errno != ENOENT);
}

int OsRemoveStaleTempFiles(const std::wstring& folder) {
  std::string native = OsNativePath(folder);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  DIR* dir = opendir(native.empty() ? "." : native.c_str());
  if (!dir) return 0;
  int removed = 0;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    unsigned long pid = 0;
    if (!ParseTempName(entry->d_name, pid)) continue;
    if (pid == static_cast<unsigned long>(getpid())) continue;
    if (pid <= static_cast<unsigned long>(INT32_MAX) &&
        (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
      continue;  // its writer may still be at work
    stale.push_back(entry->d_name);
  }
  for (const std::string& name : stale) {
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(dirfd(dir), name.c_str(), 0) == 0) {
      OsLog("removed %s/%s, left by a save that did not finish", native.c_str(), name.c_str());
      ++removed;
    }
  }
  closedir(dir);
  return removed;
}

bool OsWriteFileAtomic(const std::wstring& path, const void* data, size_t size, unsigned mode) {
  const std::string native = OsNativePath(path);
  std::string target, refusal;
  if (!ResolveWriteTarget(native, target, refusal)) {
    TellRefusedOnce(native, refusal);
    return false;
  }
  if (target.empty() || target.back() == '/') {
    OsLog("write %s: not a file path", target.c_str());
    return false;
  }
  if (size > 0 && !data) {
    OsLog("write %s: no data", target.c_str());
    return false;
  }

  // The target's folder is opened once, and everything after (the checks, the temporary file,
  // the rename) happens relative to it: a folder on the path swapped for a link meanwhile is
  // never followed, the file lands in the folder that was checked.
  int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not listed is still written in; only the flush of the
  // rename needs it readable.
  if (folder < 0 && errno == EACCES)
    folder = open(FolderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    OsLog("write %s: cannot open its folder: %s", target.c_str(), strerror(errno));
    return false;
  }
  const bool written = WriteInFolder(folder, native, target, data, size, mode & 07777);
  close(folder);
  return written;
}
