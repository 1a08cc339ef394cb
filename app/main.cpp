// The executable's main(): hands control to WinMain. VELLAMOR_HEADLESS=1 runs the game without
// a window (the kit's headless backend), as the tests do.
#include <cstdlib>
#include <cstring>

#include "app/app_main.h"
#include "platform/kit/kit.h"

int main() {
  const char* headless = std::getenv("VELLAMOR_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0) SetKitBackend(KIT_BACKEND_HEADLESS);
  return WinMain(nullptr);
}
