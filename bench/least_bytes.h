// The least bytes that show a change on one kind of terminal, from what its terminfo
// entry can do: the cells that must be written, each reached the cheapest way from
// the last, in its look set by the shortest SGR the entry allows, blanks written,
// erased or repeated where that is safe. A floor to hold the frame writer to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/colour_map.h"
#include "terminal/terminal_caps.h"

// Cells of one look that must be written, from column X of row Y (both from 1).
struct Run {
  int X = 0;
  int Y = 0;
  std::string Text;  // UTF-8, blanks as spaces; one byte a cell in other locales (no line drawing)
  uint8_t Attr = 0;  // the PC's attribute
};

struct Change {
  std::vector<Run> Runs;
  int StartX = 0;  // the cursor before, 0 where not known
  int StartY = 0;
  uint8_t StartAttr = 0;  // the look set before
  int EndX = 0;           // where the cursor must end
  int EndY = 0;
};

struct TerminalKind {
  terminal::TerminalCaps Caps;
  terminal::ColourDepth Depth = terminal::ColourDepth::Palette256;
  bool Utf8 = true;  // a repeat is never safe then, and a glyph may take several bytes
  int FirstRow = 1;  // the screen's row on the terminal's first (2 one row up)
};

std::size_t LeastBytes(const Change& change, const TerminalKind& kind);
