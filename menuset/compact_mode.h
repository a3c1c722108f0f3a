// tamzorin --compact NAME: the set rewritten with one copy of each entry that a slot
// points at, the older copies left by rebuilds reclaimed.
#pragma once

#include <ostream>
#include <string>

namespace menuset {

// Rewrites NAME.DSP with the entries that slots point at, in entry order, and NAME.DSI
// with their new positions, holding NAME.DSP as the append does for the whole
// rewrite; prints the bytes reclaimed. A busy data file, or a set that does not
// verify, changes nothing: 1 after error lines on err.
int CompactMenuSet(const std::string& name, std::ostream& out, std::ostream& err);

}  // namespace menuset
