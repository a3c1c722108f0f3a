// The summary that ends a build by name: where the stored bodies came from, what was
// cut, skipped or failed, and which files look like sources but are not used.
#pragma once

#include <string>
#include <vector>

#include "menuset/builder_run.h"

namespace menuset {

// The names of the regular files in folder that look like menu source or prompt files
// and are not read by a build: 5000, 5001, 5005.ANS, 5007.bak, prompt.txt. Sorted.
std::vector<std::string> NearMissNames(const std::string& folder);

// Something a quiet build must still tell: a cut, empty or unreadable file, a
// near-miss name, an entry not recorded, an index not made, a name given with the
// set's extension, no entry from a source.
bool NeedsAttention(const std::string& name, const BuildResult& result,
                    const std::vector<std::string>& nearMisses);

// "Cut to 8192 bytes: 5002.": files is a list of file names, already escaped.
std::string CutLine(const std::string& files);

// A few lines, each ended by a line end.
std::string BuildSummary(const std::string& name, const BuildResult& result,
                         const std::vector<std::string>& nearMisses);

}  // namespace menuset
