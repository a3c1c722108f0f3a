// The command line: the options of every mode, --help and --version.
#pragma once

#include <span>

#include "manager/batch/invocation.h"

// Fills invocation and chosen (nullptr for the full screen) and gives -1; or gives
// the exit code when there is nothing more to do: 0 after --help or --version, 2
// after a usage error, told on standard error.
int ParseCommandLine(int argc, char** argv, std::span<const Mode> modes, const Mode*& chosen,
                     Invocation& invocation);
