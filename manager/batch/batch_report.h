// How a batch mode tells what it did, and of a failure: one line on standard error,
// exit code 1.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/number_text.h"
#include "store/locked_rewrite.h"

namespace manager::batch {

inline constexpr int kBatchFailed = 1;
// The change is in place, but the folder holding it could not be synced: a script must
// not make it again (a second --delete would remove another record).
inline constexpr int kBatchDoneFolderUnsynced = 6;

// "langfiler: NAME: REASON", their control characters escaped; gives kBatchFailed.
int ReportFailure(std::ostream& err, const std::string& name, std::string_view reason);
// The same with what the system said for a DOS error code, and the code.
int ReportDosFailure(std::ostream& err, const std::string& name, int code);
// How a committed rewrite ends, once its summary is out: 0, or when its folder could
// not be synced "langfiler: NAME: done, but the folder could not be synced: REASON"
// and kBatchDoneFolderUnsynced.
int RewriteEnding(std::ostream& err, const std::string& name, const store::LockedRewrite& rewrite);
// A rewrite's Commit that left the change in place, whatever happened to its folder.
bool IsInPlace(int commitCode);

// A failed step of a rewrite of the file name: as ReportDosFailure, but naming the
// folder where the folder would not take the new file.
int ReportRewriteFailure(std::ostream& err, const store::LockedRewrite& rewrite,
                         const std::string& name, int code);

// "1 record", "2 records", for the line of what was done.
inline std::string Records(int64_t count) {
  return Counted(count, "record", "records");
}

}  // namespace manager::batch
