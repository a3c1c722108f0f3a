/*
 * Takes and drops the exclusive open that serves as the lock, and remembers whether a refusal came
 * from another holder.
 */
#include "store/object_lock.h"

#include "platform/dos_errors.h"
#include "platform/lock_wait.h"

namespace store {

dos::Error ObjectFileLock::Acquire(const std::string& name, int waitMilliseconds) {
  // An earlier hold would conflict with the new open.
  Release();
  const dos::LockedOpen open =
      dos::OpenWhenFree(file_, name, dos::kModeExclusive,
                        dos::DeadlineAfter(std::chrono::milliseconds(waitMilliseconds)));
  heldElsewhere_ = open.HeldElsewhere;
  return open.Code;
}

void ObjectFileLock::Release() {
  file_.Close();
  heldElsewhere_ = false;
}

}  // namespace store
