// Sorting langfile.dat: a Shell sort that keeps two records in memory and reads and
// writes for every step, on a copy of the file that replaces it once sorted, so that
// a reader or a kill meets the old file or the sorted one.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "store/object_file.h"

namespace store {

// How a sort of the object file ended.
struct SortResult {
  enum class Outcome {
    Sorted,
    NotOpened,  // missing, read-only or held back by a journal: nothing changed
    InUse,      // another process holds the file's lock: nothing changed
    Failed,     // a step failed: the copy is dropped, the file is as it was
  };
  Outcome Ending = Outcome::Sorted;
  int Code = 0;    // the error of NotOpened and Failed, as a DOS number
  int Reason = 0;  // a failure's error as the file layer told it, for the message
  // The step that failed: "SortObjects", "CopyObjectFile", "ReadPair", "WritePair" or
  // "ReplaceObjectFile".
  std::string_view Step;
  int32_t Count = 0;  // records counted; valid once counted() was called
};

// The sort without a screen, for any caller: takes the file's lock for the whole run,
// finishes an exchange that an older version's killed sort left half done, copies the
// file, sorts the copy through file's steps and puts it in place of the file, synced.
// counted(n), when given, is called once, before any record moves.
SortResult SortObjectFile(ObjectFile& file, uint8_t sortOrder,
                          const std::function<void(int32_t)>& counted);

}  // namespace store
