// The record editor: one language object at a time in a form.
#pragma once

#include "screenkit/kit.h"
#include "store/language_object.h"
#include "store/object_file.h"

namespace manager {

// The editor over file; a negative start position means the append position.
void EditObjects(screenkit::Kit& kit, store::Position startPosition, store::ObjectFile& file);

}  // namespace manager
