#include "store/write_lock.h"

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/folder.h"
#include "platform/named_file.h"
#include "platform/replacement_file.h"
#include "store/exchange_journal.h"

namespace {

// A rewrite killed between naming its new file and the rename left it beside the
// file; whichever writer comes next takes it away, also one that writes in place.
void RemoveStaleReplacementsOf(const std::string& name) {
  std::string resolved;
  dos::Folder folder;
  if (dos::FollowTrustedLinks(name, resolved) == dos::kOk &&
      folder.Open(dos::FolderOf(resolved)) == dos::kOk)
    dos::RemoveStaleReplacements(folder, dos::OwnNameOf(resolved));
}

}  // namespace

dos::Error LockAndFinishInterrupted(const std::string& name, ObjectFileLock& lock,
                                    int waitMilliseconds) {
  if (dos::Error code = lock.Acquire(name, waitMilliseconds))
    return lock.HeldElsewhere() ? dos::kSharingViolation : code;
  RemoveStaleReplacementsOf(name);
  return FinishExchange(name, lock.Held());
}

dos::Error CompleteJournalledExchange(const std::string& name) {
  if (!dos::EntryExists(JournalName(name))) return dos::kOk;
  ObjectFileLock lock;
  const dos::Error code = LockAndFinishInterrupted(name, lock, 0);
  return code == dos::kSharingViolation ? dos::kOk : code;
}
