// How a batch mode tells what it did, and of a failure: one line on standard error,
// exit code 1.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/number_text.h"
#include "store/locked_rewrite.h"

inline constexpr int kBatchFailed = 1;

// "langfiler: NAME: REASON", their control characters escaped; gives kBatchFailed.
int ReportFailure(std::ostream& err, const std::string& name, std::string_view reason);
// The same with what the system said for a DOS error code, and the code.
int ReportDosFailure(std::ostream& err, const std::string& name, int code);
// A failed step of a rewrite of the file name: as ReportDosFailure, but naming the
// folder where the folder would not take the new file.
int ReportRewriteFailure(std::ostream& err, const LockedRewrite& rewrite, const std::string& name,
                         int code);

// "1 record", "2 records", for the line of what was done.
inline std::string Records(int64_t count) {
  return Counted(count, "record", "records");
}
