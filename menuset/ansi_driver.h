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
// background's colour. Blink is the attribute's top bit: blinking text, or in iCE
// colours the bright half of the background.
struct DriverPen {
  int Fg = 7;  // PC colours 0-7
  int Bg = 0;
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
  bool Concealed = false;

  void Apply(int parameter);
  // Background * 16 + foreground, as shown.
  constexpr uint8_t Attribute(bool ice) const {
    int fg = Reverse ? Bg : Fg;
    int bg = Reverse ? Fg : Bg;
    if (Bold) fg |= 8;
    if (Blink && ice) bg |= 8;
    if (Concealed) fg = bg;
    return static_cast<uint8_t>(bg * 16 + fg);
  }
  constexpr bool Blinks(bool ice) const { return Blink && !ice; }
};

struct DrawingWay {
  bool Utf8 = true;  // else the glyphs as ASCII look-alikes
  bool Ice = false;  // blink gives the bright backgrounds
  int Columns = 80;  // the screen's width, where the PC's wrap comes
};

// Plays the drawing of bytes, up to Ctrl-Z (what follows it is a description, not a
// picture): feeds the emulator glyphs in UTF-8 (else ASCII look-alikes), the controls of a line
// and the driver's own sequences; no other byte. Every colour goes as an explicit
// palette entry 0-15 that is the PC colour's number, never the emulator's default, and
// blinking as SGR 5. Writing a row's last column takes the cursor to the next line at
// once, as on the PC, so that a line end right after it leaves a blank row.
// True when the drawing ended at a Ctrl-Z.
bool PlayDrawing(std::span<const uint8_t> bytes, const DrawingWay& way,
                 const std::function<void(std::string_view)>& feed);

}  // namespace menuset
