/*
 * Runs child processes and watches them from the parent's side. RunProgram and StartProgram share
 * one fork-and-exec step: the first collects the output through a pipe and waits for the end, the
 * second discards the output and returns the pid. A pid from the second has to go to IsRunning or
 * StopProgram later, as these reap the child. The rest looks at what a program holds or leaves:
 * its lock through /proc, its pictures by their header.
 */
#include "game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, int outFd) {
  std::vector<std::string> argvStrings = {program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  pid_t child = fork();
  if (child != 0) return child;
  dup2(outFd, STDOUT_FILENO);
  // putenv keeps the pointer itself, so each entry gets a copy that stays allocated.
  for (const auto& entry : env) putenv(strdup(entry.c_str()));
  std::vector<char*> argv;
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached only when execv failed; _exit does not flush the buffers or run the exit handlers
  // copied from the parent.
  _exit(127);
}

}  // namespace

CRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
  int pipeFds[2];
  CRunResult result;
  if (pipe(pipeFds) != 0) return result;
  pid_t child = Spawn(program, args, env, pipeFds[1]);
  // The parent's write end must be closed first, or read would never see the end of the output.
  close(pipeFds[1]);
  char buffer[4096];
  // Reading comes before the wait, as a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  struct rusage usage = {};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.maxRssKb = usage.ru_maxrss;
  }
  return result;
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env) {
  int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t child = Spawn(program, args, env, devNull);
  close(devNull);
  return child;
}

bool IsRunning(pid_t child) {
  int status = 0;
  return waitpid(child, &status, WNOHANG) == 0;
}

void StopProgram(pid_t child) {
  // kill with 0 or -1 would signal the whole process group or every process it may reach.
  if (child <= 0) return;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
}

bool IsInstanceLockHeldBy(pid_t process, const std::string& saveFolder) {
  std::error_code ec;
  // The links in /proc name resolved paths, so the lock file's path is resolved before the two are
  // compared.
  const fs::path lockFile = fs::weakly_canonical(fs::path(saveFolder) / ".instance.lock", ec);
  if (ec) return false;
  const fs::path proc = "/proc/" + std::to_string(process);
  for (const auto& fd : fs::directory_iterator(proc / "fd", ec)) {
    std::error_code linkError;
    if (fs::read_symlink(fd.path(), linkError) != lockFile) continue;
    // The open file's locks are listed in its fdinfo: "lock: 1: FLOCK ADVISORY WRITE ...".
    std::ifstream info(proc / "fdinfo" / fd.path().filename());
    for (std::string line; std::getline(info, line);) {
      if (line.rfind("lock:", 0) == 0 && line.find("FLOCK") != std::string::npos &&
          line.find("WRITE") != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

bool ReadPngSize(const std::string& path, int* width, int* height) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
  auto be32 = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  *width = be32(16);
  *height = be32(20);
  return true;
}

std::string MakeTempFolder() {
  char pattern[] = "/tmp/vellamor-e2e-XXXXXX";
  // mkdtemp writes the final name into the array, so the pattern cannot be a literal.
  return mkdtemp(pattern) ? pattern : "";
}

std::string AutoplayPath() {
  return std::string(VELLAMOR_BIN_DIR) + "/vellamor-autoplay";
}
std::string GamePath() {
  return std::string(VELLAMOR_GAME_DIR) + "/vellamor";
}
