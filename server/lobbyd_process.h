// Runs a vellamor-lobbyd as a child process on a free loopback port: for the service's tests,
// benchmark and load test, which all need a real service they can start, signal and stop.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class CLobbydProcess {
 public:
  ~CLobbydProcess() { Kill(); }

  // Starts the service (its log to logPath, appended) with a database of its own and any further
  // options (limits); false when it did not say within ten seconds on which port it listens.
  bool Start(const std::string& exe, const std::string& db, const std::string& logPath,
             const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {exe, "--port", "0", "--db", db};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return false;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      int err = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (err >= 0) dup2(err, STDERR_FILENO);
      close(out[0]);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    const std::string line = ReadLine(out[0], 10000);
    close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) return false;
    m_port = static_cast<uint16_t>(std::atoi(line.c_str() + prefix.size()));
    return m_port != 0;
  }

  // SIGTERM, then the exit status (0 for a clean stop); -1 when it did not stop in time, and
  // then it is killed.
  int Stop(int timeoutMs = 10000) {
    if (m_pid <= 0) return -1;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < timeoutMs; waited += 10) {
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    Kill();
    return -1;
  }
  void Signal(int sig) {
    if (m_pid > 0) kill(m_pid, sig);
  }
  void Kill() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
      m_pid = -1;
    }
  }
  // Still running; an exited service is left to Stop or Kill to collect.
  bool Running() const {
    if (m_pid <= 0) return false;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }
  // Resident memory of the service in KiB (0 when unknown).
  long RssKb() const {
    std::string path = "/proc/" + std::to_string(m_pid) + "/status";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
  }
  uint16_t Port() const { return m_port; }
  pid_t Pid() const { return m_pid; }

  // One line from fd within timeoutMs; "" on time-out or end of input.
  static std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
              .count());
      if (left <= 0) return "";
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) continue;
      char c;
      if (read(fd, &c, 1) != 1) return "";
      if (c == '\n') return line;
      line += c;
    }
  }

 private:
  pid_t m_pid = -1;
  uint16_t m_port = 0;
};
