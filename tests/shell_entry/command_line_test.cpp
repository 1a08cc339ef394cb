// The game's command line: --help and --version answer and end the program before anything
// starts; any other argument is refused. Answered in process, then by the real executable on an
// empty data home, which it must leave empty.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_line.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandLine, HelpAndVersionAnswerAndAnythingElseIsRefused) {
  struct Case {
    std::vector<std::string> args;
    bool start;
    int status;
    const char* out;  // a line the standard output holds ("" none)
    const char* err;  // a line the standard error holds ("" none)
  };
  const Case cases[] = {
      {{}, true, 0, "", ""},
      {{"--help"}, false, 0, "usage: vellamor [--help | --version]", ""},
      {{"-h"}, false, 0, "usage: vellamor [--help | --version]", ""},
      {{"--version"}, false, 0, "vellamor 1.1 (files and online play of version 1105)", ""},
      {{"--fullscreen"}, false, 2, "", "vellamor: unknown argument --fullscreen"},
      {{"--help", "--version"}, false, 2, "", "vellamor: too many arguments"},
      {{""}, false, 2, "", "vellamor: unknown argument "},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += "[" + a + "]";
    SCOPED_TRACE(name);
    const CCommandLineAnswer answer = AnswerCommandLine(c.args);
    EXPECT_EQ(answer.start, c.start);
    EXPECT_EQ(answer.exitStatus, c.status);
    if (*c.out) {
      EXPECT_NE(answer.output.find(std::string(c.out) + "\n"), std::string::npos) << answer.output;
    } else {
      EXPECT_EQ(answer.output, "");
    }
    if (*c.err) {
      EXPECT_EQ(answer.error.rfind(std::string(c.err) + "\n", 0), 0u) << answer.error;
      EXPECT_NE(answer.error.find("usage: vellamor"), std::string::npos) << "the refusal shows the usage";
    } else {
      EXPECT_EQ(answer.error, "");
    }
  }
  // The help names the tools a player or modder has.
  const std::string help = AnswerCommandLine({"--help"}).output;
  for (const char* tool : {"vellamor-lobbyd", "vellamor-autoplay", "vellamor-simulate", "XDG_DATA_HOME"})
    EXPECT_NE(help.find(tool), std::string::npos) << tool;
}

struct CRun {
  int status = -1;
  std::string out, err;
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game executable with one argument, its data home in an empty folder, no display.
CRun RunGame(const fs::path& dir, const std::string& arg) {
  const std::string game = std::string(VELLAMOR_GAME_DIR) + "/vellamor";
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("VELLAMOR_HEADLESS", "1", 1);  // should it start after all, it opens no window
    unsetenv("DISPLAY");
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(126);
    execl(game.c_str(), game.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  CRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

TEST(CommandLine, TheGameAnswersAndEndsWithoutMakingItsSaveFolder) {
  char pattern[] = "/tmp/vellamor-command-line-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  fs::create_directories(dir / "home");
  struct Case {
    const char* arg;
    int status;
    bool toOut;
    const char* start;  // how the answer begins
  };
  const Case cases[] = {{"--help", 0, true, "usage: vellamor"},
                        {"--version", 0, true, "vellamor 1.1"},
                        {"--bogus", 2, false, "vellamor: unknown argument --bogus"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const CRun run = RunGame(dir, c.arg);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ((c.toOut ? run.out : run.err).rfind(c.start, 0), 0u) << run.out << run.err;
    EXPECT_EQ((c.toOut ? run.err : run.out), "");
    EXPECT_TRUE(fs::is_empty(dir / "home")) << "nothing is made in the data home";
  }
  fs::remove_all(dir);
}

}  // namespace
