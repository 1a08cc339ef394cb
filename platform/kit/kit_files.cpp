// The data tree: data paths as the game writes them, their resolution on disk (exactly, then
// case-insensitively per folder), zip archives standing in for missing top folders, and the
// text files the game reads line by line or with ScanFile.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/kit/kit_internal.h"
#include "platform/os/os.h"

namespace {

// Nothing the game ships comes near this; a damaged or hostile archive entry that claims more
// is refused instead of being inflated into memory.
constexpr uint64_t kMaxArchiveEntryBytes = 1ull << 30;

struct ArchiveSettings {
  bool enabled = false;
  std::string key;
  std::string extension = "dat";
};

struct DataTree {
  std::mutex lock;
  ArchiveSettings archives;
  std::map<std::string, zip_t*> openArchives;  // by file-system path; null: could not be opened

  // Archives read without a running kit (tools, tests) are closed at exit.
  ~DataTree() {
    for (auto& [path, archive] : openArchives) {
      if (archive) zip_discard(archive);
    }
  }
};

DataTree& Tree() {
  static DataTree tree;
  return tree;
}

struct TextFile {
  std::wstring text;  // decoded code points
  size_t pos = 0;
};

std::map<int, TextFile>& Files() {
  static std::map<int, TextFile> files;
  return files;
}

void WipeString(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

// ---- paths -------------------------------------------------------------------------------

std::vector<std::string> SplitNormalised(const std::string& rel) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t slash = rel.find('/', start);
    if (slash == std::string::npos) slash = rel.size();
    parts.push_back(rel.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool StatIs(const std::string& path, bool wantDirectory) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return wantDirectory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// Lower case of the letters whose case Windows folds in file names, enough for the names a
// data tree holds: ASCII, Latin-1, Greek, Cyrillic and the full-width Latin letters.
char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

std::wstring FoldName(const std::string& utf8) {
  std::wstring wide = Utf8ToWide(utf8);
  for (wchar_t& c : wide) c = static_cast<wchar_t>(FoldCase(static_cast<char32_t>(c)));
  return wide;
}

// The entry of a folder named like `name` apart from letter case, preferring an exact match;
// "" when there is none. Among several case variants the first in byte order wins, so the
// answer does not depend on the order the file system lists them in.
std::string FindEntry(const std::string& folder, const std::string& name, bool wantDirectory) {
  std::string exact = JoinPath(folder, name);
  if (StatIs(exact, wantDirectory)) return exact;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return "";
  const std::wstring wanted = FoldName(name);
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (FoldName(candidate) == wanted) matches.push_back(candidate);
  }
  closedir(dir);
  std::sort(matches.begin(), matches.end());
  for (const std::string& match : matches) {
    std::string path = JoinPath(folder, match);
    if (StatIs(path, wantDirectory)) return path;
  }
  return "";
}

// The data tree is the program's folder (tools and tests move it with OsSetProgramFolder).
std::string DataRoot() {
  return WideToUtf8(OsGetProgramFolder());
}

// Walks the components of a normalised path from the root. Returns the file-system path of the
// file, or "" and sets *missingTop when the first folder is not on disk at all.
std::string ResolveOnDisk(const std::string& root, const std::vector<std::string>& parts, bool* missingTop) {
  *missingTop = false;
  std::string path = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string next = FindEntry(path, parts[i], !last);
    if (next.empty()) {
      if (i == 0 && !last) *missingTop = true;
      return "";
    }
    path = next;
  }
  return path;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes) {
  return OsReadNativeFile(path, bytes, maxBytes);
}

// ---- archives ----------------------------------------------------------------------------

zip_t* OpenArchive(DataTree& tree, const std::string& path) {
  auto found = tree.openArchives.find(path);
  if (found != tree.openArchives.end()) return found->second;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) OsLog("kit: archive %s cannot be opened (libzip error %d)", path.c_str(), error);
  tree.openArchives[path] = archive;
  return archive;
}

