// tamzorin --verify NAME: whether every used slot points at a whole entry whose
// header matches.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "menuset/menu_set_reader.h"

namespace menuset {

// The slot table's line on out for each slot that is not sound, and a short index
// on err; 0 for a sound set, 1 otherwise (a file that cannot be read included, after
// an error line on err).
int VerifyMenuSet(const std::string& name, std::ostream& out, std::ostream& err);

// For the modes that work only on a sound set: true when it is, else its problems
// and "NAME.DSP: not <done>: the menu set does not verify" on err.
bool SoundOrRefused(const MenuSetContents& set, std::string_view done, std::ostream& err);

}  // namespace menuset
