// Diagnostic lines to standard error.
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/os/os.h"

namespace {

void WriteLogLine(const char* format, va_list args) {
  char buffer[2048];
  int n = vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return;
  std::string line = "vellamor: ";
  line += buffer;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  line += '\n';
  // One write per line, so lines from several threads or processes never interleave.
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

void WriteFormatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLogLine(format, args);
  va_end(args);
}

// Repeated lines: a peer or a damaged file can make one line come thousands of times a second.
// Each format (one call site) logs at most kLinesPerWindow lines a second; the rest are
// counted and told in one summary line once the second is over (or at exit).
constexpr uint64_t kWindowMs = 1000;
constexpr unsigned kLinesPerWindow = 10;
constexpr int kTracked = 32;

struct CRepeat {
  const char* format = nullptr;
  uint64_t windowStart = 0;
  unsigned shown = 0;
  uint64_t hidden = 0;
};

std::mutex g_RepeatLock;
CRepeat g_Repeats[kTracked];
bool g_SummaryAtExit = false;

uint64_t LogClockMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void TellHidden(CRepeat& r) {
  if (r.hidden == 0) return;
  WriteFormatted("%llu more lines like \"%s\" were not logged", static_cast<unsigned long long>(r.hidden),
                 r.format);
  r.hidden = 0;
}

void TellAllHidden() {
  std::lock_guard<std::mutex> guard(g_RepeatLock);
  for (CRepeat& r : g_Repeats) TellHidden(r);
}

// True when a line of this format may be written now.
bool AdmitLine(const char* format) {
  std::lock_guard<std::mutex> guard(g_RepeatLock);
  if (!g_SummaryAtExit) {
    g_SummaryAtExit = true;
    std::atexit(TellAllHidden);
  }
  const uint64_t now = LogClockMs();
  CRepeat* mine = nullptr;
  CRepeat* free = nullptr;
  for (CRepeat& r : g_Repeats) {
    if (r.format && now - r.windowStart >= kWindowMs) {
      TellHidden(r);
      if (r.format != format) r.format = nullptr;  // its second is over: the entry is free
    }
    if (r.format == format) mine = &r;
    if (!r.format && !free) free = &r;
  }
  if (!mine) {
    if (!free) return true;  // more call sites busy at once than tracked: write it
    mine = free;
    *mine = CRepeat{};
    mine->format = format;
    mine->windowStart = now;
  }
  if (now - mine->windowStart >= kWindowMs) {
    mine->windowStart = now;
    mine->shown = 0;
  }
  if (mine->shown < kLinesPerWindow) {
    ++mine->shown;
    return true;
  }
  ++mine->hidden;
  return false;
}

}  // namespace

void OsLog(const char* format, ...) {
  if (!format || !AdmitLine(format)) return;
  va_list args;
  va_start(args, format);
  WriteLogLine(format, args);
  va_end(args);
}

// VELLAMOR_DEBUG_TRACE is defined for the Debug build type only; every other build keeps the
// trace silent.
void DebugLog(const char* format, ...) {
#ifdef VELLAMOR_DEBUG_TRACE
  if (!format) return;
  va_list args;
  va_start(args, format);
  WriteLogLine(format, args);
  va_end(args);
#else
  (void)format;
#endif
}
