// The record editor's form: four text fields and the attribute line over one buffer.
#pragma once

#include <string>
#include <string_view>

#include "screenkit/kit.h"
#include "store/language_object.h"

namespace manager {

// One pass of the form, starting on "Description". Returns the ending key, which
// kit.LastKey holds too: Esc, the right button, F2, F10, PgUp or PgDn.
uint8_t EditForm(screenkit::Kit& kit, store::LanguageObject& object);

// Edits text in a field of width at (x, y) and leaves the row white on blue again.
// Returns the key that ended the edit.
uint8_t EditString(screenkit::Kit& kit, int x, int y, int width, std::string_view prompt,
                   int boxStyle, std::string& text);

}  // namespace manager
