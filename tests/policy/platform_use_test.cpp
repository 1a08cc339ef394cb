// The game reaches the machine only through platform/: no SDL, socket or SQLite header, and no
// direct use of the C library's files, clock or random generator in the game's folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Scans the sources in these folders for direct use of the machine and fails with a list of what
// it finds. The text first has its comments and literals blanked, then goes line by line against a
// table of regular expressions. One test gives the scanner single lines with known answers, the
// other runs it over the real tree. A folder outside this list is not scanned, so platform/ itself
// may use what the rules forbid.
const char* const kGameFolders[] = {"app", "shell", "data", "battle", "skills", "story", "online"};

struct CRule {
  const char* what;
  std::regex pattern;
};

// Builds the table on the first call and returns the same one afterwards, since FindViolations
// asks for it on each line and compiling regular expressions is slow.
const std::vector<CRule>& Rules() {
  // Names that must not be called: not preceded by a letter, digit, '_', '.', '>' or ':' (a
  // member or a qualified name of our own), optionally with std:: or :: in front.
  auto call = [](const char* names) {
    // The group in front must match too. In runtime( the n before time fits no alternative, and in
    // CSkill::rand( the :: follows a letter, so neither is found, while std::rand( is. Blanks
    // before the bracket are allowed, as in clock ().
    return std::regex(std::string("(^|[^A-Za-z0-9_.>:]|std::|[^A-Za-z0-9_:]::)(") + names + R"()\s*\()");
  };
  // One line can break several rules: srand((unsigned)time(NULL)); is reported for the clock and
  // for the random generator. The name remove is not among the file functions, as the pattern
  // would also match the std::remove algorithm.
  static const std::vector<CRule> rules = {
      {"SDL header", std::regex(R"(#\s*include\s*[<"](SDL2?/)?SDL[A-Za-z0-9_]*\.h[>"])")},
      {"socket header",
       std::regex(
           R"(#\s*include\s*[<"](sys/socket|netinet/[a-z_]+|arpa/inet|netdb|sys/un|winsock2?|ws2tcpip)\.h[>"])")},
      {"SQLite header", std::regex(R"(#\s*include\s*[<"]sqlite3(ext)?\.h[>"])")},
      {"POSIX file or clock header",
       std::regex(R"(#\s*include\s*[<"](fcntl|unistd|dirent|sys/stat|sys/time|sys/file|time)\.h[>"])")},
      {"C++ file stream or clock header", std::regex(R"(#\s*include\s*<(fstream|ctime|chrono|filesystem)>)")},
      {"C file function",
       call("fopen|_wfopen|fopen_s|_wfopen_s|freopen|fdopen|fclose|fread|fwrite|fgets|fgetws|fputs|fputws|"
            "fgetc|fputc|fprintf|fwprintf|fscanf|fwscanf|fseek|ftell|rewind|fflush|tmpfile|rename|"
            "open|creat|opendir|readdir|mkdir|rmdir|unlink|chdir|getcwd")},
      {"file stream", std::regex(R"(std::(i|o)?fstream|std::filesystem|\bfs::)")},
      {"C clock",
       call("time|clock|gettimeofday|clock_gettime|localtime|gmtime|mktime|difftime|sleep|usleep|nanosleep")},
      {"std::chrono clock", std::regex(R"(std::chrono::)")},
      {"C random generator", call("rand|srand|random|srandom|drand48|srand48|lrand48|rand_r")},
      {"nondeterministic random source", std::regex(R"(std::random_device)")},
  };
  return rules;
}

