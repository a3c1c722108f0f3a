#include "store/object_lock.h"

#include <chrono>
#include <thread>

#include "platform/dos_errors.h"

namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(20);

}  // namespace

dos::Error ObjectFileLock::Acquire(const std::string& name, int waitMilliseconds) {
  Release();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  for (;;) {
    if (dos::Error code = file_.OpenExisting(name, dos::kModeReadWrite)) return code;
    while (file_.LockExclusive() != dos::kOk) {
      if (std::chrono::steady_clock::now() >= deadline) {
        Release();
        heldElsewhere_ = true;
        return dos::kAccessDenied;
      }
      std::this_thread::sleep_for(kRetryPause);
    }
    // A writer that renames a new file over the name does so holding the lock of the
    // old one; what was granted then guards nothing, so take the new file's.
    if (file_.IsNamedBy(name)) return dos::kOk;
    file_.Close();
  }
}

void ObjectFileLock::Release() {
  file_.Close();
  heldElsewhere_ = false;
}
