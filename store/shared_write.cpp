#include "store/shared_write.h"

#include "store/write_lock.h"

int WriteObjectLocked(ObjectFile& file, Position position, const LanguageObject& object) {
  ObjectFileLock lock;
  if (int code = LockForWrite(file.Name(), lock)) return code;
  return WriteObject(file, position, object);
}
