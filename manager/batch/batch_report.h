// How a batch mode tells of a failure: one line on standard error, exit code 1.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

inline constexpr int kBatchFailed = 1;

// "langfiler: NAME: REASON", their control characters escaped; gives kBatchFailed.
int ReportFailure(std::ostream& err, const std::string& name, std::string_view reason);
// The same with what the system said for a DOS error code, and the code.
int ReportDosFailure(std::ostream& err, const std::string& name, int code);
