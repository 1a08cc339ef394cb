// What the frame benchmarks share: the game's tables built as the entry builds them, and the
// figures of a run (percentiles of frame times, this thread's processor time).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "data/character_table.h"
#include "data/growth_tables.h"
#include "data/skill_table.h"
#include "data/value_table.h"

namespace bench_support {

// The value, character, growth and skill tables.
inline void BuildGameTables() {
  BuildValueTable();
  BuildCharacterTable();
  BuildGrowthTables();
  BuildSkillTable();
}

// This thread's processor time: what a frame costs on one core, whatever else the machine runs.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

// The figure at `percent` of figures sorted from least to greatest (50: the median).
inline double Percentile(const std::vector<double>& sorted, int percent) {
  return sorted[std::min(sorted.size() - 1, sorted.size() * percent / 100)];
}

// The median, 99th percentile and maximum of frame times as counters `<prefix>median_ms`,
// `<prefix>p99_ms` and `<prefix>max_ms`.
inline void ReportTimes(benchmark::State& state, std::vector<double> ms, const std::string& prefix = "") {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters[prefix + "median_ms"] = Percentile(ms, 50);
  state.counters[prefix + "p99_ms"] = Percentile(ms, 99);
  state.counters[prefix + "max_ms"] = ms.back();
  // The fastest frame: the least touched by the machine's other work, so the figure that best
  // compares two builds.
  state.counters[prefix + "min_ms"] = ms.front();
}

}  // namespace bench_support
