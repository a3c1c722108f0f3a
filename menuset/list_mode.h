// tamzorin --list NAME: the used slots of a built set and what each points at.
#pragma once

#include <ostream>
#include <string>

namespace menuset {

// One line a used slot in entry order, then one on the data file; 0, or 1 after an
// error line on err when the set cannot be read.
int ListMenuSet(const std::string& name, std::ostream& out, std::ostream& err);

}  // namespace menuset
