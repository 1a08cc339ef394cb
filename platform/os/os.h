// Operating-system services: folders, files, text conversion, ticks, the instance lock, INI files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- folders ----
// The per-user data folder (XDG_DATA_HOME, else ~/.local/share), without a trailing separator.
std::wstring OsGetUserDataFolder();
bool OsCreateDirectory(const std::wstring& path);   // true when it exists afterwards
std::wstring OsGetProgramFolder();                  // folder of the running executable
bool OsSetCurrentDirectory(const std::wstring& path);
bool OsFileExists(const std::wstring& path);
// Names (not paths) of the regular files in a folder, sorted.
std::vector<std::wstring> OsListFiles(const std::wstring& folder);

// ---- files ----
bool OsReadFile(const std::wstring& path, std::vector<uint8_t>& bytes);
// Writes a temporary file beside the target, checks every byte, flushes and renames it over
// the target. mode is the permission of a new file. False (and a log line) on any failure.
bool OsWriteFileAtomic(const std::wstring& path, const void* data, size_t size, unsigned mode = 0644);

// ---- text ----
// Invalid input becomes U+FFFD.
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);
std::wstring Utf16ToWide(const uint16_t* units, size_t count);
std::vector<uint16_t> WideToUtf16(const std::wstring& wide);

// ---- time ----
uint32_t OsGetTickCount();               // milliseconds; follows the kit's clock when one is set
void OsSetTickSource(uint32_t (*source)());

// ---- instance lock ----
// Takes an advisory lock on "<folder>/.instance.lock"; false when another process holds it.
bool OsAcquireInstanceLock(const std::wstring& folder);
void OsReleaseInstanceLock();

// ---- fonts ----
// File in the data tree that stands for a face name the game asks for ("" when unknown).
std::string OsFontFileForFace(const std::wstring& face);
// Embedded font resources 999 and 998: a handle to remember and remove at exit.
int OsAddFontResource(int resourceId);
void OsRemoveFontResource(int handle);

// ---- logging ----
void OsLog(const char* format, ...);    // to standard error, one line
