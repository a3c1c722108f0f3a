#include "store/shared_write.h"

#include "platform/dos_errors.h"
#include "store/write_lock.h"

namespace {

int CountNow(ObjectFile& file, int32_t& count) {
  if (int code = file.Open()) return code;
  int code = file.Count(count);
  file.Close();
  return code;
}

// The caller holds the lock, so what is read here stays until the write.
int StillShown(ObjectFile& file, ShownRecord& shown) {
  if (shown.IsNew) {
    int32_t end = 0;
    if (int code = CountNow(file, end)) return code;
    shown.At = end;
    return dos::kOk;
  }
  LanguageObject now;
  if (ReadObject(file, shown.At, now) != dos::kOk || now != shown.Read)
    return dos::kChangedMeanwhile;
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
  ObjectFileLock lock;
  if (int code = LockForWrite(file.Name(), lock)) return code;
  ShownRecord now = shown;
  // A record left as it was shown has nothing to lose: the other program's stays.
  if (int code = StillShown(file, now))
    return code == dos::kChangedMeanwhile && object == shown.Read ? dos::kOk : code;
  if (int code = WriteObject(file, now.At, object)) return code;
  shown.At = now.At;
  return dos::kOk;
}
