#include "store/shared_write.h"

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/folder.h"
#include "store/write_lock.h"

namespace store {

namespace {

// The caller holds the lock on the file it reads through, so what is read here stays
// until the write.
int StillShown(ObjectFile& held, ShownRecord& shown) {
  if (shown.IsNew) return held.Count(shown.At);
  LanguageObject now;
  if (held.Read(shown.At, now) != dos::kOk || now != shown.Read) return dos::kChangedMeanwhile;
  return dos::kOk;
}

int WriteHeld(ObjectFile& held, ShownRecord& shown, const LanguageObject& object) {
  ShownRecord now = shown;
  // A record left as it was shown has nothing to lose: the other program's stays.
  if (int code = StillShown(held, now))
    return code == dos::kChangedMeanwhile && object == shown.Read ? dos::kOk : code;
  if (int code = WriteOpenObject(held, now.At, object)) return code;
  shown.At = now.At;
  return dos::kOk;
}

}  // namespace

ShownRecord ReadShownRecord(ObjectFile& file, Position position) {
  ShownRecord shown;
  shown.At = position;
  ClearObject(shown.Read);
  shown.IsNew = ReadObject(file, position, shown.Read) != dos::kOk;
  return shown;
}

int WriteObjectLocked(ObjectFile& file, ShownRecord& shown, const LanguageObject& object) {
  // A record saved into a file whose name a power cut could still take would be lost
  // with it: the name goes on the disk first.
  if (file.NameUnsynced()) {
    if (dos::Error code = dos::SyncFolderOf(dos::ResolveName(file.Name()))) return code;
    file.SetNameUnsynced(false);
  }
  ObjectFileLock lock;
  if (int code = LockAndFinishInterrupted(file.Name(), lock)) return code;
  // One open for the whole write: the count, the read and the write go through the
  // descriptor that holds the lock, and closing it lets go.
  file.Adopt(lock.HandOver());
  const int code = WriteHeld(file, shown, object);
  file.Close();
  return code;
}

}  // namespace store
