// Waiting for a file that another program holds locked: the one wait of every locked
// open, in both programs.
#pragma once

#include <chrono>
#include <string>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"

namespace dos {

// Until when an open waits for another holder; one long past tries once.
using LockDeadline = std::chrono::steady_clock::time_point;
// The pause between tries while the file stays held.
inline constexpr std::chrono::milliseconds kLockRetryPause{20};

// From now until wait has gone by.
LockDeadline DeadlineAfter(std::chrono::milliseconds wait);

// What a locked open came to: the last try's code as OpenExisting gives it, and
// whether that try met another program's lock rather than the file's own refusal (a
// read-only or missing file, which is never waited for).
struct LockedOpen {
  Error Code = kOk;
  bool HeldElsewhere = false;
};

// OpenExisting under a locking mode (kModeExclusive or kModeReadDenyWrite), tried
// again every kLockRetryPause while another process holds the file, until deadline.
LockedOpen OpenWhenFree(File& file, const std::string& name, uint8_t mode, LockDeadline deadline);

}  // namespace dos
