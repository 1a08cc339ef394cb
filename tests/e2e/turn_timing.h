// The lock-step exchange of an online turn, from two games' `--report-turns` lines: for each
// turn both machines played, the time from the later of the two choices to each machine's
// first update of the resolution (microseconds on the machine's shared monotonic clock).
#pragma once

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

struct CTurnTiming {
  std::vector<long long> delays;  // sorted; one per turn and machine
  bool resolvedEarly = false;     // a machine began a resolution before both had chosen
};

inline CTurnTiming MeasureTurnExchange(const std::string& outputA, const std::string& outputB) {
  std::map<std::pair<int, int>, std::pair<long long, long long>> turns;  // (turn, local side) -> times
  const std::regex line("turn local=(\\d) turn=(\\d+) chosen_us=(\\d+) resolution_us=(\\d+)");
  for (const std::string* out : {&outputA, &outputB}) {
    for (std::sregex_iterator it(out->begin(), out->end(), line), end; it != end; ++it) {
      turns[{std::stoi((*it)[2]), std::stoi((*it)[1])}] = {std::stoll((*it)[3]), std::stoll((*it)[4])};
    }
  }
  CTurnTiming timing;
  for (const auto& [key, times] : turns) {
    const auto peer = turns.find({key.first, 1 - key.second});
    if (key.second != 0 || peer == turns.end()) continue;
    const long long chosen = std::max(times.first, peer->second.first);
    for (const long long resolution : {times.second, peer->second.second}) {
      if (resolution < chosen) timing.resolvedEarly = true;
      timing.delays.push_back(resolution - chosen);
    }
  }
  std::sort(timing.delays.begin(), timing.delays.end());
  return timing;
}
