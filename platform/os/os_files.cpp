// Whole-file reading and the atomic write every saved file goes through.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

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

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool OsReadFile(const std::wstring& path, std::vector<uint8_t>& bytes) {
  return OsReadNativeFile(OsNativePath(path), bytes);
}

bool OsReadNativeFile(const std::string& native, std::vector<uint8_t>& bytes) {
  bytes.clear();
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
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
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  close(fd);
  return true;
}

bool OsWriteFileAtomic(const std::wstring& path, const void* data, size_t size, unsigned mode) {
  const std::string target = OsNativePath(path);
  if (target.empty() || target.back() == '/') {
    OsLog("write %s: not a file path", target.c_str());
    return false;
  }
  if (size > 0 && !data) {
    OsLog("write %s: no data", target.c_str());
    return false;
  }

  // A file that already exists keeps its permissions; a new one gets mode.
  unsigned fileMode = mode & 07777;
  struct stat old;
  if (stat(target.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) {
      OsLog("write %s: is a folder", target.c_str());
      return false;
    }
    fileMode = old.st_mode & 07777;
  }

  // The temporary file lives in the target's folder so that rename never crosses file systems.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(g_TempCounter++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    OsLog("write %s: cannot create a temporary file: %s", target.c_str(), strerror(errno));
    return false;
  }

  const char* step = nullptr;
  if (!WriteAll(fd, static_cast<const uint8_t*>(data), size)) {
    step = "write";
  } else if (fchmod(fd, fileMode) != 0) {
    step = "chmod";
  } else if (fsync(fd) != 0) {
    step = "fsync";
  }
  int savedErrno = errno;
  if (close(fd) != 0 && !step) {
    step = "close";
    savedErrno = errno;
  }
  if (!step) {
    // Every byte must be on disk before the old file is replaced.
    struct stat written;
    if (stat(temp.c_str(), &written) != 0 || static_cast<size_t>(written.st_size) != size) {
      step = "size check";
      savedErrno = EIO;
    }
  }
  if (!step && rename(temp.c_str(), target.c_str()) != 0) {
    step = "rename";
    savedErrno = errno;
  }
  if (step) {
    unlink(temp.c_str());
    OsLog("write %s: %s failed: %s", target.c_str(), step, strerror(savedErrno));
    return false;
  }

  // Make the rename itself durable; a failure here leaves a complete file either way.
  int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}
