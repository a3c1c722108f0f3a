// The build of a menu set named on the command line: no banner and no question, the
// same lines and files as the question would give, then a summary on err.
#pragma once

#include <ostream>

#include "menuset/mode_arguments.h"

namespace menuset {

// 0, or 1 when the name is unusable or an entry with a body was not recorded. With
// --quiet the summary comes only when something needs attention.
int BuildByName(const ModeArguments& args, std::ostream& out, std::ostream& err);

}  // namespace menuset
