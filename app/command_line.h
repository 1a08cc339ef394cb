// The executable's command line. The game itself takes no arguments; --help and --version
// answer and end the program before anything starts (no window, no save folder).
#pragma once

#include <string>
#include <vector>

constexpr const char* GAME_VERSION_TEXT = "1.1";

struct CCommandLineAnswer {
  bool start;          // true: no argument, the game starts
  int exitStatus;      // otherwise the program ends with this status: 0 answered, 2 refused
  std::string output;  // for the standard output
  std::string error;   // for the standard error
};

// args: the arguments after the program's name.
CCommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args);
