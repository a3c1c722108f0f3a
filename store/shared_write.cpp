#include "store/shared_write.h"

#include "platform/dos_errors.h"
#include "store/exchange_journal.h"
#include "store/object_lock.h"

int WriteObjectLocked(ObjectFile& file, Position position, const LanguageObject& object) {
  ObjectFileLock lock;
  if (int code = lock.Acquire(file.Name(), kLockWaitMilliseconds))
    return lock.HeldElsewhere() ? dos::kSharingViolation : code;
  if (int code = CompleteExchangeUnderLock(file.Name())) return code;
  return WriteObject(file, position, object);
}
