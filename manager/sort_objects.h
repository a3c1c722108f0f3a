// Sorting langfile.dat in place: a Shell sort that keeps two records in memory and
// reads and writes the file for every step.
#pragma once

#include <cstdint>

#include "screenkit/kit.h"
#include "store/object_file.h"

// 1 by Language, 2 by MenuPath, 3 by type. A missing or read-only file is left alone.
void SortObjects(Kit& kit, uint8_t sortOrder);
// The same on a given file; a failing step after Open ends the program.
void SortObjects(Kit& kit, uint8_t sortOrder, ObjectFile& file);

// Records are numbered from 1. Reads record j into a, then record k into b.
void ReadPair(ObjectFile& file, int32_t j, int32_t k, LanguageObject& a, LanguageObject& b);
// Writes first as record j, then second as record k. It serves exchanges only:
// second is what record j held, so when the write at k fails record j gets it back
// before the program ends, and neither record is lost.
void WritePair(ObjectFile& file, int32_t j, int32_t k, const LanguageObject& first,
               const LanguageObject& second);