bool ReadFromArchive(const std::string& root, const std::vector<std::string>& parts,
                     std::vector<uint8_t>& bytes, size_t maxBytes) {
  maxBytes = std::min<uint64_t>(maxBytes, kMaxArchiveEntryBytes);
  DataTree& tree = Tree();
  std::lock_guard<std::mutex> guard(tree.lock);
  if (!tree.archives.enabled || parts.size() < 2) return false;
  std::string archivePath = FindEntry(root, parts[0] + "." + tree.archives.extension, false);
  if (archivePath.empty()) return false;
  zip_t* archive = OpenArchive(tree, archivePath);
  if (!archive) return false;

  // Entries are stored relative to the folder the archive stands for.
  std::string entry;
  for (size_t i = 1; i < parts.size(); ++i) entry += (i > 1 ? "/" : "") + parts[i];
  zip_int64_t index = zip_name_locate(archive, entry.c_str(), 0);
  if (index < 0) index = zip_name_locate(archive, entry.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return false;

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) return false;
  if ((st.valid & ZIP_STAT_SIZE) && st.size > maxBytes) {
    OsLog("kit: archive entry %s is too large", entry.c_str());
    return false;
  }
  zip_file_t* file = tree.archives.key.empty()
                         ? zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0)
                         : zip_fopen_index_encrypted(archive, static_cast<zip_uint64_t>(index), 0,
                                                     tree.archives.key.c_str());
  if (!file) {
    OsLog("kit: archive entry %s cannot be opened: %s", entry.c_str(), zip_strerror(archive));
    return false;
  }
  bytes.clear();
  if (st.valid & ZIP_STAT_SIZE) bytes.reserve(static_cast<size_t>(st.size));
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // Closing reports a failed checksum or authentication code of the entry.
  if (zip_fclose(file) != 0) ok = false;
  if (ok && (st.valid & ZIP_STAT_SIZE) && bytes.size() != st.size) ok = false;
  if (!ok) {
    OsLog("kit: archive entry %s is damaged or the key is wrong", entry.c_str());
    bytes.clear();
  }
  return ok;
}

// ---- text files --------------------------------------------------------------------------

// UTF-16LE bytes to code points; a lone surrogate or a final odd byte becomes U+FFFD.
std::wstring DecodeUtf16Le(const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> units(bytes.size() / 2);
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  std::wstring text = Utf16ToWide(units.data(), units.size());
  if (bytes.size() % 2) text += L'\xFFFD';
  return text;
}

TextFile* FindFile(int handle) {
  auto found = Files().find(handle);
  return found == Files().end() ? nullptr : &found->second;
}

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' || c == 0x3000;
}

// The scanner behind ScanFile: one pass over the format, reading from the file's position.
class Scanner {
 public:
  explicit Scanner(TextFile& file) : file_(file) {}

  int Run(const wchar_t* format, va_list args) {
    int stored = 0;
    for (const wchar_t* f = format; *f;) {
      if (IsBlank(*f)) {
        while (IsBlank(*f)) ++f;
        SkipBlanks();
        continue;
      }
      if (*f != L'%' || f[1] == L'%') {
        const wchar_t literal = *f == L'%' ? L'%' : *f;
        f += *f == L'%' ? 2 : 1;
        if (AtEnd()) return Fail(stored);
        if (Peek() != literal) return stored;
        ++file_.pos;
        continue;
      }
      ++f;
      size_t width = 0;
      while (*f >= L'0' && *f <= L'9') width = std::min<size_t>(width * 10 + (*f++ - L'0'), 1u << 20);
      bool isLong = false;
      if (*f == L'l') {
        isLong = true;
        ++f;
      }
      const wchar_t conversion = *f ? *f++ : 0;
      SkipBlanks();
      if (AtEnd()) return Fail(stored);
      bool ok = false;
      switch (conversion) {
        case L'd':
          if (isLong) return stored;  // long is 8 bytes here: never write an int into one
          ok = ReadInt(va_arg(args, int*));
          break;
        case L'f':
          ok = isLong ? ReadFloat(va_arg(args, double*)) : ReadFloat(va_arg(args, float*));
          break;
        case L's':
          ok = ReadWord(va_arg(args, wchar_t*), width ? width : 259);
          break;
        default:
          return stored;  // a conversion this scanner does not know: stop like a mismatch
      }
      if (!ok) return stored;
      ++stored;
    }
    return stored;
  }

