// Diagnostic lines to standard error.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/os/os.h"

void OsLog(const char* format, ...) {
  if (!format) return;
  char buffer[2048];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  std::string line = "vellamor: ";
  line += buffer;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  line += '\n';
  // One write per line, so lines from several threads or processes never interleave.
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}
