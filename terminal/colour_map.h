// How a PC attribute byte (background * 16 + foreground) looks on a terminal: in the
// VGA's own colours where it has 256 or 24-bit colour, else on its 16, 8 or no colours.
#pragma once

#include <cstdint>

namespace terminal {

enum class ColourDepth { Mono, Eight, Sixteen, Palette256, Direct };

struct CellLook {
  // Curses colour numbers 0-15 (Eight, Sixteen), a palette entry 16-255 (Palette256)
  // or 0xRRGGBB (Direct); unused in Mono.
  int Fg = 7;
  int Bg = 0;
  bool Bold = false;
  bool Reverse = false;
  bool Underline = false;
  bool operator==(const CellLook&) const = default;
};

// The curses colour number of PC colour 0-15 (curses swaps blue/red and cyan/brown).
int CursesColour(int pcColour);

// Entry 16-255 of the 256-colour palette as 0xRRGGBB: the 6x6x6 cube, then the greys.
uint32_t PaletteRgb(int entry);

// The depth to draw in on a terminal that has colours: the VGA's own where it has
// 256 (the nearest entries 16-255, which are the same on every such terminal, unlike
// 0-15) or 24-bit colour, unless the user keeps the terminal's own 16.
ColourDepth DepthFor(int colours, bool direct, bool terminalPalette);

// With 8 colours each PC colour is the nearest the terminal has: bright foregrounds in
// bold, bright backgrounds dark, brown red.
CellLook LookOf(uint8_t attr, ColourDepth depth);

}  // namespace terminal
