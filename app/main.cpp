// The executable's main(): answers --help and --version, else hands control to WinMain.
// VELLAMOR_HEADLESS=1 runs the game without a window (the kit's headless backend), as the tests
// do.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/app_main.h"
#include "app/command_line.h"
#include "platform/kit/kit.h"

int main(int argc, char** argv) {
  const CCommandLineAnswer answer = AnswerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!answer.start) {
    std::cout << answer.output << std::flush;
    std::cerr << answer.error << std::flush;
    return answer.exitStatus;
  }
  const char* headless = std::getenv("VELLAMOR_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0) SetKitBackend(KIT_BACKEND_HEADLESS);
  return WinMain(nullptr);
}
