// Sorting langfile.dat in place.
#pragma once

#include <cstdint>

#include "screenkit/kit.h"
#include "store/object_file.h"

// 1 by Language, 2 by MenuPath, 3 by type.
void SortObjects(Kit& kit, uint8_t sortOrder);
// The same on a given file; a failing step after Open ends the program.
void SortObjects(Kit& kit, uint8_t sortOrder, ObjectFile& file);
