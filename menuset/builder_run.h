// The whole run of Tamzorin: banner and help, the one question, the data and index
// files made sure of, then entries 2 to 500 imported in turn.
#pragma once

#include <cstdio>

namespace menuset {

// Reads the menu set name from in; stdout gets the build's lines, stderr the
// failures. The exit code: 0, or 1 when the name is unusable or an entry with a body
// could not be appended or recorded.
int RunBuilder(std::FILE* in);

}  // namespace menuset
