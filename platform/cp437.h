// Code page 437, the PC's character set, and how to show it where a terminal has
// no Unicode.
#pragma once

#include <cstdint>

namespace cp437 {

// Codes the screens draw with.
enum Glyph : uint8_t {
  kMediumShade = 177,
  kHorizontalLine = 196,
  kFullBlock = 219,
  kUpperHalfBlock = 223
};

// The glyph of a code as Unicode; 0-31 and 127 are the PC's pictures, not controls.
char32_t ToUnicode(uint8_t code);
// The code 128-255 whose glyph is ch, or 0 when code page 437 has none.
uint8_t FromUnicode(char32_t ch);
// The VT100 line-drawing letter (as terminfo's acsc names it) that looks like code, or 0.
char AcsLetter(uint8_t code);
// A printable ASCII character that looks like code.
char AsciiLookAlike(uint8_t code);

}  // namespace cp437
