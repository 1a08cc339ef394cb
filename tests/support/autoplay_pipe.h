// Runs the build's vellamor-autoplay through the shell, for suites that play the real game and
// read back its captures or reports.
#pragma once

#include <cstdio>
#include <string>

namespace test_support {

// args: the command line after the program's name, quoted as the shell reads it. Standard output
// and error are collected into out; the result is pclose's status (0 for a clean exit).
inline int RunAutoplay(const std::string& args, std::string* out) {
  const std::string command = std::string(VELLAMOR_BIN_DIR) + "/vellamor-autoplay " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, got);
  return pclose(pipe);
}

}  // namespace test_support
