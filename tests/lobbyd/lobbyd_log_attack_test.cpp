// The log of a real vellamor-lobbyd under floods: a guess at a secret once a second is logged
// beside a flood of the same kind of line, and the worst flood grows the log by under a megabyte
// a minute.
#include "lobbyd_attack_fixture.h"

namespace {

using namespace lobbyd_attacks;
using lobbyd_test::LobbydAttack;

// Four addresses flood wrong secrets for accounts of their own; from a fifth, a guess at a real
// account once a second: each guess is logged with its address and account, and the summaries of
// the flood name the accounts it tried and never the guesser.
TEST_F(LobbydAttack, AGuessOnceASecondIsLoggedBesideAWrongSecretFlood) {
  ASSERT_TRUE(Start({"--max-per-address", "1000"}));
  const GuessFigures f = GuessBesideAWrongSecretFlood(target_, 5, 60);
  ASSERT_TRUE(f.setUp);
  std::printf("%zu of %d guesses logged beside %zu flood logons; %s\n", f.guessesLogged, f.guesses,
              f.floodLogons, f.aSummary.c_str());
  ASSERT_EQ(f.guesses, 5);
  ASSERT_GT(f.floodLogons, 1000u) << "no flood to hide the guesses in";
  EXPECT_EQ(f.guessesLogged, 5u);
  ASSERT_GT(f.summaries, 0u);
  EXPECT_EQ(f.summariesNamingAccounts, f.summaries) << f.aSummary;
  EXPECT_EQ(f.summariesNamingGuesser, 0u);
}

// Everything at once that writes a line, for ten seconds: the log grows by under a megabyte a
// minute (its bytes a second over the flood and the second after it, and one burst).
TEST_F(LobbydAttack, TheWorstFloodGrowsTheLogByUnderAMegabyteAMinute) {
  ASSERT_TRUE(Start({"--max-per-address", "1000"}));
  const LogVolumeFigures f = LogUnderTheWorstFlood(target_, 10, 61);
  ASSERT_TRUE(f.setUp);
  std::printf("%zu bytes in %.1f s and the second after (%zu actions): %.0f bytes a minute\n", f.bytes,
              f.seconds, f.actions, f.bytesAMinute);
  ASSERT_GT(f.actions, 10000u) << "no flood";
  EXPECT_LT(static_cast<double>(f.bytes), (f.seconds + 1.0) * 1e6 / 60.0 + 32000.0);
}

}  // namespace
