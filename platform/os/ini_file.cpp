// Profile (INI) file reading.
#include "platform/os/ini_file.h"

#include "platform/os/byte_fields.h"
#include "platform/os/os.h"

namespace {

// Decodes the file to wide text: UTF-16LE by its byte-order mark (or, without one, by a zero
// high byte in the first unit, as editors save ASCII text), otherwise UTF-8.
std::wstring DecodeIniText(const uint8_t* bytes, size_t size) {
  // An empty file arrives here with size 0 and possibly a null pointer, as data() of an empty
  // vector may be null.
  if (!bytes || size == 0) return std::wstring();
  bool utf16 = false;
  size_t start = 0;
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    utf16 = true;
    // The mark is skipped because, if kept as a character, it would stand before the first '[' and
    // hide that section line from IniParse.
    start = 2;
  } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    start = 3;
  } else if (size >= 2 && bytes[0] != 0 && bytes[1] == 0) {
    utf16 = true;
  }
  if (utf16) {
    // An odd last byte is dropped: a mark and five bytes give two units.
    size_t count = (size - start) / 2;
    std::vector<uint16_t> units(count);
    for (size_t i = 0; i < count; ++i) units[i] = GetUint16(bytes + start + 2 * i);
    return Utf16ToWide(units.data(), units.size());
  }
  return Utf8ToWide(std::string(reinterpret_cast<const char*>(bytes) + start, size - start));
}

bool IsIniSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f';
}

std::wstring Trim(const std::wstring& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsIniSpace(text[begin])) ++begin;
  while (end > begin && IsIniSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Only A to Z fold, whatever the locale, so "Ä" and "ä" remain different names.
wchar_t FoldAscii(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The result points into ini and holds only while its sections and entries are left unchanged. The
// first of several equal keys wins.
const CIniEntry* FindEntry(const CIniFile& ini, const std::wstring& section, const std::wstring& key) {
  const std::wstring wantSection = Trim(section);
  const std::wstring wantKey = Trim(key);
  for (const CIniSection& s : ini.sections) {
    if (!SameName(s.name, wantSection)) continue;
    for (const CIniEntry& e : s.entries)
      if (SameName(e.key, wantKey)) return &e;
    // The search ends with the first section of that name, even when the key is missing there and
    // a later section of the same name has it.
    return nullptr;
  }
  return nullptr;
}

}  // namespace

// Replaces whatever ini held. Lines are taken one by one, and each key goes to the section opened
// last; lines that fit no form are skipped without an error.
void IniParse(const uint8_t* bytes, size_t size, CIniFile& ini) {
  ini.sections.clear();
  const std::wstring text = DecodeIniText(bytes, size);
  CIniSection* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != L'\n' && text[end] != L'\r') ++end;
    const std::wstring line = Trim(text.substr(pos, end - pos));
    pos = end;
    // CR LF is consumed as one line end, while a lone CR or a lone LF also ends a line.
    if (pos < text.size() && text[pos] == L'\r') ++pos;
    if (pos < text.size() && text[pos] == L'\n') ++pos;

    if (line.empty() || line[0] == L';') continue;
    if (line[0] == L'[') {
      size_t close = line.find(L']');
      // Without a closing bracket the rest of the line is the name; text after the bracket is
      // ignored. For "[ab]" close is 3, so two characters are taken.
      std::wstring name = Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
      ini.sections.push_back(CIniSection{name, {}});
      // Growing the vector may move its sections, so the pointer is taken anew after each
      // push_back.
      current = &ini.sections.back();
      continue;
    }
    size_t equals = line.find(L'=');
    // Keys before the first section line have nowhere to go and are dropped. The first '=' splits
    // the line, so "a=b=c" gives key "a" and value "b=c".
    if (!current || equals == std::wstring::npos) continue;
    current->entries.push_back(CIniEntry{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
  }
}

bool IniLoad(const std::wstring& path, CIniFile& ini) {
  // Cleared before the read, so that a failed load cannot leave the sections of an earlier file
  // behind.
  ini.sections.clear();
  std::vector<uint8_t> bytes;
  if (!OsReadFile(path, bytes, INI_FILE_MAX_BYTES)) return false;
  IniParse(bytes.data(), bytes.size(), ini);
  return true;
}

std::wstring IniGetString(const CIniFile& ini, const std::wstring& section, const std::wstring& key,
                          const std::wstring& fallback, size_t capacity) {
  if (capacity == 0) return std::wstring();
  const CIniEntry* entry = FindEntry(ini, section, key);
  std::wstring value = entry ? entry->value : fallback;
  // Quotes come off before the cut to capacity, while the closing one is still at the end. A
  // fallback keeps its quotes, and a value of one lone quote is too short to be a pair.
  if (entry && value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.size() > capacity - 1) value.resize(capacity - 1);
  return value;
}

int32_t IniGetInt(const CIniFile& ini, const std::wstring& section, const std::wstring& key,
                  int32_t fallback) {
  const CIniEntry* entry = FindEntry(ini, section, key);
  if (!entry) return fallback;
  // Going through IniGetString removes the quotes, so a quoted "12" reads as 12, and "" in quotes
  // counts as empty.
  const std::wstring value = IniGetString(ini, section, key, L"");
  if (value.empty()) return fallback;
  size_t i = 0;
  bool negative = false;
  if (value[i] == L'+' || value[i] == L'-') negative = value[i++] == L'-';
  // Unsigned arithmetic: an overlong number wraps instead of overflowing.
  uint32_t result = 0;
  // Stops at the first character that is no digit: "12px" gives 12, and a lone "-" gives 0.
  // Wrapping is modulo 2^32, so "4294967297" gives 1.
  for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i)
    result = result * 10u + static_cast<uint32_t>(value[i] - L'0');
  // Negating while still unsigned lets "-2147483648" through without signed overflow.
  if (negative) result = 0u - result;
  return static_cast<int32_t>(result);
}

std::wstring OsGetProfileString(const std::wstring& section, const std::wstring& key,
                                const std::wstring& fallback, const std::wstring& path, size_t capacity) {
  CIniFile ini;
  // The result can be ignored because a failed load leaves ini empty, and the lookup then answers
  // the fallback. The file is read and parsed anew on each call.
  IniLoad(path, ini);
  return IniGetString(ini, section, key, fallback, capacity);
}

int32_t OsGetProfileInt(const std::wstring& section, const std::wstring& key, int32_t fallback,
                        const std::wstring& path) {
  CIniFile ini;
  IniLoad(path, ini);
  return IniGetInt(ini, section, key, fallback);
}
