// Whether the terminal type in TERM can show the screen: known to terminfo, and able to
// place the cursor anywhere (a dumb terminal cannot). Asked before anything is sent,
// so that a refused terminal is sent nothing.
#pragma once

#include <string>

#include "terminal/terminal_caps.h"

namespace screenkit::curses {

// Empty when the terminal of type term, whose entry is caps (null for none), can
// show the screen; else the line that says why not.
std::string TerminalTypeRefusal(const std::string& term, const terminal::TerminalCaps* caps);

}  // namespace screenkit::curses
