// How a batch mode tells of a failure: one line on standard error, exit code 1.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kBatchFailed = 1;

// "langfiler: NAME: REASON"; gives kBatchFailed.
int ReportFailure(const std::string& name, std::string_view reason);
// The same with the reason for a DOS error code.
int ReportDosFailure(const std::string& name, int code);
// Standard output that could not be written (a full disk) is a failure too.
int FinishOutput(int exitCode);
