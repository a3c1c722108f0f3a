// Sorting langfile.dat in place: a Shell sort that keeps two records in memory and
// reads and writes the file for every step, with an exchange journal beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "store/object_file.h"

// How a sort of the object file ended.
struct SortResult {
  enum class Outcome {
    Sorted,
    NotOpened,  // missing or read-only: nothing was sorted, nothing changed
    InUse,      // another process holds the file's lock: nothing changed
    Failed,     // a step failed; the records of an exchange in progress were put back
  };
  Outcome Ending = Outcome::Sorted;
  int Code = 0;  // the error of NotOpened and Failed
  // The step that failed: "SortObjects", "ReadPair", "WritePair" or "WriteJournal".
  std::string_view Step;
  int32_t Count = 0;  // records counted; valid once counted() was called
};

// The sort without a screen, for any caller: takes the file's lock for the whole run,
// finishes an exchange a killed sort left half done, then sorts with an exchange
// journal. counted(n), when given, is called once, before any record moves.
SortResult SortObjectFile(ObjectFile& file, uint8_t sortOrder,
                          const std::function<void(int32_t)>& counted);
