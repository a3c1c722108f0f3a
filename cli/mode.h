// A row of a program's table of modes: --help and the dispatch both come from the
// table, as the tools of a build system's command line do.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/escaped_text.h"

namespace cli {

// A check of one value: empty when it is good, else the message that says why not.
using ValueCheck = std::string (*)(const std::string& value);

// A check's answer: empty when accepted, else what is wanted and the value as typed,
// its control characters escaped: "--wait needs SECONDS from 0 to 86400, not 'x'".
inline std::string Refusal(bool accepted, std::string_view wanted, const std::string& value) {
  return accepted ? "" : std::string(wanted) + ", not '" + Escaped(value) + "'";
}

// What a mode is, apart from the function that runs it.
struct ModeRow {
  const char* Flag;             // "--list"; "" for the run that no flag chooses
  const char* Usage;            // what follows the flag in --help: "NAME [--into DIR]"
  const char* Description;      // lower case, one line of --help
  unsigned Takes = 0;           // the program's options (their bits) that go with the mode
  unsigned Needs = 0;           // those of them the mode cannot do without
  const char* Value = nullptr;  // the flag's own value, as --help names it; nullptr: none
  bool ManyValues = false;      // one value or more, else exactly one
  ValueCheck Check = nullptr;   // of each value; nullptr: any
};

template <typename Arguments>
struct Mode : ModeRow {
  // The exit code; what it prints goes to out and err, so that a test can run it in
  // the test's own process.
  int (*Run)(const Arguments& arguments, std::ostream& out, std::ostream& err);
};

}  // namespace cli
