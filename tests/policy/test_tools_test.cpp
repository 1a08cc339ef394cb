// Every program a test folder's tests run is built before that folder's test program, so that
// building one test program alone is enough to run all of its tests. A program counts as run
// when a folder's sources (or the support headers they include) name it as a path's last part
// in a string (the first test's cases show which).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "policy/layer_rules.h"

namespace fs = std::filesystem;

namespace {

// The programs of `programs` that the text names as a path's last part in a string: right after
// a slash or an opening quote, and followed by a quote, a blank or the string's end.
std::set<std::string> ProgramsNamed(const std::string& text, const std::set<std::string>& programs) {
  std::set<std::string> named;
  for (const std::string& program : programs) {
    const std::regex use("[/\"]" + program + "[\"' ]");
    if (std::regex_search(text, use)) named.insert(program);
  }
  return named;
}

// "folder: program" for each program a folder's text names that the folder does not depend on.
std::vector<std::string> UndeclaredPrograms(const std::map<std::string, std::string>& folderText,
                                            const std::map<std::string, std::set<std::string>>& declared,
                                            const std::set<std::string>& programs) {
  std::vector<std::string> found;
  for (const auto& [folder, text] : folderText) {
    const auto it = declared.find(folder);
    for (const std::string& program : ProgramsNamed(text, programs)) {
      if (it == declared.end() || !it->second.count(program)) found.push_back(folder + ": " + program);
    }
  }
  return found;
}

// The fixture's programs are made up, so that this file names none of the real ones.
TEST(TestTools, AProgramIsRunWhereAStringNamesItAsAPathsLastPart) {
  const std::set<std::string> programs = {"game", "game-player", "bench_load"};
  const struct {
    const char* text;
    std::set<std::string> named;
  } cases[] = {
      {R"(std::string(VELLAMOR_BIN_DIR) + "/bench_load";)", {"bench_load"}},
      {R"(VELLAMOR_BIN_DIR + "/game-player " + args)", {"game-player"}},
      {R"(fs::path(VELLAMOR_BIN_DIR) / "game-player", dir_)", {"game-player"}},
      {R"("'" + dir_ + "/bin/game-player' --data-home")", {"game-player"}},
      {R"(std::string(VELLAMOR_GAME_DIR) + "/game";)", {"game"}},
      // Not programs: a temporary folder's name, a comment, a longer name.
      {R"(char pattern[] = "/tmp/game-results-XXXXXX";)", {}},
      {"// for the full minute: bench_load --seconds 60.", {}},
      {R"("/bench_load_old")", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramsNamed(c.text, programs), c.named) << c.text;

  EXPECT_EQ(UndeclaredPrograms({{"load", R"(+ "/bench_load";)"}, {"e2e", R"(+ "/game";)"}},
                               {{"load", {"game"}}, {"e2e", {"game"}}}, programs),
            std::vector<std::string>{"load: bench_load"});
}

TEST(TestTools, EveryProgramATestRunsIsBuiltBeforeItsTestProgram) {
  const fs::path source = VELLAMOR_SOURCE_DIR;
  const fs::path build = fs::path(VELLAMOR_LAYER_LINKS).parent_path();

  // The programs: the game's, the service's and the tools' executables, and the benchmarks.
  std::set<std::string> programs;
  for (const CLinkTarget& t : ParseLinkGraph(ReadText(VELLAMOR_LAYER_LINKS), source.generic_string()))
    if (t.type == "EXECUTABLE") programs.insert(t.name);
  for (const auto& entry : fs::directory_iterator(source / "bench"))
    if (entry.path().extension() == ".cpp") programs.insert("bench_" + entry.path().stem().string());
  const auto benches = std::count_if(programs.begin(), programs.end(),
                                     [](const std::string& p) { return p.starts_with("bench_"); });
  ASSERT_GT(benches, 0) << "no benchmarks in " << source / "bench";
  ASSERT_GT(programs.size(), static_cast<size_t>(benches)) << "no executables in " << VELLAMOR_LAYER_LINKS;

  // What each test program is built after.
  std::map<std::string, std::set<std::string>> declared;
  std::istringstream lines(ReadText(build / "test_tools.txt"));
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::set<std::string>& tools = declared[line.substr(0, tab)];
    std::istringstream list(line.substr(tab + 1));
    for (std::string tool; std::getline(list, tool, ';');) tools.insert(tool);
  }
  ASSERT_TRUE(declared.count("lobbyd")) << "no test programs in " << build / "test_tools.txt";

  // Each folder's sources, with the support headers they include.
  std::map<std::string, std::string> folderText;
  const std::regex supportInclude("#include \"support/([a-z_]+\\.h)\"");
  for (const auto& folder : fs::directory_iterator(source / "tests")) {
    const std::string name = folder.path().filename().string();
    if (!folder.is_directory() || name == "support") continue;
    std::string& text = folderText[name];
    for (const auto& file : fs::recursive_directory_iterator(folder.path())) {
      if (!file.is_regular_file() || !IsSourceFile(file.path().generic_string())) continue;
      const std::string body = ReadText(file.path());
      text += body;
      for (std::sregex_iterator m(body.begin(), body.end(), supportInclude), end; m != end; ++m)
        text += ReadText(source / "tests" / "support" / (*m)[1].str());
    }
  }

  const std::vector<std::string> found = UndeclaredPrograms(folderText, declared, programs);
  std::string out;
  for (const std::string& line : found) out += line + "\n";
  EXPECT_TRUE(found.empty()) << "run by a test but not built before its program:\n" << out;
}

}  // namespace
