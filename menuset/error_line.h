// Every line that Tamzorin writes to standard error, apart from the reports whose
// wording is fixed, starts with its name, so that a log of many programs says whose
// line it is.
#pragma once

#include <ostream>
#include <string>

#include "platform/dos_errors.h"

namespace menuset {

inline constexpr const char* kErrorLinePrefix = "tamzorin: ";

inline std::ostream& ErrorLine(std::ostream& err) {
  return err << kErrorLinePrefix;
}

// Why an exclusive open failed, as a line tells it: there 5 is a file that another
// program holds, or a read-only one.
inline std::string ExclusiveOpenFailureReason(dos::Error status) {
  return status == dos::kAccessDenied ? "in use by another program, or read-only (DOS error 5)"
                                      : dos::ErrorMessage(status);
}

// The exit code when every file is in place but the folder holding them could not be
// synced: a power cut may still take their names, yet running again changes nothing.
// LangFiler's rewrites end the same way.
inline constexpr int kDoneFolderNotSynced = 6;

}  // namespace menuset
