// tamzorin --list NAME: the used slots of a built set and what each points at.
#pragma once

#include <ostream>
#include <string>

namespace menuset {

// One tab-separated line a used slot in entry order (see slot_table.h); then, with
// totals, a line on the data file. A short index is told on err. 0, or 1 after an
// error line on err when the set cannot be read.
int ListMenuSet(const std::string& name, bool totals, std::ostream& out, std::ostream& err);

}  // namespace menuset
