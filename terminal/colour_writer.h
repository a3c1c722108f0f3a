// The one writer of colours: the SGR that gives a cell its look (LookOf) at a depth,
// in the terminal's 8 or 16 colours, the palette's 256 or 24-bit colour, bold and
// reverse video where it has none. The screen's looks go through the entry's
// capabilities from the look the terminal has; a preview's are one sequence each.
#pragma once

#include <optional>
#include <string>

#include "terminal/colour_map.h"
#include "terminal/terminal_caps.h"

namespace terminal {

struct ColourChange {
  std::string Bytes;
  bool AllOff = false;  // sgr0 was sent, which ends line drawing on some terminals too
};

class ColourWriter {
 public:
  ColourWriter() = default;
  ColourWriter(ColourDepth depth, const TerminalCaps& caps);

  // From held (nullopt where it is not known; reset where the attributes are off and
  // the colours the terminal's own, as after sgr0) to look.
  ColourChange Change(const std::optional<CellLook>& held, bool reset, const CellLook& look) const;

 private:
  ColourDepth depth_ = ColourDepth::Palette256;
  std::string sgr0_, bold_, rev_, smul_;
  std::string setaf_, setab_, setf_, setb_;
};

// look in one SGR sequence from all attributes off, blinking where blink; underlined
// where look is.
std::string SgrOf(const CellLook& look, ColourDepth depth, bool blink);

}  // namespace terminal
