// What a terminal too small for the screen shows instead: how large it must be, and how
// to leave. Q, Esc, Ctrl-C and Ctrl-\ leave from there at once.
#pragma once

#include <cstdint>
#include <string>

#include "screenkit/curses/window_size.h"
#include "terminal/terminal_caps.h"

namespace screenkit::curses {

// The bytes that clear a terminal of size and show the message about the size
// reported, its words wrapped to the width; lines that do not fit are left out, so
// nothing scrolls.
std::string TooSmallMessage(const terminal::TerminalCaps& caps, WindowSize size,
                            WindowSize reported);

// The key codes that leave the program from the message.
bool LeavesFromTooSmall(uint8_t code);

}  // namespace screenkit::curses
