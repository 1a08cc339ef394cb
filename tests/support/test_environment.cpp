// Linked into every test program: SDL runs on its silent and invisible drivers unless a run
// asks for others, so no test needs a display or a sound card and none loads their libraries.
#include <stdlib.h>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
};

const TestEnvironment g_TestEnvironment;

}  // namespace
