// The list of all language objects, ten to a page.
#pragma once

#include "screenkit/kit.h"
#include "store/object_file.h"

namespace manager {

// Any key shows the next page, PgUp the page before, Esc leaves; paging past the
// last record ends the list too. Only reads the file (creating it empty if missing).
void ListObjects(screenkit::Kit& kit, store::ObjectFile& file);

}  // namespace manager
