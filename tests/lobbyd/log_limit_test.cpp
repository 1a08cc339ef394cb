// CLogLimiter with the time passed in: floods of one kind and of many, from one address and
// from several, beside sources that send a few lines; what is written, what the summaries name,
// and how much the log grows.
#include "server/log_limit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using lobby::CLogLimiter;

// A source of lines: every `everyMs` from `startMs` (0: `perTick` lines each millisecond) until
// `stopMs`.
struct Source {
  const char* kind;
  unsigned perSecond;
  std::string address;
  std::string account;
  uint64_t everyMs;
  unsigned perTick;
  uint64_t startMs;
  uint64_t stopMs;
  size_t lineBytes;
};

struct Outcome {
  std::vector<std::string> lines;     // all that was written, summaries among them
  std::vector<size_t> sent, written;  // per source
  uint64_t bytes = 0;                 // what the log grew by, stamps included
  std::vector<std::string> Summaries() const {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.find(" not logged") != std::string::npos) out.push_back(l);
    return out;
  }
};

// The line a source sends: its index, address and account, padded to its size.
std::string LineOf(size_t source, const Source& s, size_t n) {
  std::string line = "src" + std::to_string(source) + " line " + std::to_string(n) + " " + s.kind;
  if (!s.account.empty()) line += " user " + s.account;
  if (!s.address.empty()) line += " [from " + s.address + "]";
  if (line.size() < s.lineBytes) line.append(s.lineBytes - line.size(), '.');
  return line;
}

// Runs the sources a millisecond at a time for durationMs, sweeping every 50 ms as the daemon's
// loop does, and once more a second after the end.
Outcome Simulate(const std::vector<Source>& sources, uint64_t durationMs, size_t bytesPerSecond) {
  CLogLimiter limiter(bytesPerSecond, 2 * bytesPerSecond);
  Outcome run;
  run.sent.assign(sources.size(), 0);
  run.written.assign(sources.size(), 0);
  const CLogLimiter::Sink sink = [&](const std::string& line) {
    run.lines.push_back(line);
    run.bytes += CLogLimiter::Cost(line);
  };
  const uint64_t t0 = 100000;
  for (uint64_t ms = 0; ms < durationMs; ++ms) {
    for (size_t i = 0; i < sources.size(); ++i) {
      const Source& s = sources[i];
      if (ms < s.startMs || ms >= s.stopMs) continue;
      const unsigned n = s.everyMs == 0 ? s.perTick : (ms - s.startMs) % s.everyMs == 0 ? 1u : 0u;
      for (unsigned k = 0; k < n; ++k) {
        const std::string line = LineOf(i, s, run.sent[i]++);
        run.written[i] += limiter.Write(s.kind, s.perSecond, t0 + ms, line, sink, s.address, s.account);
      }
    }
    if (ms % 50 == 0) limiter.Sweep(t0 + ms, sink);
  }
  limiter.Sweep(t0 + durationMs + 1000, sink);
  return run;
}

