// The main menu's sorts: the store's in-place sort with its message on the screen.
#pragma once

#include <cstdint>

#include "screenkit/kit.h"
#include "store/sort_key.h"
#include "store/sort_object_file.h"

namespace manager {

// In a SortOrder. A missing or read-only file, or one a journal holds back, is left alone;
// a file in use by another sort shows so on row 20; a failing step
// ends the program through the run-time error report, with the file and the reason.
void SortObjects(screenkit::Kit& kit, uint8_t sortOrder);
// The same on a given file.
void SortObjects(screenkit::Kit& kit, uint8_t sortOrder, store::ObjectFile& file);

}  // namespace manager
