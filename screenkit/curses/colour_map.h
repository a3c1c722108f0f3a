// How a PC attribute byte (background * 16 + foreground) looks on a terminal with 16,
// 8 or no colours.
#pragma once

#include <cstdint>

enum class ColourDepth { Mono, Eight, Sixteen };

struct CellLook {
  int Fg = 7;  // curses colour numbers; unused in Mono
  int Bg = 0;
  bool Bold = false;
  bool Reverse = false;
  bool Underline = false;
  bool operator==(const CellLook&) const = default;
};

// The curses colour number of PC colour 0-15 (curses swaps blue/red and cyan/brown).
int CursesColour(int pcColour);

CellLook LookOf(uint8_t attr, ColourDepth depth);
