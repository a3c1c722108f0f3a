// Writing langfile.dat beside other programs: a writer waits for a running sort, and
// the editor writes only over the record it showed.
#pragma once

#include "store/object_file.h"

namespace store {

// The record an editor shows: its position and what was read there when it was
// shown. A new record (IsNew) is one at the append position, not in the file yet.
struct ShownRecord {
  Position At = 0;
  bool IsNew = true;
  LanguageObject Read;
};

// Reads the record at position as the editor shows it: a read that fails (past the
// end) makes it a new record.
ShownRecord ReadShownRecord(ObjectFile& file, Position position);

// Writes object in place of the shown record under the object file's lock: waits up
// to kLockWaitMilliseconds for another holder (a sort), finishes an exchange a killed
// sort left half done, writes, and lets go. kSharingViolation when the lock stays
// taken; kChangedMeanwhile when the file no longer holds at shown.At what was read
// there (a batch run or another editor wrote meanwhile); nothing is written then,
// and an object that is still the record as read is not written either, with 0. A new
// record goes at the file's current end, and shown.At follows it there.
[[nodiscard]] int WriteObjectLocked(ObjectFile& file, ShownRecord& shown,
                                    const LanguageObject& object);

}  // namespace store
