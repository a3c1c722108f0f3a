// LeakSanitizer cannot work under ptrace: a sanitized program run under strace would
// end with LeakSanitizer's own failure instead of its exit code, so under a tracer it
// checks for no leaks. Its other checks stay on.
#pragma once

#include <cstdlib>
#include <string>

inline bool IsTracer(const std::string& path) {
  return path == "strace" || path.ends_with("/strace");
}

inline std::string AsanOptionsUnderTrace() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string(options != nullptr ? options : "") + ":detect_leaks=0";
}
