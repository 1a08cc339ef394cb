// Diagnostic lines to standard error.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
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

}  // namespace

void OsLog(const char* format, ...) {
  if (!format) return;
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
