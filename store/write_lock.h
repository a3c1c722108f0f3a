// The one way to a writable object file: its lock, and whatever a killed sort or
// rewrite left behind finished or removed under it first.
#pragma once

#include <string>

#include "store/object_lock.h"

// Takes the object file's lock, waiting up to waitMilliseconds for another holder,
// removes the new file a killed rewrite left named beside it, then finishes an
// exchange that a killed sort left half done. 0 once the file may be
// written. kSharingViolation while another program holds the lock; otherwise the
// open's error (lock not held) or the error of finishing the exchange (lock held).
dos::Error LockForWrite(const std::string& name, ObjectFileLock& lock,
                        int waitMilliseconds = kLockWaitMilliseconds);
