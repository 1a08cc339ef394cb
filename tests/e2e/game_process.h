// Starting the game's programs as child processes for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct CRunResult {
  int status = -1;     // exit status, or -1 when it did not exit normally
  std::string output;  // standard output
  long maxRssKb = 0;   // the largest resident set of the program and of the children it waited for
};

// Runs a program to its end. env: extra "NAME=value" entries.
CRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {});
// Starts a program and returns at once (its output goes to /dev/null).
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {});
// True while the child runs; false once it has ended (and then reaped).
bool IsRunning(pid_t child);
void StopProgram(pid_t child);

// True when the process holds the instance lock of a save folder. It only looks (through
// /proc), so probing never takes the lock away from a game that is starting.
bool IsInstanceLockHeldBy(pid_t process, const std::string& saveFolder);

// The width and height from a PNG file's header; false when it is not a PNG.
bool ReadPngSize(const std::string& path, int* width, int* height);

std::string MakeTempFolder();
std::string AutoplayPath();
std::string GamePath();
