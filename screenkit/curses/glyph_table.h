// How each code page 437 character goes out to the terminal: as itself where the
// output's encoding has it in one column, else as the terminal's line drawing, else as
// an ASCII look-alike. No code ever becomes a control character.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace screenkit::curses {

struct WrittenGlyph {
  std::string Bytes = " ";
  bool LineDrawing = false;  // Bytes are shown between smacs and rmacs
};

using GlyphTable = std::array<WrittenGlyph, 256>;

// In the locale set for LC_CTYPE; acsc as terminfo has it: pairs of a VT100 letter
// and the byte that draws it.
GlyphTable MakeGlyphTable(std::string_view acsc);

}  // namespace screenkit::curses
