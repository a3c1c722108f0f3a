// Tamzorin's command line: the table of modes, their options and operands, --help
// and --version. Without arguments it is the builder that asks for the name.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace menuset {

// The exit code of the whole run: the chosen mode's, 0 after --help or --version, 2
// after a usage error told on err.
int RunTamzorin(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
                std::ostream& err);

}  // namespace menuset
