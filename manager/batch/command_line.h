// LangFiler's command line: the table of modes, their options, --help and --version.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "manager/batch/invocation.h"

namespace manager::batch {

// The run that no mode flag chooses; main() gives the full screen.
using FullScreenRun = int (*)(const Invocation& invocation, std::ostream& out, std::ostream& err);

// The exit code of the whole run: the chosen mode's, 0 after --help or --version, 2
// after a usage error told on err.
int RunLangFiler(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
                 std::ostream& err, FullScreenRun fullScreen);

}  // namespace manager::batch
