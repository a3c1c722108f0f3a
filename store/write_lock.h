// The one way to a writable object file: its lock, and whatever a killed sort or
// rewrite left behind finished or removed under it first.
#pragma once

#include <string>

#include "store/object_lock.h"

namespace store {

// Takes the object file's lock, waiting up to waitMilliseconds for another holder,
// removes the new file a killed rewrite left named beside it, then finishes an
// exchange that a killed sort left half done, through the held file. 0 once the file
// may be written through lock.Held(). kSharingViolation while another program holds
// the lock; otherwise the open's error (lock not held) or the error of finishing the
// exchange (lock held).
dos::Error LockAndFinishInterrupted(const std::string& name, ObjectFileLock& lock,
                                    int waitMilliseconds = kLockWaitMilliseconds);

// The same for a program that is about to open the object file without its lock:
// only when a journal is there, and without waiting; a journal whose file another
// process holds (a sort still running) is left alone and gives 0.
dos::Error CompleteJournalledExchange(const std::string& name);

}  // namespace store