// The text with comments, string and character literals blanked out, lines kept in place.
std::string StripCommentsAndLiterals(const std::string& text) {
  // Blanks replace characters one for one in a copy, so lines and columns still match the original
  // text.
  std::string out = text;
  enum { CODE, LINE_COMMENT, BLOCK_COMMENT, STRING, CHAR } state = CODE;
  for (size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    char next = i + 1 < out.size() ? out[i + 1] : '\0';
    switch (state) {
      case CODE:
        if (c == '/' && next == '/') {
          state = LINE_COMMENT;
          out[i] = ' ';
        } else if (c == '/' && next == '*') {
          state = BLOCK_COMMENT;
          out[i] = ' ';
        } else if (c == '"') {
          // An #include's "file.h" must stay visible; any other string is blanked.
          size_t lineStart = i == 0 ? std::string::npos : out.rfind('\n', i - 1);
          lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
          static const std::regex include(R"(^\s*#\s*include\s*$)");
          if (!std::regex_match(out.substr(lineStart, i - lineStart), include)) state = STRING;
        } else if (c == '\'') {
          // Character literals need their own state so that a double quote inside one does not
          // open a string and hide the code after it.
          state = CHAR;
        }
        break;
      case LINE_COMMENT:
        if (c == '\n')
          state = CODE;
        else
          out[i] = ' ';
        break;
      // Newlines inside the comment stay, or the line numbers counted in FindViolations would fall
      // behind the source.
      case BLOCK_COMMENT:
        if (c == '*' && next == '/') {
          out[i] = out[i + 1] = ' ';
          ++i;
          state = CODE;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
      case STRING:
      case CHAR:
        if (c == '\\') {
          out[i] = ' ';
          // The escaped character is passed over with its backslash, so an escaped quote does not
          // end the literal. A newline after the backslash is kept for the line count.
          if (i + 1 < out.size() && out[i + 1] != '\n') out[++i] = ' ';
        } else if ((state == STRING && c == '"') || (state == CHAR && c == '\'')) {
          state = CODE;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
    }
  }
  return out;
}

// "file:line: what: text" for every forbidden use in a source text.
std::vector<std::string> FindViolations(const std::string& name, const std::string& source) {
  std::vector<std::string> found;
  // Both texts are read in step: the rules are tried on the stripped line, and the report shows
  // the line as written. This works because stripping keeps each newline.
  std::istringstream lines(StripCommentsAndLiterals(source));
  std::istringstream original(source);
  std::string line, originalLine;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::getline(original, originalLine);
    for (const CRule& rule : Rules()) {
      if (std::regex_search(line, rule.pattern)) {
        found.push_back(name + ":" + std::to_string(number) + ": " + rule.what + ": " + originalLine);
      }
    }
  }
  return found;
}

TEST(PlatformUse, TheScannerSeesWhatItMust) {
  const struct {
    const char* line;
    bool flagged;
  } cases[] = {
      {"#include <SDL.h>", true},
      {"#include <SDL2/SDL_mixer.h>", true},
      {"#include \"SDL_ttf.h\"", true},
      {"#include <sys/socket.h>", true},
      {"#include <netinet/in.h>", true},
      {"#include <sqlite3.h>", true},
      {"#include <fstream>", true},
      {"#include <ctime>", true},
      {"#include <unistd.h>", true},
      {"FILE* f = fopen(path, \"rb\");", true},
      {"size_t n = fread(buf, 1, 4, f);", true},
      {"  fwrite(buf, 1, 4, f);", true},
      {"std::ifstream in(path);", true},
      {"srand((unsigned)time(NULL));", true},
      {"int r = rand() % 6;", true},
      {"int r = std::rand();", true},
      {"long t = ::time(nullptr);", true},
      {"clock_t c = clock ();", true},
      {"auto t = std::chrono::steady_clock::now();", true},
      {"std::random_device rd;", true},
      {"#include \"platform/kit/kit.h\"", false},
      {"#include <cstdio>", false},
      {"int t = GetTickMs();", false},
      {"int r = RandomUpTo(5);", false},
      {"int x = NextRandom();", false},
      {"phase.time(3); battle->clock(1); CSkill::rand(2);", false},
      {"int runtime(int); int playtime = 0; int operand(int);", false},
      {"// fopen(\"x\") is not used here", false},
      {"/* rand() */ int y = 0;", false},
      {"const wchar_t* s = L\"time(\";", false},
      {"swprintf(buf, 64, L\"%d\", value); std::snprintf(b, 8, \"%d\", 1);", false},
      {"OsReadFile(path, bytes); OsWriteFileAtomic(path, data, size);", false},
      {"char c = '\"'; int n = rand();", true},
      {"v.erase(std::remove(v.begin(), v.end(), 0), v.end());", false},
      {"#define NAME \"fopen(\"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!FindViolations("case.cpp", c.line).empty(), c.flagged) << c.line;
  }
  // Block comments across lines and line numbers of what is found.
  const std::string source = "/* fopen(a)\n rand() */\nint ok;\nint bad = rand();\n";
  const std::vector<std::string> found = FindViolations("x.cpp", source);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].rfind("x.cpp:4: C random generator", 0), 0u) << found[0];
}

TEST(PlatformUse, GameFoldersCallOnlyThePlatformLayer) {
  const fs::path root = VELLAMOR_SOURCE_DIR;
  std::vector<std::string> violations;
  int scanned = 0;
  for (const char* folder : kGameFolders) {
    // A folder may be absent; the check on scanned below fails only when no source file was found
    // at all.
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc"))
        continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const auto found = FindViolations(fs::relative(entry.path(), root).string(), text.str());
      violations.insert(violations.end(), found.begin(), found.end());
      ++scanned;
    }
  }
  EXPECT_GT(scanned, 0) << "the game folders were not found under " << root;
  std::string report;
  for (const auto& v : violations) report += v + "\n";
  EXPECT_TRUE(violations.empty()) << "calls that belong in platform/:\n" << report;
}

}  // namespace
