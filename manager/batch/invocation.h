// What LangFiler's command line asked for: the values every mode reads.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "cli/mode.h"
#include "screenkit/terminal_options.h"
#include "store/object_file.h"

namespace manager::batch {

struct Invocation {
  std::string ObjectFileName = store::kObjectFileName;  // resolved without regard to case
  screenkit::TerminalOptions Terminal;
  std::vector<std::string> Values;  // the chosen mode's values, already checked
  bool Replace = false;
  bool Quiet = false;               // no line of what a changing mode did
  std::istream* Input = &std::cin;  // what "--import -" reads
};

using BatchMode = cli::Mode<Invocation>;

}  // namespace manager::batch
