// Soak of the kit on the headless backend: heavy frames (kit_heavy_frame.h, one text line
// changing every frame) for a given time, reporting the resident size at the start, after the
// warm-up and at the end, and the longest frame.
//   bench_kit_soak [--seconds S] [--threads N]     (default 10 seconds, the machine's threads)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "kit_heavy_frame.h"
#include "platform/kit/kit_drawlist.h"

namespace {

using Clock = std::chrono::steady_clock;

// Resident set size in megabytes, from /proc/self/status.
double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10.0;
  int threads = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0)
      seconds = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--threads") == 0)
      threads = std::atoi(argv[i + 1]);
  }
  KitSetRasterThreads(threads);
  const kitbench::Scene scene = kitbench::StartKit(1280, 960);
  if (scene.renderTarget < 0 || scene.sprite < 0) {
    std::fprintf(stderr, "bench_kit_soak: the kit did not start\n");
    return 1;
  }
  const double startMb = ResidentMb();
  double warmMb = startMb, maxMs = 0.0, totalMs = 0.0;
  int frames = 0, over = 0;
  const Clock::time_point begin = Clock::now();
  const double warmUp = std::min(30.0, seconds / 4);
  bool warm = false;
  for (;;) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    if (elapsed >= seconds) break;
    if (!warm && elapsed >= warmUp) {
      warm = true;
      warmMb = ResidentMb();
    }
    const Clock::time_point start = Clock::now();
    PumpMessages();
    kitbench::DrawHeavyFrame(scene, frames);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    maxMs = std::max(maxMs, ms);
    totalMs += ms;
    over += ms > 16.7 ? 1 : 0;
    ++frames;
  }
  const double endMb = ResidentMb();
  std::printf(
      "frames=%d seconds=%.0f threads=%d rss_start_mb=%.1f rss_warm_mb=%.1f rss_end_mb=%.1f mean_ms=%.3f "
      "max_ms=%.3f "
      "frames_over_16.7ms=%d\n",
      frames, seconds, KitRasterThreads(), startMb, warmMb, endMb, frames ? totalMs / frames : 0.0, maxMs,
      over);
  ShutdownKit();
  std::filesystem::remove_all(kitbench::MakeDataTree());
  return 0;
}
