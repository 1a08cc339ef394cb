// Millisecond ticks: the monotonic clock, or the source the kit installs (its virtual clock).
#include <time.h>

#include <atomic>

#include "platform/os/os.h"

namespace {
std::atomic<uint32_t (*)()> g_TickSource{nullptr};
}

uint32_t OsGetTickCount() {
  if (uint32_t (*source)() = g_TickSource.load()) return source();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Wraps after about 49 days, as callers that subtract ticks expect.
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void OsSetTickSource(uint32_t (*source)()) { g_TickSource.store(source); }
