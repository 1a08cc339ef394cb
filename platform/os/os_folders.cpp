// Folders: the per-user data folder and the save folder in it, the program's folder, the current
// directory, listings.
#include <dirent.h>
#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/os/os.h"
#include "platform/os/os_paths.h"

namespace {

// Answers folder questions through POSIX calls, with wide paths at the interface. Paths that reach
// the file system go through OsNativePath first, so callers may pass backslashes. The save folder
// is built on the user data folder, which is worked out from the environment again on each call; a
// relative one therefore has to be fixed by OsMakeUserDataFolderAbsolute before the current
// directory changes. The program folder override is the only state kept here, guarded by its
// mutex.
std::mutex g_ProgramFolderLock;
std::wstring g_ProgramFolderOverride;

// A lone "/" survives, so the root never turns into an empty path: "/a//" gives "/a" and "//"
// gives "/".
std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string OsNativePath(const std::wstring& path) {
  std::string native = WideToUtf8(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::wstring OsGetUserDataFolder() {
  // The same folder SDL_GetPrefPath builds on: $XDG_DATA_HOME, else $HOME/.local/share.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A variable set to nothing counts as unset, as does HOME below.
  if (xdg && *xdg) return Utf8ToWide(StripTrailingSeparators(xdg));
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    home = ".";
  }
  return Utf8ToWide(StripTrailingSeparators(home) + "/.local/share");
}

std::wstring OsGetSaveFolder() {
  return OsGetUserDataFolder() + L"/Quillmoor/Vellamor!";
}

bool OsSaveFolderFits(const std::wstring& folder) {
  return folder.size() < OS_SAVE_FOLDER_CHARS;
}

void OsMakeUserDataFolderAbsolute() {
  const std::string folder = OsNativePath(OsGetUserDataFolder());
  if (folder.empty() || folder[0] == '/') return;
  const std::string current = OsNativePath(OsGetCurrentDirectory());
  if (current.empty()) return;
  // The result goes into the environment because OsGetUserDataFolder reads it from there. With
  // "data" and the current directory /home/u it becomes /home/u/data, which later directory
  // changes no longer move.
  setenv("XDG_DATA_HOME", (StripTrailingSeparators(current) + "/" + folder).c_str(), 1);
}

// Missing parents are made too: on a fresh account even ~/.local/share may not exist yet.
// Folders are private to the user, as SDL_GetPrefPath makes them.
bool OsCreateDirectory(const std::wstring& path) {
  const std::string native = StripTrailingSeparators(OsNativePath(path));
  if (native.empty()) return false;
  // Searching from 1 skips a leading slash, so no empty part reaches mkdir: "/a/b" makes "/a",
  // then, at npos, the whole "/a/b".
  for (size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
    const std::string part = native.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // mkdir gives EEXIST for a plain file too, so the final path is checked to be a directory.
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::wstring OsGetProgramFolder() {
  {
    std::lock_guard<std::mutex> lock(g_ProgramFolderLock);
    if (!g_ProgramFolderOverride.empty()) return g_ProgramFolderOverride;
  }
  std::string exe(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n <= 0) return L".";
  // readlink adds no terminator; its return value gives the length.
  exe.resize(static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return L".";
  if (slash == 0) return L"/";
  return Utf8ToWide(exe.substr(0, slash));
}

void OsSetProgramFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> lock(g_ProgramFolderLock);
  g_ProgramFolderOverride = folder;
}

bool OsSetCurrentDirectory(const std::wstring& path) {
  std::string native = OsNativePath(path);
  return !native.empty() && chdir(native.c_str()) == 0;
}

std::wstring OsGetCurrentDirectory() {
  std::string buffer(4096, '\0');
  if (!getcwd(buffer.data(), buffer.size())) return L"";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return Utf8ToWide(buffer);
}

bool OsFileExists(const std::wstring& path) {
  std::string native = OsNativePath(path);
  struct stat st;
  return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool OsDirectoryExists(const std::wstring& path) {
  std::string native = OsNativePath(path);
  struct stat st;
  return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::wstring> OsListFiles(const std::wstring& folder) {
  std::vector<std::wstring> names;
  std::string native = StripTrailingSeparators(OsNativePath(folder));
  DIR* dir = opendir(native.empty() ? "." : native.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // Flag 0 follows links: a link to a regular file is listed, a broken one skipped.
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(Utf8ToWide(name));
  }
  closedir(dir);
  // readdir promises no order; sorting makes the listing repeatable.
  std::sort(names.begin(), names.end());
  return names;
}