 private:
  bool AtEnd() const { return file_.pos >= file_.text.size(); }
  wchar_t Peek() const { return file_.text[file_.pos]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++file_.pos;
  }
  static int Fail(int stored) { return stored ? stored : -1; }

  // ASCII text of a number starting at the position, of the characters `accept` allows.
  template <typename Accept>
  std::string TakeNumberText(Accept accept) {
    std::string digits;
    size_t p = file_.pos;
    while (p < file_.text.size() && digits.size() < 400 && accept(digits, file_.text[p])) {
      digits += static_cast<char>(file_.text[p]);
      ++p;
    }
    return digits;
  }

  bool ReadInt(int* out) {
    std::string text = TakeNumberText([](const std::string& sofar, wchar_t c) {
      if (c >= L'0' && c <= L'9') return true;
      return sofar.empty() && (c == L'-' || c == L'+');
    });
    const size_t signLength = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (text.size() == signLength) return false;
    long long value = 0;
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) value = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
    file_.pos += text.size();
    *out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    (void)end;
    return true;
  }

  template <typename Real>
  bool ReadFloat(Real* out) {
    bool seenDot = false, seenExponent = false, seenDigit = false;
    std::string text = TakeNumberText([&](const std::string& sofar, wchar_t c) {
      const char last = sofar.empty() ? 0 : sofar.back();
      if (c >= L'0' && c <= L'9') return seenDigit = true;
      if ((c == L'-' || c == L'+') && (sofar.empty() || last == 'e' || last == 'E')) return true;
      if (c == L'.' && !seenDot && !seenExponent) return seenDot = true;
      if ((c == L'e' || c == L'E') && seenDigit && !seenExponent) return seenExponent = true;
      return false;
    });
    if (!seenDigit) return false;
    Real value = 0;
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    // The longest prefix that is a number counts ("1e-" reads as 1, like scanf would).
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) return false;
    if (error == std::errc::result_out_of_range) {
      value = static_cast<Real>(std::strtod(std::string(begin, end).c_str(), nullptr));
    }
    file_.pos += static_cast<size_t>(end - text.data());
    *out = value;
    return true;
  }

  // One word up to a blank. Characters past the limit are read and dropped, so the rest of a
  // long word never spills into the next conversion.
  bool ReadWord(wchar_t* out, size_t limit) {
    size_t n = 0;
    while (!AtEnd() && !IsBlank(Peek())) {
      if (n < limit) out[n++] = Peek();
      ++file_.pos;
    }
    out[n] = 0;
    return n > 0;
  }

  TextFile& file_;
};

}  // namespace

// ---- settings ----------------------------------------------------------------------------

int UseArchiveFiles(int on) {
  DataTree& tree = Tree();
  std::lock_guard<std::mutex> guard(tree.lock);
  tree.archives.enabled = on != 0;
  return 0;
}

int SetArchiveKey(const char* key) {
  DataTree& tree = Tree();
  std::lock_guard<std::mutex> guard(tree.lock);
  WipeString(tree.archives.key);
  tree.archives.key = key ? key : "";
  return 0;
}

int SetArchiveExtension(const wchar_t* ext) {
  std::string extension = ext ? WideToUtf8(ext) : "";
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  // The extension becomes part of a file name next to the data folders: never a path.
  if (extension.empty() || extension.find_first_of("/\\") != std::string::npos || extension == "." ||
      extension == "..") {
    return -1;
  }
  DataTree& tree = Tree();
  std::lock_guard<std::mutex> guard(tree.lock);
  tree.archives.extension = extension;
  return 0;
}

