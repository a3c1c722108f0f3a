// The main menu's sorts: the store's in-place sort with its message on the screen.
#pragma once

#include <cstdint>

#include "screenkit/kit.h"
#include "store/sort_key.h"
#include "store/sort_object_file.h"

// In a SortOrder. A missing or read-only file is left alone;
// a file in use by another sort shows so on row 20; a failing step after the count
// ends the program through the run-time error report.
void SortObjects(Kit& kit, uint8_t sortOrder);
// The same on a given file.
void SortObjects(Kit& kit, uint8_t sortOrder, ObjectFile& file);
