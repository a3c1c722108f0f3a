#include "store/write_lock.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "platform/dos_errors.h"
#include "platform/replacement_file.h"
#include "store/exchange_journal.h"

namespace store {

namespace {

// A rewrite killed between naming its new file and the rename left it beside the file;
// whichever writer comes next takes it away, also one that writes in place. Once a run
// is enough: an editor saving again and again must not read the whole folder each time.
void RemoveStaleReplacementsOnce(const std::string& name) {
  static std::set<std::string> done;
  std::error_code error;
  const std::string key = std::filesystem::absolute(name, error).string();
  if (error || done.insert(key).second) dos::RemoveStaleReplacementsOf(name);
}

}  // namespace

dos::Error LockAndFinishInterrupted(const std::string& name, ObjectFileLock& lock,
                                    int waitMilliseconds) {
  if (dos::Error code = lock.Acquire(name, waitMilliseconds))
    return lock.HeldElsewhere() ? dos::kSharingViolation : code;
  RemoveStaleReplacementsOnce(name);
  return FinishExchange(name, lock.Held());
}

dos::Error CompleteJournalledExchange(const std::string& name) {
  if (!dos::EntryExists(JournalName(name))) return dos::kOk;
  ObjectFileLock lock;
  const dos::Error code = LockAndFinishInterrupted(name, lock, 0);
  return code == dos::kSharingViolation ? dos::kOk : code;
}

}  // namespace store
