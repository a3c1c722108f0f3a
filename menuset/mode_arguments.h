// What the command line hands a mode of Tamzorin: the menu set name and the options
// that the mode takes. Options a mode does not take never reach it.
#pragma once

#include <chrono>
#include <string>

namespace menuset {

struct ModeArguments {
  std::string Name;                   // as it would be typed at the question
  int Entry = 0;                      // --show: the entry number, 0-500
  bool TerminalPalette = false;       // --show: the terminal's own 16 colours
  bool Ice = false;                   // --show: blink gives the bright backgrounds
  bool NoBlink = false;               // --show: blinking text shown steady
  bool NoSauce = false;               // --show: no line of the art's title and author
  std::string Into = ".";             // --extract: the folder written to
  bool Force = false;                 // --extract: write over existing files
  bool Quiet = false;                 // build: only failure lines on stdout
  std::chrono::milliseconds Wait{0};  // build: how long a busy data file is waited for
};

}  // namespace menuset
