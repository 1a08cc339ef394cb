// Not a benchmark: the attacks of lobbyd_attacks.h against a vellamor-lobbyd, each against a
// fresh service, and the figures each one saw: who was dropped or shed, battle messages
// delivered, the receiver's final view of its lobby, resident memory against the cap, an honest
// ping under a key flood, the log's growth under the worst flood, the guesses logged.
//
//   bench_lobbyd_attacks [--lobbyd PATH] [--seconds N] [--only NAME] [--option NAME VALUE]... [--keep]
//
// --seconds sets how long the timed attacks run (default 10; the log flood runs as long);
// --only runs the attacks whose names hold NAME; --option gives every service started one
// more option (a limit); --keep keeps each service's log and says where.
#include <filesystem>

#include "lobbyd_attacks.h"

using namespace lobbyd_attacks;

namespace {

struct Run {
  std::string exe;
  double seconds = 10;
  std::string only;
  std::vector<std::string> extra;  // options for every service, after the attack's own
  bool keep = false;               // keep each service's folder (its log) and say where
};

// A fresh service with the options, the attack, its figures printed; false when the service
// did not start.
template <class Attack>
bool Against(const Run& run, const char* name, const std::vector<std::string>& options, Attack attack) {
  if (!run.only.empty() && std::string(name).find(run.only) == std::string::npos) return true;
  char pattern[] = "/tmp/vellamor-attacks-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  const std::string dir = pattern;
  CLobbydProcess service;
  std::vector<std::string> all = options;
  all.insert(all.end(), run.extra.begin(), run.extra.end());
  if (!service.Start(run.exe, dir + "/lobbyd.db", dir + "/lobbyd.log", all)) {
    std::printf("%s: the service did not start\n", name);
    return false;
  }
  Target t{service.Port(), service.Pid(), dir + "/lobbyd.log"};
  std::printf("%s: ", name);
  std::fflush(stdout);
  attack(t);
  std::printf("\n");
  std::fflush(stdout);
  service.Stop(5000);
  if (run.keep)
    std::printf("  (log: %s/lobbyd.log)\n", dir.c_str());
  else
    std::filesystem::remove_all(dir);
  return true;
}

const char* YesNo(bool b) {
  return b ? "yes" : "no";
}

}  // namespace

