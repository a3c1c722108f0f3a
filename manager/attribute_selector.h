// The pop-up in which the nine emulation flags of a record are set.
#pragma once

#include <string_view>

#include "screenkit/kit.h"
#include "store/language_object.h"

namespace manager {

// Changes only the flag bytes of object; a flag whose item had the focus holds
// exactly 1 or 0 afterwards. Returns the closing key, which kit.LastKey holds too.
uint8_t SelectAttributes(screenkit::Kit& kit, store::LanguageObject& object);

// The Y/N field of one flag at one cell, which returns to white on blue after.
// Returns the key that ended the edit.
uint8_t EditFlag(screenkit::Kit& kit, int x, int y, std::string_view prompt, int boxStyle,
                 bool& flag);

}  // namespace manager
