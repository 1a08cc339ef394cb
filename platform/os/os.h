// Operating-system services: folders, files, text conversion, ticks, the instance lock, INI files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Paths are wide strings; a backslash in a path is read as a folder separator, so paths the
// game formats Windows-style ("%s\screen") work as they stand.

// ---- folders ----
// The per-user data folder (XDG_DATA_HOME, else ~/.local/share), without a trailing separator.
std::wstring OsGetUserDataFolder();
// Makes a relative XDG_DATA_HOME absolute against the current folder, once at start-up, so the
// data folder stays the same after the program changes its current folder.
void OsMakeUserDataFolderAbsolute();
bool OsCreateDirectory(const std::wstring& path);  // true when it exists afterwards
std::wstring OsGetProgramFolder();                 // folder of the running executable
// Tools that run the game from outside its folder (the headless runner) name the game folder
// here; OsGetProgramFolder then answers it. Empty: back to the executable's folder.
void OsSetProgramFolder(const std::wstring& folder);
bool OsSetCurrentDirectory(const std::wstring& path);
std::wstring OsGetCurrentDirectory();
bool OsFileExists(const std::wstring& path);  // a regular file
bool OsDirectoryExists(const std::wstring& path);
// Names (not paths) of the regular files in a folder, sorted.
std::vector<std::wstring> OsListFiles(const std::wstring& folder);

// ---- files ----
// Reads a whole regular file. Anything else at the path (a pipe, a device, a folder) is
// unreadable and is found so without blocking; a file larger than maxBytes is refused, with a
// log line, without being read.
bool OsReadFile(const std::wstring& path, std::vector<uint8_t>& bytes, size_t maxBytes = SIZE_MAX);
// The same for a path already in the file system's own (UTF-8) form.
bool OsReadNativeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes = SIZE_MAX);
// True when anything at all is at the path, even a dangling link or a pipe.
bool OsPathTaken(const std::wstring& path);
// The permission of every file the game writes: the owner's alone.
constexpr unsigned OS_FILE_MODE_PRIVATE = 0600;
// Writes a temporary file beside the target, checks every byte, flushes and renames it over
// the target, every step in the target's folder as it was opened once (a folder on the path
// swapped for a link meanwhile is not followed). The file has mode, whatever the file it
// replaces had. False (and a log line) on any failure. A target that is a symbolic link is
// written through it: the file it names is replaced, in that file's folder, and the link
// stays. A link that names anything but a regular file (a device, a pipe, a folder), or a
// missing file outside the link's own folder, is refused and left as it is, with one log line
// per path a run.
bool OsWriteFileAtomic(const std::wstring& path, const void* data, size_t size,
                       unsigned mode = OS_FILE_MODE_PRIVATE);
// Removes the temporary files ("<name>.tmp.<pid>.<n>") that writers which no longer run left
// in a folder, as a kill during a save does. Answers how many it removed.
int OsRemoveStaleTempFiles(const std::wstring& folder);

// ---- text ----
// Invalid input becomes U+FFFD.
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);
std::wstring Utf16ToWide(const uint16_t* units, size_t count);
std::vector<uint16_t> WideToUtf16(const std::wstring& wide);

// ---- time ----
uint32_t OsGetTickCount();  // milliseconds; follows the kit's clock when one is set
void OsSetTickSource(uint32_t (*source)());
// Milliseconds of a 64-bit monotonic clock, which never wraps. It follows a 64-bit source when
// one is set (tests), else the kit's clock widened past its wrap, else the system's.
uint64_t OsGetTickCount64();
void OsSetTickSource64(uint64_t (*source)());

// ---- the save folder ----
// Save folder paths are shorter than this many characters: the game's records hold them so.
constexpr size_t OS_SAVE_FOLDER_CHARS = 260;
// <data folder>/Quillmoor/Vellamor!, where the game keeps every file it writes.
std::wstring OsGetSaveFolder();
// False for a folder too long to be the save folder: the game keeps nothing in it then.
bool OsSaveFolderFits(const std::wstring& folder);

// ---- instance lock ----
// Takes an advisory lock on "<folder>/.instance.lock"; false when another process holds it.
// Calling it again for the same folder keeps the lock. When the lock file cannot be made at
// all (no such folder, no permission) it logs and answers true: the game still starts. A
// folder too long to be the save folder gets no lock file, with a log line: nothing is kept
// in it that two instances could fight over.
bool OsAcquireInstanceLock(const std::wstring& folder);
void OsReleaseInstanceLock();

// ---- fonts ----
// File in the data tree that stands for a face name the game asks for ("" when unknown).
std::string OsFontFileForFace(const std::wstring& face);
// The same at a pixel size: below 13 pixels the heavier face's one-bit glyphs fill the gaps of
// "m" and "w", so it names the lighter face's file there.
std::string OsFontFileForFace(const std::wstring& face, int size);
// File in the data tree whose glyphs stand in for the ones a face lacks (symbols, full-width
// letters); it may be absent.
std::string OsFallbackFontFile();
// Embedded font resources 999 and 998: a handle to remember and remove at exit.
int OsAddFontResource(int resourceId);
void OsRemoveFontResource(int handle);

// ---- logging ----
// To standard error, one line. One call site writes at most 10 lines a second; the rest are
// counted and told in one line when the second is over, or at exit.
void OsLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The program-wide trace: a line through the same log in a Debug build, nothing in any other.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
