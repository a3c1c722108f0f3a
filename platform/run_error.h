// The run-time error report: "Runtime error N at LOCATION." and exit code N, with a
// line saying why after it where the caller knows.
#pragma once

#include <string_view>

#include "platform/dos_errors.h"

namespace dos {

// Called once before the report is printed, so a full-screen program can give the
// terminal back first.
void SetRunErrorCleanup(void (*cleanup)());

[[noreturn]] void RunError(Error code, std::string_view location, std::string_view reason = {});

}  // namespace dos
