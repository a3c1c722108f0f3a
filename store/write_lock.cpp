#include "store/write_lock.h"

#include "platform/dos_errors.h"
#include "platform/replacement_file.h"
#include "store/exchange_journal.h"

dos::Error LockAndFinishInterrupted(const std::string& name, ObjectFileLock& lock,
                                    int waitMilliseconds) {
  if (dos::Error code = lock.Acquire(name, waitMilliseconds))
    return lock.HeldElsewhere() ? dos::kSharingViolation : code;
  // A rewrite killed between naming its new file and the rename left it beside the
  // file; whichever writer comes next takes it away, also one that writes in place.
  dos::RemoveStaleReplacementsOf(name);
  return FinishExchange(name, lock.Held());
}

dos::Error CompleteJournalledExchange(const std::string& name) {
  if (!dos::EntryExists(JournalName(name))) return dos::kOk;
  ObjectFileLock lock;
  const dos::Error code = LockAndFinishInterrupted(name, lock, 0);
  return code == dos::kSharingViolation ? dos::kOk : code;
}
