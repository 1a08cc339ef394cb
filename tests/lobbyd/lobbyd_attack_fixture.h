// A real vellamor-lobbyd for each attack of bench/lobbyd_attacks.h, its log shown when the test
// failed and the attack's figures printed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "bench/lobbyd_attacks.h"
#include "lobbyd_harness.h"

namespace lobbyd_test {

class LobbydAttack : public ::testing::Test {
 protected:
  void SetUp() override {
    lobbyd_bench::RaiseFileLimit();
    dir_ = MakeTempDir("attack");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    service_.Stop();
    if (HasFailure()) {
      const std::string log = lobbyd_attacks::ReadText(target_.log);
      std::fprintf(stderr, "--- lobbyd log (last part) ---\n%s\n",
                   log.substr(log.size() > 4000 ? log.size() - 4000 : 0).c_str());
    }
    std::filesystem::remove_all(dir_);
  }
  // False when the service did not start.
  bool Start(const std::vector<std::string>& options = {}) {
    target_.log = dir_ + "/lobbyd.log";
    if (!service_.Start(dir_ + "/lobbyd.db", target_.log, options)) return false;
    target_.port = service_.Port();
    target_.pid = service_.Pid();
    return true;
  }

  std::string dir_;
  Lobbyd service_;
  lobbyd_attacks::Target target_;
};

}  // namespace lobbyd_test
