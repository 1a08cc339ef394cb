// vellamor-simulate as a program: its closing line, its log, and the same log for the same
// arguments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/random_table.h"
#include "platform/os/os.h"
#include "sim_program.h"

namespace fs = std::filesystem;

namespace {

fs::path TempFile(const std::string& name) {
  return fs::temp_directory_path() / ("vellamor_simulate_" + std::to_string(getpid()) + "_" + name);
}

const std::string kParties =
    "--party0 CHR_ZUBBI:20,CHR_PINDRA:20,CHR_IKKADU:20 --party1 CHR_FENNORY_F:20,CHR_BODRIGO:20,CHR_WIBBO:20";

TEST(Simulate, TheSameArgumentsWriteTheSameLogByteForByte) {
  const fs::path a = TempFile("a.jsonl");
  const fs::path b = TempFile("b.jsonl");
  const std::string args = kParties + " --battles 3 --start-ms 5000 --max-turns 12";
  const SimRun first = Simulate(args + " --log " + a.string());
  const SimRun second = Simulate(args + " --log " + b.string());
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(first.out, second.out);
  const std::string log = ReadAll(a);
  EXPECT_EQ(log, ReadAll(b));
  EXPECT_NE(log.find("{\"ev\":\"turn\",\"battle\":0,\"turn\":1,"), std::string::npos);
  EXPECT_NE(log.find("{\"ev\":\"action\",\"battle\":2,"), std::string::npos);
  EXPECT_NE(log.find("{\"ev\":\"end\",\"battle\":2,"), std::string::npos);

  // Each action's draws are the table's values from its cursor on: the scripts these cards run
  // draw nothing, so every number is drawn while the action settles, one after the other.
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  LoadRandomTable();
  OsSetProgramFolder(L"");
  std::istringstream lines(log);
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    const size_t cursorAt = line.find("\"cursor_before\":");
    if (cursorAt == std::string::npos) continue;
    const int cursor = std::atoi(line.c_str() + cursorAt + 16);
    const size_t drawsAt = line.find("\"draws\":[") + 9;
    std::istringstream draws(line.substr(drawsAt, line.find(']', drawsAt) - drawsAt));
    std::string value;
    for (int k = 0; std::getline(draws, value, ','); ++k) {
      EXPECT_EQ(std::atoi(value.c_str()), g_RandomTable[(cursor + k) % RANDOM_TABLE_SIZE]) << line;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);

  // Another start time gives other cursors, and so another log.
  const fs::path c = TempFile("c.jsonl");
  Simulate(kParties + " --battles 3 --start-ms 5001 --max-turns 12 --log " + c.string());
  EXPECT_NE(ReadAll(c), log);
  fs::remove(a);
  fs::remove(b);
  fs::remove(c);
}

// A battle still undecided at the turn limit (one turn is too short for either card to fall)
// ends as a draw; every line of the log is one record.
TEST(Simulate, UndecidedBattlesEndAsDrawsAtTheTurnLimit) {
  const fs::path log = TempFile("draw.jsonl");
  const SimRun run =
      Simulate("--party0 CHR_ZUBBI:5 --party1 CHR_WIBBO:5 --battles 2 --max-turns 1 --log " + log.string());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.rfind("battles=2 wins0=0 wins1=0 draws=2 turns=2 updates=", 0), 0u) << run.out;
  std::istringstream lines(ReadAll(log));
  std::string line;
  int turns = 0, ends = 0;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line.front(), '{');
    ASSERT_EQ(line.back(), '}');
    if (line.rfind("{\"ev\":\"turn\"", 0) == 0) ++turns;
    if (line.rfind("{\"ev\":\"end\"", 0) == 0) {
      ++ends;
      EXPECT_NE(line.find("\"winner\":-1,\"turns\":1,"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(turns, 2);
  EXPECT_EQ(ends, 2);
  fs::remove(log);
}

// A table of the data tree's format (UTF-16LE with a byte-order mark, CR LF) given with
// --random is the one every roll comes from.
TEST(Simulate, TheRandomTableCanBeGiven) {
  const fs::path table = TempFile("random.txt");
  {
    std::ofstream out(table, std::ios::binary);
    out.write("\xFF\xFE", 2);
    for (int i = 0; i < 1000; ++i) out.write("7\0\r\0\n\0", 6);
  }
  const fs::path log = TempFile("sevens.jsonl");
  const SimRun run =
      Simulate(kParties + " --max-turns 3 --random " + table.string() + " --log " + log.string());
  ASSERT_EQ(run.status, 0) << run.out;
  std::istringstream lines(ReadAll(log));
  std::string line;
  int actionsWithDraws = 0;
  while (std::getline(lines, line)) {
    const size_t at = line.find("\"draws\":[");
    if (at == std::string::npos) continue;
    const std::string draws = line.substr(at + 9, line.find(']', at) - at - 9);
    if (draws.empty()) continue;
    ++actionsWithDraws;
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_TRUE(draws[i] == '7' || draws[i] == ',') << line;
    }
  }
  EXPECT_GT(actionsWithDraws, 0);
  fs::remove(table);
  fs::remove(log);
}

TEST(Simulate, BadArgumentsAreRefused) {
  const char* const bad[] = {
      "--party0 CHR_ZUBBI:5",                        // no second party
      "--party0 CHR_ZUBBI:31 --party1 CHR_WIBBO:5",  // level
      "--party0 CHR_ZUBBI:0 --party1 CHR_WIBBO:5",
      "--party0 CHR_NOBODY:5 --party1 CHR_WIBBO:5",  // unknown card
      "--party0 CHR_ZUBBI --party1 CHR_WIBBO:5",     // no level
      "--party0 A:1,A:1,A:1,A:1,A:1,A:1,A:1 --party1 CHR_WIBBO:5",
      "--party0 CHR_ZUBBI:5 --party1 CHR_WIBBO:5 --battles x",
      "--party0 CHR_ZUBBI:5 --party1 CHR_WIBBO:5 --random /nonexistent/random.txt",
      "--party0 CHR_ZUBBI:5 --party1 CHR_WIBBO:5 --frobnicate 1",
  };
  for (const char* args : bad) {
    const SimRun run = Simulate(args);
    EXPECT_NE(run.status, 0) << args;
    EXPECT_EQ(run.out.find("battles="), std::string::npos) << args;
  }
}

}  // namespace
