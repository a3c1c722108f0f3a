#include "store/write_lock.h"

#include "platform/dos_errors.h"
#include "platform/replacement_file.h"
#include "store/exchange_journal.h"

dos::Error LockForWrite(const std::string& name, ObjectFileLock& lock, int waitMilliseconds) {
  if (dos::Error code = lock.Acquire(name, waitMilliseconds))
    return lock.HeldElsewhere() ? dos::kSharingViolation : code;
  // A rewrite killed between naming its new file and the rename left it beside the
  // file; whichever writer comes next takes it away, also one that writes in place.
  dos::RemoveStaleReplacementsOf(name);
  return CompleteExchangeUnderLock(name);
}
