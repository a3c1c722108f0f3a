// Tamzorin's command line: the options and operands of a run, checked against the
// modes main() lists, so that --help and the dispatch come from one table.
#pragma once

#include <span>

#include "menuset/mode_arguments.h"

namespace menuset {

// The options beside NAME, in the order they are added to the parser.
enum Extra : unsigned { kQuiet, kWait, kInto, kForce, kEntry, kTerminalPalette, kExtraCount };
constexpr unsigned Bit(Extra extra) {
  return 1u << extra;
}

struct Mode {
  const char* Flag;  // empty for the build by name, which must come first
  const char* Operands;
  const char* Description;
  unsigned Takes;  // Bit()s of the extras it takes
  int (*Run)(const ModeArguments&);
};

// The mode asked for with its arguments; nullptr when a usage error or --help /
// --version end the run at once, with the code in exitCode.
const Mode* ParseCommandLine(int argc, char** argv, std::span<const Mode> modes,
                             ModeArguments& args, int& exitCode);

}  // namespace menuset
