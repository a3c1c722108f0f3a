// A program's run on the process's own streams, with the check that every line it
// printed reached standard output: a full disk or a closed output is an error, not
// silence.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace cli {

// A program's whole command line, runnable in a test's own process.
using ProgramMain = int (*)(std::span<const std::string> arguments, std::istream& in,
                            std::ostream& out, std::ostream& err);

// main's exit code; 1 after "PROG: standard output: REASON" when a write to standard
// output failed (the work itself stays done).
int RunOnStandardStreams(const char* program, int argc, char** argv, ProgramMain main);

}  // namespace cli
