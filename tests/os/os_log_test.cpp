/*
 * Captures what OsLog writes to stderr and checks that repeats sharing one format string are cut
 * to ten within a second, whatever their arguments, with the rest reported as a count.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/os/os.h"
#include "support/stderr_of.h"

namespace {

TEST(OsLogRepeats, AFloodOfOneLineIsCountedNotWritten) {
  const std::string out = StderrOf([] {
    for (int i = 0; i < 100000; ++i) OsLog("steam: message %d from the service dropped", i);
    OsLog("another line");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    OsLog("steam: message %d from the service dropped", -1);  // a new second: logged again
    std::exit(0);
  });
  // Ten lines of the flood and the -1 line make 11. The newline in the needle keeps the summary
  // out of the count, since a quote follows "dropped" there.
  EXPECT_EQ(Count(out, "from the service dropped\n"), 11u) << out.substr(0, 2000);
  EXPECT_EQ(Count(out, "another line\n"), 1u);
  EXPECT_NE(out.find("99990 more lines like \"steam: message %d from the service dropped\""),
            std::string::npos)
      << out.substr(0, 2000);
  EXPECT_NE(out.find("message -1 from"), std::string::npos);
}

TEST(OsLogRepeats, WhatIsStillHiddenAtExitIsTold) {
  const std::string out = StderrOf([] {
    for (int i = 0; i < 50; ++i) OsLog("read %d failed", i);
    std::exit(0);
  });
  EXPECT_EQ(Count(out, " failed\n"), 10u);
  EXPECT_NE(out.find("40 more lines like \"read %d failed\""), std::string::npos) << out;
}

}  // namespace
