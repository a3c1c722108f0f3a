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

// Records are numbered from 1. Reads record j into a, then record k into b.
[[nodiscard]] int ReadPair(ObjectFile& file, int32_t j, int32_t k, LanguageObject& a,
                           LanguageObject& b);
// The exchange of a pair read as second (record j) and first (record k): writes first
// as record j, then second as record k. Ending signals wait until both are written.
// When a write fails both records are put back as they were (both tried); restored
// tells whether that worked.
[[nodiscard]] int WritePair(ObjectFile& file, int32_t j, int32_t k, const LanguageObject& first,
                            const LanguageObject& second, bool& restored);
