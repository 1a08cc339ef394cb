// Repeated log lines: a hostile client can make one kind of line come thousands of times a
// second (failed logons, refused frames). Each kind is written at most a given number of times
// a second; the rest are counted and told in one line once that second is over.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace lobby {

class CLogLimiter {
 public:
  typedef std::function<void(const std::string&)> Sink;

  // True when a line of this kind may be written now; a summary of what the last second hid
  // goes to sink first.
  bool Admit(const char* kind, unsigned perSecond, uint64_t nowMs, const Sink& sink) {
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
  struct Kind {
    bool started = false;
    uint64_t windowStart = 0;
    unsigned shown = 0;
    uint64_t hidden = 0;
  };
  static void Tell(const std::string& kind, Kind& k, const Sink& sink) {
    if (k.hidden == 0) return;
    if (sink) sink(std::to_string(k.hidden) + " more lines like \"" + kind + "\" not logged");
    k.hidden = 0;
  }
  std::map<std::string, Kind> m_kinds;
};

}  // namespace lobby