void KitFilesShutdown() {
  Files().clear();
  DataTree& tree = Tree();
  std::lock_guard<std::mutex> guard(tree.lock);
  for (auto& [path, archive] : tree.openArchives) {
    if (archive) zip_discard(archive);
  }
  tree.openArchives.clear();
}

// ---- paths -------------------------------------------------------------------------------

std::string NormaliseDataPath(const wchar_t* path) {
  if (!path) return "";
  std::string utf8 = WideToUtf8(path);
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  // Absolute paths, drive letters and device names are not part of the data tree.
  if (utf8.empty() || utf8[0] == '/') return "";
  if (utf8.size() >= 2 && utf8[1] == ':') return "";
  std::vector<std::string> kept;
  for (std::string& part : SplitNormalised(utf8)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (kept.empty()) return "";  // above the data root
      kept.pop_back();
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string out;
  for (const std::string& part : kept) out += (out.empty() ? "" : "/") + part;
  return out;
}

std::string KitResolveDataPath(const wchar_t* path) {
  std::string rel = NormaliseDataPath(path);
  if (rel.empty()) return "";
  bool missingTop = false;
  return ResolveOnDisk(DataRoot(), SplitNormalised(rel), &missingTop);
}

bool ReadDataFile(const wchar_t* path, std::vector<uint8_t>& bytes, size_t maxBytes) {
  bytes.clear();
  std::string rel = NormaliseDataPath(path);
  if (rel.empty()) return false;
  const std::string root = DataRoot();
  const std::vector<std::string> parts = SplitNormalised(rel);
  bool missingTop = false;
  std::string onDisk = ResolveOnDisk(root, parts, &missingTop);
  if (!onDisk.empty()) return ReadWholeFile(onDisk, bytes, maxBytes);
  if (missingTop) return ReadFromArchive(root, parts, bytes, maxBytes);
  return false;
}

// ---- text files --------------------------------------------------------------------------

int OpenFileRead(const wchar_t* path, int /*async*/) {
  std::vector<uint8_t> bytes;
  if (!ReadDataFile(path, bytes)) return 0;
  TextFile file;
  file.text = DecodeUtf16Le(bytes);
  if (!file.text.empty() && file.text[0] == 0xFEFF) file.pos = 1;
  const int handle = KitNewHandle();
  Files()[handle] = std::move(file);
  return handle;
}

bool KitReleaseFile(int handle) {
  return Files().erase(handle) > 0;
}

int ReadLine(int handle, wchar_t* buffer, int maxChars) {
  TextFile* file = FindFile(handle);
  if (!file || !buffer || maxChars <= 0) return -1;
  if (file->pos >= file->text.size()) {
    buffer[0] = 0;
    return -1;
  }
  const std::wstring& text = file->text;
  size_t end = text.find(L'\n', file->pos);
  const size_t next = end == std::wstring::npos ? text.size() : end + 1;
  if (end == std::wstring::npos) end = text.size();
  if (end > file->pos && text[end - 1] == L'\r' && end < text.size()) --end;
  // One call reads one line: what does not fit in the buffer is dropped with the line.
  const size_t count = std::min(end - file->pos, static_cast<size_t>(maxChars - 1));
  std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(file->pos), count, buffer);
  buffer[count] = 0;
  file->pos = next;
  return static_cast<int>(count);
}

int IsFileEnd(int handle) {
  TextFile* file = FindFile(handle);
  return !file || file->pos >= file->text.size() ? 1 : 0;
}

int ScanFile(int handle, const wchar_t* format, ...) {
  TextFile* file = FindFile(handle);
  if (!file || !format) return -1;
  va_list args;
  va_start(args, format);
  const int result = Scanner(*file).Run(format, args);
  va_end(args);
  return result;
}
