// Reading of Windows-style profile (INI) files, the way the game has always read them:
// "[section]" lines, "key = value" lines, ';' comment lines; section and key names compare
// without regard to ASCII case and may contain spaces; values are trimmed, lose one pair of
// matching surrounding quotes and are cut to the caller's buffer (255 characters by default).
// Files may be UTF-8 (with or without a byte-order mark) or UTF-16LE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CIniEntry {
  std::wstring key;
  std::wstring value;  // trimmed, quotes not yet removed
};

struct CIniSection {
  std::wstring name;
  std::vector<CIniEntry> entries;
};

struct CIniFile {
  std::vector<CIniSection> sections;  // in file order; the first of equal names is the one read
};

// Capacity of the value buffer the game passes: values come back with at most 255 characters.
constexpr size_t INI_VALUE_CAPACITY = 256;

void IniParse(const uint8_t* bytes, size_t size, CIniFile& ini);
// False when the file cannot be read (the INI then reads as empty).
// Settings files are short: a larger one is refused unread.
constexpr size_t INI_FILE_MAX_BYTES = 16 * 1024;
bool IniLoad(const std::wstring& path, CIniFile& ini);

// The value of a key, or fallback when the section or key is missing; at most capacity - 1
// characters (capacity 0 gives "").
std::wstring IniGetString(const CIniFile& ini, const std::wstring& section, const std::wstring& key,
                          const std::wstring& fallback, size_t capacity = INI_VALUE_CAPACITY);
// The leading decimal integer of a value (optional sign); fallback when the section or key is
// missing or the value is empty; 0 when the value does not start with a number.
int32_t IniGetInt(const CIniFile& ini, const std::wstring& section, const std::wstring& key,
                  int32_t fallback);

// One-shot forms on a file path, as the game calls them.
std::wstring OsGetProfileString(const std::wstring& section, const std::wstring& key,
                                const std::wstring& fallback, const std::wstring& path,
                                size_t capacity = INI_VALUE_CAPACITY);
int32_t OsGetProfileInt(const std::wstring& section, const std::wstring& key, int32_t fallback,
                        const std::wstring& path);
