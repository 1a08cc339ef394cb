// Repeated log lines: a hostile client can make one kind of line come thousands of times a
// second (failed logons, refused frames, data writes), from one address or from several. Three
// limits hold the log:
// - each kind of line is written at most a given number of times a second, the last quarter of
//   them kept for addresses that have had fewer than kFewLines of that kind this second, so that
//   an address sending a few lines (a guess at a secret once a second) is logged line by line
//   while the addresses flooding the same kind are summarised;
// - all kinds together may grow the log by at most so many bytes a second (a bucket that holds
//   a burst of a few seconds); its last part is kept for those few lines of an address and for
//   kinds that have written little this second, so no one flood silences the rest;
// - what was held back is told once the second is over, one line a kind, naming the addresses
//   held back most and, where a line names an account (a logon), the accounts tried most.
// The summaries are charged to the bytes of the next second, so the log grows by at most the
// bytes a second and the burst, whatever comes.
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

  // bytesPerSecond: what all kinds together may write a second, 0 for no limit over all kinds;
  // burst: bytes written at once after a quiet while (at least one second's worth).
  explicit CLogLimiter(size_t bytesPerSecond = 0, size_t burst = 0)
      : m_rate(bytesPerSecond), m_burst(std::max(burst, bytesPerSecond)) {
    m_milliBytes = static_cast<int64_t>(m_burst) * 1000;
  }

  // Writes the line (of a kind named by a literal, about the peer at address, "" when none, and
  // the account it names, "" when none) to sink unless a limit holds it back; true when written.
  // A summary of the second that is over goes to sink first.
  bool Write(const char* kind, unsigned perSecond, uint64_t nowMs, const std::string& line, const Sink& sink,
             const std::string& address = std::string(), const std::string& account = std::string()) {
    Advance(nowMs, sink);
    Kind& k = m_kinds[kind];
    // The few lines of an address, told apart while the second's addresses fit the table.
    unsigned* fromAddress = nullptr;
    if (!address.empty()) {
      auto it = k.shownBy.find(address);
      if (it != k.shownBy.end())
        fromAddress = &it->second;
      else if (k.shownBy.size() < kMaxAddresses)
        fromAddress = &k.shownBy.emplace(address, 0).first->second;
    }
    const bool few = fromAddress && *fromAddress < kFewLines;
    const uint64_t cost = Cost(line);
    const unsigned limit = address.empty() || few ? perSecond : perSecond - perSecond / 4;
    bool admitted = k.shown < limit;
    if (admitted && m_rate != 0) {
      // The last part of the bucket is for the few and the quiet.
      const int64_t floor = few || k.bytes < kQuietBytes ? 0 : static_cast<int64_t>(Reserve()) * 1000;
      admitted = m_milliBytes - static_cast<int64_t>(cost) * 1000 >= floor;
    }
    if (!admitted) {
      Hide(k, address, account);
      return false;
    }
    ++k.shown;
    k.bytes += cost;
    if (fromAddress) ++*fromAddress;
    m_milliBytes -= static_cast<int64_t>(cost) * 1000;
    if (sink) sink(line);
    return true;
  }

  // Tells what the second that is over held back, so a flood that stops is still counted.
  void Sweep(uint64_t nowMs, const Sink& sink) { Advance(nowMs, sink); }

  // What a line costs the log: its text, and the time stamp and name the daemon writes before it.
  static constexpr size_t kLineOverhead = 38;
  static uint64_t Cost(const std::string& line) { return line.size() + kLineOverhead; }

 private:
  static constexpr uint64_t kWindowMs = 1000;
  static constexpr unsigned kFewLines = 2;      // lines of a kind an address has a second as "a few"
  static constexpr size_t kMaxAddresses = 256;  // told apart per kind and second; the rest summed
  static constexpr size_t kMaxAccounts = 256;
  static constexpr size_t kNamed = 3;            // addresses, and accounts, a summary names
  static constexpr uint64_t kQuietBytes = 2048;  // a kind that wrote less this second is quiet
  static constexpr size_t kMaxSummaries = 16;    // kinds told one by one a second; the rest together

  struct Kind {
    unsigned shown = 0;
    uint64_t bytes = 0;  // written this second
    std::unordered_map<std::string, unsigned> shownBy;
    uint64_t hidden = 0;
    std::unordered_map<std::string, uint64_t> hiddenBy;
    uint64_t hiddenElsewhere = 0;  // hidden lines of addresses past kMaxAddresses
    std::unordered_map<std::string, uint64_t> hiddenAbout;
    uint64_t hiddenAboutElsewhere = 0;
  };

  size_t Reserve() const { return m_burst / 4; }

  // Counts a held-back line by its address and account, each table bounded.
  static void Hide(Kind& k, const std::string& address, const std::string& account) {
    ++k.hidden;
    Count(k.hiddenBy, k.hiddenElsewhere, address, kMaxAddresses);
    Count(k.hiddenAbout, k.hiddenAboutElsewhere, account, kMaxAccounts);
  }
  static void Count(std::unordered_map<std::string, uint64_t>& by, uint64_t& elsewhere,
                    const std::string& key, size_t max) {
    if (key.empty()) return;
    auto it = by.find(key);
    if (it != by.end())
      ++it->second;
    else if (by.size() < max)
      by.emplace(key, 1);
    else
      ++elsewhere;
  }

  // Refills the bucket for the time passed and, once the second is over, tells it and starts
  // the next. A time before the last one seen (two clocks read a moment apart) changes nothing.
  void Advance(uint64_t nowMs, const Sink& sink) {
    if (!m_started) {
      m_started = true;
      m_windowStart = m_refilledAt = nowMs;
      return;
    }
    if (nowMs > m_refilledAt && m_rate != 0) {
      const uint64_t ms = std::min<uint64_t>(nowMs - m_refilledAt, 3600 * 1000);
      m_milliBytes =
          std::min(static_cast<int64_t>(m_burst) * 1000, m_milliBytes + static_cast<int64_t>(ms * m_rate));
    }
    m_refilledAt = std::max(m_refilledAt, nowMs);
    if (nowMs < m_windowStart + kWindowMs) return;
    m_windowStart = nowMs;
    Tell(sink);
  }

  // One line for each kind that held lines back, the kinds that held back most first; past
  // kMaxSummaries the rest in one line.
  void Tell(const Sink& sink) {
    std::vector<std::pair<uint64_t, std::string>> kinds;
    for (const auto& [name, k] : m_kinds)
      if (k.hidden != 0) kinds.emplace_back(k.hidden, name);
    std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) {
      return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    uint64_t restLines = 0;
    size_t restKinds = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (i + 1 >= kMaxSummaries && kinds.size() > kMaxSummaries) {
        restLines += kinds[i].first;
        ++restKinds;
        continue;
      }
      Say(Summary(kinds[i].second, m_kinds[kinds[i].second]), sink);
    }
    if (restKinds != 0)
      Say(std::to_string(restLines) + " more lines of " + std::to_string(restKinds) +
              " other kinds not logged",
          sink);
    m_kinds.clear();
  }
  void Say(const std::string& line, const Sink& sink) {
    m_milliBytes -= static_cast<int64_t>(Cost(line)) * 1000;
    if (sink) sink(line);
  }

  // "N more lines like "kind" not logged (most from A: n, B: m, other addresses: x; accounts
  // tried most: U: n, other accounts: y)"
  static std::string Summary(const std::string& kind, const Kind& k) {
    std::string line = std::to_string(k.hidden) + " more lines like \"" + kind + "\" not logged";
    const std::string from = Most(k.hiddenBy, k.hiddenElsewhere, "other addresses");
    const std::string about = Most(k.hiddenAbout, k.hiddenAboutElsewhere, "other accounts");
    if (!from.empty() || !about.empty()) {
      line += " (";
      if (!from.empty()) line += "most from " + from;
      if (!from.empty() && !about.empty()) line += "; ";
      if (!about.empty()) line += "accounts tried most: " + about;
      line += ")";
    }
    return line;
  }
  // The kNamed keys counted most, "A: n, B: m", and what the others held together.
  static std::string Most(const std::unordered_map<std::string, uint64_t>& by, uint64_t elsewhere,
                          const char* othersName) {
    std::vector<std::pair<uint64_t, std::string>> most;
    for (const auto& [key, n] : by) most.emplace_back(n, key);
    const size_t named = std::min(kNamed, most.size());
    std::partial_sort(most.begin(), most.begin() + static_cast<std::ptrdiff_t>(named), most.end(),
                      [](const auto& a, const auto& b) {
                        return a.first > b.first || (a.first == b.first && a.second < b.second);
                      });
    uint64_t others = elsewhere;
    for (size_t i = named; i < most.size(); ++i) others += most[i].first;
    std::string text;
    for (size_t i = 0; i < named; ++i)
      text += (i == 0 ? "" : ", ") + most[i].second + ": " + std::to_string(most[i].first);
    if (named > 0 && others > 0) text += std::string(", ") + othersName + ": " + std::to_string(others);
    return text;
  }

  size_t m_rate;
  size_t m_burst;
  int64_t m_milliBytes;  // what the bucket holds, in thousandths of a byte; below 0 after summaries
  bool m_started = false;
  uint64_t m_windowStart = 0;
  uint64_t m_refilledAt = 0;
  std::map<std::string, Kind> m_kinds;
};

}  // namespace lobby
