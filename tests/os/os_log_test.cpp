#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/os/os.h"

namespace {

// What a child process writes to standard error while it runs body.
template <class F>
std::string StderrOf(F body) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    body();
    _exit(0);  // bodies end with std::exit, which tells the summaries still owed
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(OsLogRepeats, AFloodOfOneLineIsCountedNotWritten) {
  const std::string out = StderrOf([] {
    for (int i = 0; i < 100000; ++i) OsLog("steam: message %d from the service dropped", i);
    OsLog("another line");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    OsLog("steam: message %d from the service dropped", -1);  // a new second: logged again
    std::exit(0);
  });
  EXPECT_EQ(Count(out, "from the service dropped\n"), 11u) << out.substr(0, 2000);
  EXPECT_EQ(Count(out, "another line\n"), 1u);
  EXPECT_NE(out.find("99990 more lines like \"steam: message %d from the service dropped\""), std::string::npos)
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
