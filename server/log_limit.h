// Repeated log lines: a hostile client can make one kind of line come thousands of times a
// second (failed logons, refused frames). Each kind is written at most a given number of times
// a second; the rest are counted and told in one line once that second is over, naming the
// addresses that were hidden most.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lobby {

class CLogLimiter {
 public:
  typedef std::function<void(const std::string&)> Sink;

  // True when a line of this kind, about the peer at address ("" when none), may be written
  // now; a summary of what the last second hid goes to sink first.
  bool Admit(const char* kind, unsigned perSecond, uint64_t nowMs, const Sink& sink,
             const std::string& address = std::string()) {
    Kind& k = m_kinds[kind];
    if (nowMs - k.windowStart >= kWindowMs || !k.started) {
      Tell(kind, k, sink);
      k.started = true;
      k.windowStart = nowMs;
      k.shown = 0;
    }
    if (k.shown < perSecond) {
      ++k.shown;
      return true;
    }
    ++k.hidden;
    if (!address.empty()) {
      auto it = k.hiddenBy.find(address);
      if (it != k.hiddenBy.end())
        ++it->second;
      else if (k.hiddenBy.size() < kMaxAddresses)
        k.hiddenBy.emplace(address, 1);
      else
        ++k.hiddenElsewhere;
    }
    return false;
  }

  // Tells what the seconds that are over hid, so a flood that stops is still counted.
  void Sweep(uint64_t nowMs, const Sink& sink) {
    for (auto it = m_kinds.begin(); it != m_kinds.end();) {
      if (nowMs - it->second.windowStart < kWindowMs) {
        ++it;
        continue;
      }
      Tell(it->first, it->second, sink);
      it = m_kinds.erase(it);
    }
  }

 private:
  static constexpr uint64_t kWindowMs = 1000;
  static constexpr size_t kMaxAddresses = 256;  // told apart per kind and second; the rest summed
  static constexpr size_t kNamed = 3;           // addresses a summary names
  struct Kind {
    bool started = false;
    uint64_t windowStart = 0;
    unsigned shown = 0;
    uint64_t hidden = 0;
    std::unordered_map<std::string, uint64_t> hiddenBy;
    uint64_t hiddenElsewhere = 0;  // hidden lines of addresses past kMaxAddresses
  };
  static void Tell(const std::string& kind, Kind& k, const Sink& sink) {
    if (k.hidden != 0 && sink) {
      std::string line = std::to_string(k.hidden) + " more lines like \"" + kind + "\" not logged";
      std::vector<std::pair<uint64_t, std::string>> most;
      for (const auto& [address, n] : k.hiddenBy) most.emplace_back(n, address);
      const size_t named = std::min(kNamed, most.size());
      std::partial_sort(most.begin(), most.begin() + static_cast<std::ptrdiff_t>(named), most.end(),
                        [](const auto& a, const auto& b) {
                          return a.first > b.first || (a.first == b.first && a.second < b.second);
                        });
      uint64_t others = k.hiddenElsewhere;
      for (size_t i = named; i < most.size(); ++i) others += most[i].first;
      for (size_t i = 0; i < named; ++i)
        line += std::string(i == 0 ? " (most from " : ", ") + most[i].second + ": " +
                std::to_string(most[i].first);
      if (named > 0 && others > 0) line += ", other addresses: " + std::to_string(others);
      if (named > 0) line += ")";
      sink(line);
    }
    k.hidden = 0;
    k.hiddenBy.clear();
    k.hiddenElsewhere = 0;
  }
  std::map<std::string, Kind> m_kinds;
};

}  // namespace lobby
