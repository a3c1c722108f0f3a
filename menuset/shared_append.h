// Adding an entry at the end of a file that other programs may be using at the same
// moment: the file is held exclusively for the append, and a busy file is waited out
// until the caller's deadline. Knows nothing of menu sets beyond the 9-byte header.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>

#include "platform/dos_file.h"
#include "platform/lock_wait.h"

namespace menuset {

// Until when a caller waits for a busy file: one moment for a whole run, so that a
// file held for ever costs the run that long once, not once for each entry. The
// default, long past, tries once.
using BusyDeadline = dos::LockDeadline;
// The file operations use only this many characters of a name.
inline constexpr std::size_t kFileNameLimit = 79;
// The name as the file operations use it: its first kFileNameLimit characters.
inline std::string FileOperationName(const std::string& name) {
  return name.substr(0, kFileNameLimit);
}
// What an append came to. A written entry hands back the file still held, so that
// the caller writes what belongs with the entry before any other program's use of the
// file comes between; closing it, or the outcome's end, lets go.
struct [[nodiscard]] AppendOutcome {
  enum class Ending {
    Written,
    Refused,          // a file step failed: Error tells which way
    BeyondSlotReach,  // the entry would lie, or end, past what a signed 32-bit position names
  };
  Ending End = Ending::Written;
  dos::Error Error = dos::kOk;  // a refused append's: the open's status, or the write's
  bool HeldElsewhere = false;   // the open met another program's lock
  dos::File Held;

  bool Written() const { return End == Ending::Written; }
};

struct AppendInfo {
  int32_t HeaderPosition = 0;  // set by the append when it wrote the entry
  int32_t BodySize = 0;        // set by the caller
};

// Appends the EntryHeader (value, info.BodySize, Flag 0) and the body at the end of
// the file, creating it when missing, puts the entry on disk and sets
// info.HeaderPosition. A busy file is tried again until deadline (dos::OpenWhenFree).
// Prints "File Busy: " + name on out when another program kept the file, or it
// cannot be opened for writing (HeldElsewhere tells which). Written()
// when the entry was written, the file then in Held, else why not: refused with
// kAccessDenied busy or read-only, kDiskWriteError a short write (the file is then cut
// back to its old length), or the DOS error of the open (another failed first open
// writes nothing and creates nothing); or beyond a slot's reach.
AppendOutcome AppendToSharedFile(AppendInfo& info, uint32_t value, const uint8_t* body,
                                 const std::string& name, BusyDeadline deadline = {},
                                 std::ostream& out = std::cout);

}  // namespace menuset
