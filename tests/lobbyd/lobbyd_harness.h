// Runs a real vellamor-lobbyd on a free loopback port with a temporary database, and game
// clients in child processes, each with its own data folder and identity file.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/os.h"
#include "platform/steam/steam_api.h"
#include "platform/steam/steam_identity.h"
#include "server/lobbyd_process.h"

namespace lobbyd_test {

inline std::string MakeTempDir(const char* tag) {
  std::string pattern = std::string("/tmp/vellamor-") + tag + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

inline std::string ReadLine(int fd, int timeoutMs) {
  return CLobbydProcess::ReadLine(fd, timeoutMs);
}

// The service from the game folder, with a temporary database.
class Lobbyd : public CLobbydProcess {
 public:
  bool Start(const std::string& db, const std::string& log, const std::vector<std::string>& options = {}) {
    return CLobbydProcess::Start(std::string(VELLAMOR_GAME_DIR) + "/vellamor-lobbyd", db, log, options);
  }
  int Stop() { return CLobbydProcess::Stop(5000); }
};

// A client of the game in a child process: its own data folder, an identity for the given
// user id and secret, and a script that exits 0 when everything it checked held.
class Child {
 public:
  ~Child() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  void Start(const std::string& home, uint32_t user, const std::string& secret, const std::string& persona,
             uint16_t port, std::function<int(Child&)> script) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(down[1]);
      close(up[0]);
      m_in = down[0];
      m_out = up[1];
      setenv("XDG_DATA_HOME", home.c_str(), 1);
      CSteamIdentity id;
      id.accountId = user;
      id.secret = secret;
      id.personaName = persona;
      id.serviceHost = "127.0.0.1";
      id.servicePort = port;
      std::filesystem::create_directories(home + "/Quillmoor/Vellamor!");
      std::string text = FormatIdentity(id);
      OsWriteFileAtomic(IdentityFilePath(), text.data(), text.size(), 0600);
      int code = script(*this);
      _exit(code);
    }
    close(down[0]);
    close(up[1]);
    m_out = down[1];
    m_in = up[0];
  }
  // Both sides: one line to the other side, or the next line from it.
  void Say(const std::string& line) {
    std::string l = line + "\n";
    ssize_t ignored = write(m_out, l.data(), l.size());
    (void)ignored;
  }
  std::string Hear(int timeoutMs = 15000) { return ReadLine(m_in, timeoutMs); }
  // Parent: the script's exit code, -1 when it did not end in time.
  int Wait(int timeoutMs = 30000) {
    int status = 0;
    for (int waited = 0; waited < timeoutMs; waited += 10) {
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
};

// Child side: fails the script with a message.
#define CHILD_CHECK(cond)                                                                   \
  do {                                                                                      \
    if (!(cond)) {                                                                          \
      std::fprintf(stderr, "child check failed at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                                             \
    }                                                                                       \
  } while (0)

// Runs the callbacks until pred holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    SteamAPI_RunCallbacks();
    if (pred()) return true;
    usleep(1000);
  }
  return false;
}

inline std::string SecretOf(char c) {
  return std::string(64, c);
}

}  // namespace lobbyd_test

namespace lobbyd_test {

template <class P>
struct Recorder {
  std::vector<P> got;
  CCallback<Recorder, P> callback{this, &Recorder::On};
  void On(P* p) { got.push_back(*p); }
};

template <class P>
struct Result {
  bool done = false;
  bool ioFailure = false;
  P got{};
  CCallResult<Result, P> slot;
  void Wait(SteamAPICall_t call) {
    done = false;
    slot.Set(call, this, &Result::On);
  }
  void On(P* p, bool io) {
    got = *p;
    ioFailure = io;
    done = true;
  }
};

// A real service for each test, its log shown when the test failed.
class LobbydTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir("lobbyd");
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(service.Start(dir + "/lobbyd.db", dir + "/lobbyd.log", ServiceOptions()))
        << "vellamor-lobbyd did not start";
  }
  virtual std::vector<std::string> ServiceOptions() const { return {}; }
  void TearDown() override {
    if (service.Running()) {
      EXPECT_EQ(service.Stop(), 0) << "vellamor-lobbyd did not stop cleanly on SIGTERM";
    }
    if (HasFailure()) {
      std::ifstream log(dir + "/lobbyd.log");
      std::string text((std::istreambuf_iterator<char>(log)), {});
      std::fprintf(stderr, "--- lobbyd log (last part) ---\n%s\n",
                   text.substr(text.size() > 4000 ? text.size() - 4000 : 0).c_str());
    }
    std::filesystem::remove_all(dir);
  }
  std::string Home(const std::string& name) {
    std::string home = dir + "/" + name;
    std::filesystem::create_directories(home);
    return home;
  }
  std::string Log() {
    std::ifstream log(dir + "/lobbyd.log");
    return std::string((std::istreambuf_iterator<char>(log)), {});
  }

  std::string dir;
  Lobbyd service;
};

// The same, the service logging every relayed message as well.
class LobbydRelayLogTest : public LobbydTest {
 protected:
  std::vector<std::string> ServiceOptions() const override { return {"--log-relay"}; }
};

}  // namespace lobbyd_test
