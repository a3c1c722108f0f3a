// Runs a real program under an address-space limit (prlimit --as), so that a test can
// show it needs little memory for a large input. AddressSanitizer reserves terabytes
// of address space at start, so no such limit lets a sanitized program start at all:
// a test skips when kAddressSanitized is true.
#pragma once

#include <string>
#include <vector>

#include "testing/program_run.h"

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

inline constexpr const char* kAddressSanitizedSkip =
    "an address-space limit and AddressSanitizer exclude each other";

inline ProgramRun RunWithAddressLimit(long bytes, const std::string& program,
                                      const std::vector<std::string>& arguments,
                                      const std::string& input = "") {
  std::vector<std::string> all{"--as=" + std::to_string(bytes), program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return StartedProgram("/usr/bin/prlimit", "prlimit", {all, input}).Wait();
}
