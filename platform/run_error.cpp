/*
 * Reports a fatal error and ends the process: the registered cleanup runs first, then stdout is
 * flushed before the report goes to stderr.
 */
#include "platform/run_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace dos {

namespace {
void (*g_cleanup)() = nullptr;
}

void SetRunErrorCleanup(void (*cleanup)()) {
  g_cleanup = cleanup;
}

void RunError(Error code, std::string_view location, std::string_view reason) {
  if (auto cleanup = g_cleanup) {
    g_cleanup = nullptr;  // a failing cleanup must not loop back here
    cleanup();
  }
  std::fflush(stdout);
  std::string line =
      "Runtime error " + std::to_string(code) + " at " + std::string(location) + ".\n";
  if (!reason.empty()) line += std::string(reason) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  // Runs no destructors or atexit handlers, hence the explicit flushes above.
  std::_Exit(code);
}

}  // namespace dos
