// What a child process writes to standard error, for tests of what the game logs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

// Runs body in a forked child whose standard error is captured; the child ends after it.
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

// How often a text occurs in another.
inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
