// Millisecond ticks: the monotonic clock, or the source the kit installs (its virtual clock).
#include <time.h>

#include <atomic>

#include "platform/os/os.h"

namespace {
std::atomic<uint32_t (*)()> g_TickSource{nullptr};
std::atomic<uint64_t (*)()> g_TickSource64{nullptr};
// The 32-bit source widened: wraps seen so far in the upper half.
uint64_t g_WidenedHigh = 0;
uint32_t g_WidenedLast = 0;
}  // namespace

uint32_t OsGetTickCount() {
  if (uint32_t(*source)() = g_TickSource.load()) return source();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Wraps after about 49 days, as callers that subtract ticks expect.
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void OsSetTickSource(uint32_t (*source)()) {
  g_TickSource.store(source);
}

uint64_t OsGetTickCount64() {
  if (uint64_t(*source)() = g_TickSource64.load()) return source();
  if (uint32_t(*source)() = g_TickSource.load()) {
    const uint32_t now = source();
    if (now < g_WidenedLast) g_WidenedHigh += uint64_t{1} << 32;
    g_WidenedLast = now;
    return g_WidenedHigh | now;
  }
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void OsSetTickSource64(uint64_t (*source)()) {
  g_TickSource64.store(source);
}
