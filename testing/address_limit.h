// Runs a real program under an address-space limit (prlimit --as), so that a test can
// show it needs little memory for a large input. AddressSanitizer reserves terabytes
// of address space at start, and qemu-user (which runs a cross build's tests) maps the
// guest's space beyond any such limit, so neither starts under one: a test skips when
// kAddressLimitUnusable is true.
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

#ifdef LANGFILER_EMULATED
inline constexpr bool kEmulated = true;
#else
inline constexpr bool kEmulated = false;
#endif

inline constexpr bool kAddressLimitUnusable = kAddressSanitized || kEmulated;
inline constexpr const char* kAddressLimitSkip =
    "an address-space limit excludes AddressSanitizer and qemu-user";

inline ProgramRun RunWithAddressLimit(long bytes, const std::string& program,
                                      const std::vector<std::string>& arguments,
                                      const std::string& input = "") {
  std::vector<std::string> all{"--as=" + std::to_string(bytes), program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return StartedProgram("/usr/bin/prlimit", "prlimit", {all, input}).Wait();
}
