// The pop-up in which the nine emulation flags of a record are set.
#pragma once

#include "screenkit/kit.h"
#include "store/language_object.h"

// Changes only the flag bytes of object; kit.LastKey holds the closing key.
void SelectAttributes(Kit& kit, LanguageObject& object);
