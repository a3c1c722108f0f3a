// Whether the terminal type in TERM can show the screen: known to terminfo, and able to
// place the cursor anywhere (a dumb terminal cannot). Asked before curses starts, so
// that a refused terminal is sent nothing.
#pragma once

#include <string>

// Empty when the terminal on fd can show the screen, else the line that says why not.
std::string TerminalTypeRefusal(int fd);
