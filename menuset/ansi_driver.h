// The PC's ANSI driver as the preview plays it: an entry's bytes turned into input for
// a terminal emulator that draws them as the board's callers saw them, code page 437
// glyphs in the PC's colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace menuset {

// Input handed to the emulator at a time: a few KB, so that no call of it grows with
// the entry (libvterm takes a whole run of text on its stack).
inline constexpr std::size_t kEmulatorChunk = 4096;

// The colours the driver draws in: SGR 0 is light grey on black, bold lifts the
// foreground to its bright half, reverse swaps the two, concealed text takes the
// background's colour.
struct DriverPen {
  int Fg = 7;  // PC colours 0-7
  int Bg = 0;
  bool Bold = false;
  bool Reverse = false;
  bool Concealed = false;

  void Apply(int parameter);
  // Background * 16 + foreground, as shown.
  constexpr uint8_t Attribute() const {
    int fg = Reverse ? Bg : Fg;
    const int bg = Reverse ? Fg : Bg;
    if (Bold) fg |= 8;
    if (Concealed) fg = bg;
    return static_cast<uint8_t>(bg * 16 + fg);
  }
};

// Plays the drawing of bytes, up to Ctrl-Z (what follows it is a description, not a
// picture): feeds the emulator glyphs in UTF-8 (else ASCII look-alikes), the controls of a line
// and the driver's own sequences; no other byte. Every colour goes as an explicit
// palette entry 0-15 that is the PC colour's number, never the emulator's default.
// True when the drawing ended at a Ctrl-Z.
bool PlayDrawing(std::span<const uint8_t> bytes, bool utf8,
                 const std::function<void(std::string_view)>& feed);

}  // namespace menuset
