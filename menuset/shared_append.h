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
// The file operations use only this many characters of a name.
inline constexpr std::size_t kFileNameLimit = 79;
// The append's answer when the entry would lie, or end, past what a signed 32-bit
// position can name.
inline constexpr int kBeyondSlotReach = 200;

struct AppendInfo {
  int32_t HeaderPosition = 0;  // set by the append when it wrote the entry
  int32_t BodySize = 0;        // set by the caller
};

// Opens an existing file with mode in force only during the attempts, retrying while
// the answer is 5; the default open mode is put back whatever happens. 0 when open,
// else the DOS error of the last attempt.
uint8_t OpenShared(dos::File& file, const std::string& name, uint8_t mode);

// OpenShared in the exclusive mode, then, while the file stays busy, a try every
// kBusyPause for busyWait more.
int OpenExclusive(dos::File& file, const std::string& name, std::chrono::milliseconds busyWait);

// Appends the EntryHeader (value, info.BodySize, Flag 0) and the body at the end of
// the file, creating it when missing, and sets info.HeaderPosition. A file still busy
// after the immediate retries is tried every kBusyPause for busyWait more. Prints
// "File Busy: " + name on out when the file stayed busy. 0 when the entry was
// written, else why not: 5 busy, kBeyondSlotReach, 101 a short write (the file is
// then cut back to its old length), or the DOS error of the open (another failed
// first open writes nothing and creates nothing). whileHeld runs once the entry is
// written and info set, before the file is let go, so that no other program's use of
// the file comes between the two.
int AppendToSharedFile(AppendInfo& info, uint32_t value, const uint8_t* body,
                       const std::string& name,
                       std::chrono::milliseconds busyWait = std::chrono::milliseconds{0},
                       const std::function<void()>& whileHeld = {}, std::ostream& out = std::cout);

}  // namespace menuset
