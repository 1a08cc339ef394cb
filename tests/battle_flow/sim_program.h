// vellamor-simulate run as a program, for the tests that read what it prints.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct SimRun {
  int status = -1;
  std::string out;
};

// Runs it with these arguments; `stderrTo` is the shell's redirection of standard error
// ("2>&1" reads it with standard output).
inline SimRun Simulate(const std::string& args, const std::string& stderrTo = "2>&1") {
  const std::string command = std::string(VELLAMOR_BIN_DIR) + "/vellamor-simulate " + args + " " + stderrTo;
  SimRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  run.status = pclose(pipe);
  return run;
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
