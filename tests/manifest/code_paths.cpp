#include "code_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::vector<Literal> ExtractLiterals(const std::string& s) {
  std::vector<Literal> out;
  int line = 1;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      ++line;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) line += s[i++] == '\n';
      ++i;
    } else if (c == '\'') {
      // A character literal: skip it so '"' never starts a string.
      ++i;
      while (i < s.size() && s[i] != '\'') i += s[i] == '\\' ? 2 : 1;
    } else if (c == '"') {
      if (i > 0 && s[i - 1] == 'R') {
        // Raw string R"delim( ... )delim"
        size_t open = s.find('(', i);
        std::string delim = s.substr(i + 1, open - i - 1);
        size_t close = s.find(")" + delim + "\"", open);
        if (open == std::string::npos || close == std::string::npos) break;
        out.push_back({s.substr(open + 1, close - open - 1), i, line});
        line += int(std::count(s.begin() + long(i), s.begin() + long(close), '\n'));
        i = close + delim.size() + 1;
        continue;
      }
      size_t start = i;
      std::string text;
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          char e = s[++i];
          text += e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? '\0' : e;  // \\ and \" stand for themselves
        } else {
          text += s[i];
        }
      }
      out.push_back({text, start, line});
    }
  }
  return out;
}

std::string NormaliseLiteral(const std::string& literal) {
  std::string p = literal;
  std::replace(p.begin(), p.end(), '\\', '/');
  while (p.starts_with("./")) p.erase(0, 2);
  std::string out;
  for (char c : p)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  return out;
}

namespace {

const char* const kDataFolders[] = {"texture/", "sound/",  "bgm/",  "csv/",
                                    "script/",  "system/", "font/", "model/"};
const char* const kExtensions[] = {".bmp", ".BMP", ".png", ".wav", ".WAV", ".mp3",
                                   ".MP3", ".txt", ".otf", ".ttf", ".mv1"};

bool IsDataPath(const std::string& norm) {
  for (const char* f : kDataFolders)
    if (norm.starts_with(f)) return true;
  return false;
}

bool HasDataExtension(const std::string& s) {
  for (const char* e : kExtensions)
    if (s.ends_with(e)) return true;
  return false;
}

// Effect objects load their frames from this folder by an image base: a world folder, a
// backslash and a stem (which may sit in folders of its own, "etc\\starfall\\blue"), with the
// frame number and ".bmp" appended.
const char* const kObjectFolder = "texture/オブジェクト/";

bool IsObjectImageBase(const std::string& literal) {
  const size_t slash = literal.find('\\');
  if (slash == std::string::npos || slash == 0 || slash + 1 >= literal.size()) return false;
  for (size_t i = 0; i < literal.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(literal[i]);
    if (i == slash) continue;
    // A folder inside the stem: never doubled, never last.
    if (i > slash && c == '\\' && literal[i - 1] != '\\' && i + 1 < literal.size()) continue;
    const bool ok = i < slash ? (std::islower(c) || std::isdigit(c)) : (std::isalnum(c) || c == '_');
    if (!ok) return false;
  }
  return true;
}

std::string RegexEscape(const std::string& s) {
  static const std::string special = R"(.^$|()[]{}*+?\)";
  std::string out;
  for (char c : s) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// "%s", "%d", "%02d" and the like become a wildcard; the text between stays literal.
bool PatternFromFormat(const std::string& norm, CodePath& cp) {
  std::string re;
  bool any = false;
  size_t firstVar = std::string::npos, lastVarEnd = 0;
  for (size_t i = 0; i < norm.size(); ++i) {
    if (norm[i] == '%' && i + 1 < norm.size()) {
      size_t j = i + 1;
      while (j < norm.size() && (std::isdigit(static_cast<unsigned char>(norm[j])) || norm[j] == '.')) ++j;
      if (j < norm.size() && (norm[j] == 's' || norm[j] == 'd')) {
        re += norm[j] == 's' ? "[^/]+" : "[0-9]+";
        if (firstVar == std::string::npos) firstVar = i;
        lastVarEnd = j + 1;
        any = true;
        i = j;
        continue;
      }
    }
    re += RegexEscape(std::string(1, norm[i]));
  }
  if (!any) return false;
  cp.pattern = true;
  cp.match = std::regex(re);
  cp.prefix = norm.substr(0, firstVar);
  cp.suffix = norm.substr(lastVarEnd);
  return true;
}

}  // namespace

std::vector<CodePath> ScanCodePaths(const std::string& root, const std::vector<std::string>& folders) {
  std::vector<CodePath> out;
  std::vector<fs::path> files;
  for (const auto& folder : folders) {
    fs::path dir = fs::path(root) / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      auto ext = it->path().extension().string();
      if (it->is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".inc"))
        files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::vector<Literal> lits = ExtractLiterals(text);
    std::string rel = fs::relative(file, root).string();
    for (size_t k = 0; k < lits.size(); ++k) {
      std::string norm = NormaliseLiteral(lits[k].text);
      // The effect services' own "kind\\colour" literals are animation folders, not image bases.
      if (rel.rfind("skills/effects/", 0) != 0 && IsObjectImageBase(lits[k].text)) {
        // An effect object's image base ("zubbi\\penguinR"): its first frame must exist, and
        // the frames after it are named too.
        CodePath first;
        first.where = rel + ":" + std::to_string(lits[k].line);
        first.path = std::string(kObjectFolder) + norm + "00.bmp";
        out.push_back(first);
        CodePath frames = first;
        frames.pattern = true;
        frames.prefix = std::string(kObjectFolder) + norm;
        frames.suffix = ".bmp";
        frames.path = frames.prefix + "NN.bmp";
        frames.match = std::regex(RegexEscape(frames.prefix) + "[0-9]{2}\\.bmp");
        out.push_back(frames);
        continue;
      }
      if (!IsDataPath(norm)) continue;
      CodePath cp;
      cp.where = rel + ":" + std::to_string(lits[k].line);
      cp.path = norm;
      // The object folder's frame format takes an image base with its world folder; the bases
      // the scripts pass name those files (above), so the format itself names nothing more.
      if (norm.rfind(kObjectFolder, 0) == 0 && norm.find('%') != std::string::npos) continue;
      if (norm.find('%') != std::string::npos && PatternFromFormat(norm, cp)) {
        out.push_back(cp);
        continue;
      }
      if (HasDataExtension(norm)) {
        out.push_back(cp);
        continue;
      }
      // A folder joined to a name at run time: the suffixes are the literals that follow it
      // closely in the same source ("_00.bmp", ".wav").
      bool joined = false;
      for (size_t m = k + 1; m < lits.size() && lits[m].offset < lits[k].offset + 600; ++m) {
        const std::string& s = lits[m].text;
        if (IsDataPath(NormaliseLiteral(s)) || !HasDataExtension(s) || s.find('/') != std::string::npos ||
            s.find('\\') != std::string::npos)
          continue;
        CodePath j = cp;
        j.pattern = true;
        j.prefix = norm;
        j.suffix = s;
        j.path = norm + "*" + s;
        j.match = std::regex(RegexEscape(norm) + "[^/]+" + RegexEscape(s));
        out.push_back(j);
        joined = true;
      }
      if (!joined) {
        // A folder whose files are chosen by data (battle scripts name their music): any file
        // below it counts as named.
        cp.pattern = true;
        cp.prefix = norm;
        cp.path = norm + "**";
        cp.match = std::regex(RegexEscape(norm) + ".+");
        out.push_back(cp);
      }
    }
  }
  return out;
}