int main(int argc, char** argv) {
  lobbyd_bench::RaiseFileLimit();
  Run run;
  run.exe = std::string(VELLAMOR_GAME_DIR) + "/vellamor-lobbyd";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lobbyd" && i + 1 < argc)
      run.exe = argv[++i];
    else if (a == "--seconds" && i + 1 < argc)
      run.seconds = std::atof(argv[++i]);
    else if (a == "--only" && i + 1 < argc)
      run.only = argv[++i];
    else if (a == "--keep")
      run.keep = true;
    else if (a == "--option" && i + 2 < argc) {
      run.extra.push_back(argv[++i]);
      run.extra.push_back(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: bench_lobbyd_attacks [--lobbyd PATH] [--seconds N] [--only NAME] [--option NAME "
                   "VALUE]... [--keep]\n");
      return 2;
    }
  }
  std::printf("service: %s\n", run.exe.c_str());
  const double s = run.seconds;
  Against(run, "game-paced reader pinging while flooded", {}, [&](const Target& t) {
    const PingWhileFloodedFigures f = PingWhileFlooded(t, s, 40);
    if (!f.setUp) return (void)std::printf("not set up");
    if (f.closed)
      std::printf("closed after %.2f s; ", f.closedAfterS);
    else
      std::printf("not closed in %.0f s; ", s);
    std::printf("%d of %d pings answered, %zu messages, in order: %s", f.pongs, f.pings, f.messages,
                YesNo(f.ordered));
  });
  for (size_t mb : {3, 12}) {
    const std::string name = "receiver holding a " + std::to_string(mb) + " MB burst, then pinging";
    Against(run, name.c_str(), {}, [&](const Target& t) {
      const BurstThenPingFigures f = BurstThenPing(t, mb * 1'000'000, 41);
      if (!f.setUp) return (void)std::printf("not set up");
      std::printf("closed: %s, all ten pongs: %s, %zu messages, in order: %s", YesNo(f.closed), YesNo(f.pong),
                  f.messages, YesNo(f.ordered));
    });
  }
  for (int rcvbuf : {0, 4 << 20}) {
    const std::string name = std::string("200 KB/s reader after a 12 MB burst, its receive buffer ") +
                             (rcvbuf ? std::to_string(rcvbuf >> 10) + " KiB" : std::string("the system's"));
    Against(run, name.c_str(), {}, [&](const Target& t) {
      const double seconds = std::max(s, 8.0);
      const SlowReaderFigures f = SlowReaderAfterBurst(t, seconds, 42, rcvbuf);
      if (!f.setUp) return (void)std::printf("not set up");
      if (f.dropped)
        std::printf("dropped after %.1f s; ", f.droppedAfterS);
      else
        std::printf("not dropped in %.0f s; ", seconds);
      std::printf("%zu bytes read, %zu messages, in order: %s", f.bytesRead, f.messages, YesNo(f.ordered));
    });
  }
  Against(run, "owner leaves while its share at the receiver is full", {}, [&](const Target& t) {
    const OwnerLeavesFigures f = OwnerLeavesWhileShareFull(t, 43);
    if (!f.setUp) return (void)std::printf("not set up");
    std::printf(
        "share filled: %s; receiver closed: %s; its view: owner left: %s, it owns the lobby: %s, data \"%s\" "
        "(true: owner gone, it owns, \"after\"); %zu messages",
        YesNo(f.shareFilled), YesNo(f.closed), YesNo(f.toldOwnerLeft), YesNo(f.receiverIsOwner),
        f.dataSeen.c_str(), f.messages);
  });
  const size_t cap = 16 * 1024 * 1024;
  Against(run, "reading fillers at a 16 MiB cap beside a flooded host", FillersOptions(cap),
          [&](const Target& t) {
            const FillersFigures f = FillersBesideAFloodedHost(t, 150, 44);
            if (!f.setUp) return (void)std::printf("not set up");
            if (f.hostShed)
              std::printf("host shed after %.2f s; ", f.hostShedAfterS);
            else
              std::printf("host not shed; ");
            std::printf(
                "battle messages %d of %d (in order: %s); fillers shed %d of %d; flooders gone %d of 6",
                f.battleGot, f.battleSent, YesNo(f.battleInOrder), f.fillersShed, f.fillers, f.floodersGone);
          });
  Against(run, "tiny frames against a 16 MiB cap", TinyFramesOptions(cap), [&](const Target& t) {
    const TinyFramesFigures f = TinyFramesAgainstTheCap(t, cap, std::max(std::min(s, 10.0), 5.0), 45);
    if (!f.setUp) return (void)std::printf("not set up");
    std::printf(
        "resident %ld KiB before, %ld KiB at most, %ld KiB at the end: grew by %.2f times the cap "
        "(%zu frames sent)",
        f.baselineKb, f.peakKb, f.endKb, f.growthOverCap, f.framesSent);
  });
  Against(run, "distinct-key writers beside an honest ping", {}, [&](const Target& t) {
    const DistinctKeysFigures f = DistinctKeysBesideAPing(t, s, 46);
    if (!f.setUp) return (void)std::printf("not set up");
    std::printf(
        "ping median %.2f ms, p99 %.2f ms over %zu pings (%zu unanswered); %zu key writes; writers gone "
        "%d of 20",
        f.medianMs, f.p99Ms, f.pings, f.lost, f.writes, f.writersGone);
  });
  Against(run, "a guess once a second beside a wrong-secret flood", {"--max-per-address", "1000"},
          [&](const Target& t) {
            const GuessFigures f = GuessBesideAWrongSecretFlood(t, static_cast<int>(s), 47);
            if (!f.setUp) return (void)std::printf("not set up");
            std::printf(
                "%zu of %d guesses logged beside %zu flood logons; %zu summaries, %zu naming the accounts "
                "tried, %zu naming the guesser; e.g. %s",
                f.guessesLogged, f.guesses, f.floodLogons, f.summaries, f.summariesNamingAccounts,
                f.summariesNamingGuesser, f.aSummary.c_str());
          });
  Against(run, "the log under the worst flood", {"--max-per-address", "1000"}, [&](const Target& t) {
    const LogVolumeFigures f = LogUnderTheWorstFlood(t, s, 48);
    if (!f.setUp) return (void)std::printf("not set up");
    std::printf("%zu bytes in %.1f s and the second after (%zu actions): %.0f bytes a minute", f.bytes,
                f.seconds, f.actions, f.bytesAMinute);
  });
  return 0;
}
