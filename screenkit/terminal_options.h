// What the user may choose about the terminal, apart from the terminal library, so
// that a command line can carry the choice without pulling that library in.
#pragma once

namespace screenkit {

// The defaults are the program as it always was.
struct TerminalOptions {
  bool Mouse = true;  // false: mouse reporting is never switched on
  // Pointer movement gives the movement codes 128-131; else only clicks and the wheel.
  bool MouseMotion = false;
  bool Mono = false;  // the monochrome look on any terminal
  // The terminal's own 16 colours, even where it has the VGA's (the user's theme).
  bool TerminalPalette = false;
};

}  // namespace screenkit