Source Flood(const char* kind, const std::string& address, unsigned perTick = 1,
             const std::string& account = "", size_t bytes = 90) {
  return {kind, 20, address, account, 0, perTick, 0, UINT64_MAX, bytes};
}
Source Every(uint64_t ms, const char* kind, const std::string& address, const std::string& account = "",
             uint64_t startMs = 0, unsigned perSecond = 20) {
  return {kind, perSecond, address, account, ms, 1, startMs, UINT64_MAX, 90};
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Scenario {
  const char* what;
  std::vector<Source> sources;
  uint64_t durationMs;
  size_t bytesPerSecond;
  std::function<void(const Outcome&)> check;
};

TEST(LogLimiter, FloodsAreSummarisedAndTheFewLinesOfAnAddressAreWritten) {
  const std::string guesser = "192.0.2.50";
  const Scenario scenarios[] = {
      {"one kind from nowhere: 20 a second, then a count",
       {Flood("logon refused", "", 1)},
       3000,
       0,
       [](const Outcome& r) {
         EXPECT_EQ(r.written[0], 60u);
         ASSERT_EQ(r.Summaries().size(), 3u);
         EXPECT_EQ(r.Summaries()[0], "980 more lines like \"logon refused\" not logged");
       }},
      {"a guess once a second beside a flood of the same kind from four addresses",
       {Flood("wrong secret", "192.0.2.1", 3, "900"), Flood("wrong secret", "192.0.2.2", 3, "900"),
        Flood("wrong secret", "192.0.2.3", 2, "901"), Flood("wrong secret", "192.0.2.4", 1, "902"),
        Every(1000, "wrong secret", guesser, "777", 137)},
       12000,
       15000,
       [&](const Outcome& r) {
         EXPECT_EQ(r.written[4], r.sent[4]) << "a guess was hidden by the flood";
         EXPECT_EQ(r.sent[4], 12u);
         for (size_t i = 0; i < 4; ++i) EXPECT_LT(r.written[i], r.sent[i] / 50) << "flooder " << i;
         const std::vector<std::string> s = r.Summaries();
         ASSERT_FALSE(s.empty());
         EXPECT_TRUE(Holds(s[0], "(most from 192.0.2.1: ")) << s[0];
         EXPECT_TRUE(Holds(s[0], "; accounts tried most: 900: ")) << s[0];
         EXPECT_TRUE(Holds(s[0], ", 901: ")) << s[0];
         for (const std::string& line : s) EXPECT_FALSE(Holds(line, guesser)) << line;
       }},
      {"a few lines of an address close together in one second, beside a flood",
       {Flood("wrong secret", "192.0.2.1", 5), Every(500, "wrong secret", guesser, "", 10)},
       2000,
       15000,
       [](const Outcome& r) { EXPECT_EQ(r.written[1], r.sent[1]) << r.sent[1] << " sent"; }},
      {"a quiet kind beside a flood of long lines of another kind",
       {{"lobby-data", 1000, "", "", 0, 4, 0, UINT64_MAX, 200}, Every(100, "user online", "", "", 5, 1000)},
       5000,
       15000,
       [](const Outcome& r) {
         EXPECT_EQ(r.written[1], r.sent[1]) << "the flood of one kind silenced another";
         EXPECT_GT(r.written[0], 100u);
         EXPECT_LT(r.bytes, 2 * 15000u + 5 * 15000u + 2000u);
       }},
      {"a flood from one address that stops: three quarters of the kind's lines, then a count by the sweep",
       {{"bad frame", 20, "198.51.100.9", "", 0, 1, 0, 300, 60}},
       400,
       0,
       [](const Outcome& r) {
         ASSERT_EQ(r.Summaries().size(), 1u);
         EXPECT_EQ(r.Summaries()[0],
                   "285 more lines like \"bad frame\" not logged (most from 198.51.100.9: 285)");
       }},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    s.check(Simulate(s.sources, s.durationMs, s.bytesPerSecond));
  }
}

// The worst mix: twenty kinds flooding at once, each from a crowd of addresses, with long lines
// and accounts: the log grows by no more than its bytes a second and the burst, summaries
// included, and the kinds past the sixteenth are told together.
TEST(LogLimiter, AllKindsTogetherStayUnderTheBytesASecond) {
  static const char* const kKinds[] = {"k00", "k01", "k02", "k03", "k04", "k05", "k06", "k07", "k08", "k09",
                                       "k10", "k11", "k12", "k13", "k14", "k15", "k16", "k17", "k18", "k19"};
  std::vector<Source> sources;
  for (int k = 0; k < 20; ++k)
    for (int a = 0; a < 4; ++a)
      sources.push_back({kKinds[k], k % 2 ? 20u : 1000u,
                         "2001:db8:" + std::to_string(k) + ":" + std::to_string(a) + "::",
                         std::to_string(9000 + a), 0, 1, 0, UINT64_MAX, 180});
  constexpr size_t kRate = 15000;
  constexpr uint64_t kSeconds = 20;
  const Outcome r = Simulate(sources, kSeconds * 1000, kRate);
  // The seconds of the flood, the one after it whose sweep tells the last summaries, the burst.
  EXPECT_LE(r.bytes, kRate * (kSeconds + 1) + 2 * kRate) << "the log grew by " << r.bytes << " bytes";
  size_t written = 0;
  for (size_t w : r.written) written += w;
  EXPECT_GT(written, 1000u) << "the budget went to summaries alone";
  bool folded = false;
  for (const std::string& line : r.Summaries()) folded = folded || Holds(line, " other kinds not logged");
  EXPECT_TRUE(folded);
}

// The daemon and the service read the clock a moment apart: a time a little before the last one
// neither ends the second nor fills the bucket.
TEST(LogLimiter, ATimeAMomentBeforeTheLastChangesNothing) {
  CLogLimiter limiter(2000, 4000);
  std::vector<std::string> lines;
  const CLogLimiter::Sink sink = [&](const std::string& l) { lines.push_back(l); };
  const std::string line(212, 'x');  // 250 bytes with its stamp
  int written = 0;
  for (int i = 0; i < 40; ++i) written += limiter.Write("event", 1000, 5000, line, sink);
  // Nine lines while the kind is quiet (under 2 KiB this second), then three more down to the
  // quarter of the bucket kept for the few and the quiet.
  EXPECT_EQ(written, 12);
  for (int i = 0; i < 40; ++i) written += limiter.Write("event", 1000, 4990, line, sink);
  EXPECT_EQ(written, 12);
  limiter.Sweep(4999, sink);
  EXPECT_EQ(lines.size(), 12u) << "the second was told before it was over";
  limiter.Sweep(6000, sink);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines.back(), "68 more lines like \"event\" not logged");
}

}  // namespace
