/*
 * Finishes a leftover exchange only once the lock is held, so a running sort's journal isn't taken
 * for one.
 */
#include "store/write_lock.h"

#include "platform/dos_errors.h"
#include "store/exchange_journal.h"

dos::Error LockForWrite(const std::string& name, ObjectFileLock& lock, int waitMilliseconds) {
  if (dos::Error code = lock.Acquire(name, waitMilliseconds))
    return lock.HeldElsewhere() ? dos::kSharingViolation : code;
  return CompleteExchangeUnderLock(name);
}
