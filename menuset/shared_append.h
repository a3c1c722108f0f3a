// Adding an entry at the end of a file that other programs may be using at the same
// moment: the file is held exclusively for the append, and a busy file is waited out
// by immediate retries. Knows nothing of menu sets beyond the 9-byte header.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>

#include "platform/dos_file.h"

namespace menuset {

// Retries after the first attempt while the file stays busy; no pause between them.
inline constexpr int kOpenSharedRetries = 200;
// The pause between further attempts when the caller is willing to wait.
inline constexpr std::chrono::milliseconds kBusyPause{50};
// Until when a caller waits for a busy file: one moment for a whole run, so that a
// file held for ever costs the run that long once, not once for each entry. The
// default, long past, waits for nothing beyond the immediate retries.
using BusyDeadline = std::chrono::steady_clock::time_point;
// From now until wait has gone by.
BusyDeadline DeadlineAfter(std::chrono::milliseconds wait);
// The file operations use only this many characters of a name.
inline constexpr std::size_t kFileNameLimit = 79;
// The append's code when the entry would lie, or end, past what a signed 32-bit
// position can name; no DOS error, so it never comes from the file steps.
inline constexpr int kBeyondSlotReach = 200;

// What an append came to: the file steps' answer, or beyond a slot's reach.
struct [[nodiscard]] AppendOutcome {
  dos::Error Error = dos::kOk;
  bool BeyondSlotReach = false;

  bool Written() const { return Error == dos::kOk && !BeyondSlotReach; }
  // The code as the build prints it: the DOS error, or kBeyondSlotReach.
  operator int() const { return BeyondSlotReach ? kBeyondSlotReach : Error; }
};

struct AppendInfo {
  int32_t HeaderPosition = 0;  // set by the append when it wrote the entry
  int32_t BodySize = 0;        // set by the caller
};

// Opens an existing file under mode, retrying while the answer is 5. kOk when open,
// else the DOS error of the last attempt.
dos::Error OpenShared(dos::File& file, const std::string& name, uint8_t mode);

// Why an exclusive open failed, as a line tells it: there 5 is a file that another
// program holds, or a read-only one.
std::string ExclusiveOpenFailureReason(dos::Error status);

// OpenShared in mode (exclusive, or shared with readers), then, while the file stays
// held by another program, a try every kBusyPause until deadline.
dos::Error OpenWaiting(dos::File& file, const std::string& name, uint8_t mode,
                       BusyDeadline deadline);

// Appends the EntryHeader (value, info.BodySize, Flag 0) and the body at the end of
// the file, creating it when missing, puts the entry on disk and sets
// info.HeaderPosition. A file still busy after the immediate retries is tried every
// kBusyPause until deadline. Prints
// "File Busy: " + name on out when the file stayed busy. Written() when the entry was
// written, else why not: 5 busy, beyond a slot's reach, 101 a short write (the file
// is then cut back to its old length), or the DOS error of the open (another failed
// first open writes nothing and creates nothing). whileHeld runs once the entry is
// written and info set, before the file is let go, so that no other program's use of
// the file comes between the two.
AppendOutcome AppendToSharedFile(AppendInfo& info, uint32_t value, const uint8_t* body,
                                 const std::string& name, BusyDeadline deadline = {},
                                 const std::function<void()>& whileHeld = {},
                                 std::ostream& out = std::cout);

}  // namespace menuset
