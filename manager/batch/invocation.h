// What the command line asked for, and the table of modes it chooses from.
#pragma once

#include <string>
#include <vector>

#include "screenkit/curses/curses_terminal.h"
#include "store/object_file.h"

struct Invocation {
  std::string ObjectFileName = kObjectFileName;  // resolved without regard to case
  TerminalOptions Terminal;
  std::vector<std::string> Values;  // the chosen mode's values, already checked
  bool Replace = false;
};

// A check of one value: empty when it is good, else what is wrong with it.
using ValueCheck = std::string (*)(const std::string& value);

struct Mode {
  const char* Option;       // "--list"
  const char* ValueName;    // nullptr for a mode without values
  bool ManyValues;          // one value or more, else exactly one
  const char* Description;  // one line for --help
  ValueCheck Check;         // nullptr: any value
  int (*Run)(const Invocation& invocation);
};
