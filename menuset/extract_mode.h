// tamzorin --extract NAME [--into DIR] [--force]: the entries of a built set written
// back as the source files a build reads.
#pragma once

#include <ostream>
#include <string>

namespace menuset {

// Writes the body of every used entry to into/5000+n, one line on out a file; into
// is made when missing (one level). Refuses,
// before writing anything, a set that does not verify and, unless force, a set whose
// files exist already. 0, kDoneFolderNotSynced, or 1 after error lines on err.
int ExtractMenuSet(const std::string& name, const std::string& into, bool force, std::ostream& out,
                   std::ostream& err);

}  // namespace menuset
