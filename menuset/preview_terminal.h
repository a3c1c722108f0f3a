// How the terminal on standard output takes a preview: the colours LangFiler would
// draw in there, and whether it shows UTF-8.
#pragma once

#include "menuset/ansi_preview.h"

namespace menuset {

// By the terminal's entry (TERM) and COLORTERM: the VGA's colours where it has 256 or
// 24-bit colour unless terminalPalette keeps its own 16, its 16 or 8 elsewhere, bold
// and reverse only where it has none, and no sequences for a terminal that has no
// entry or cannot reset its attributes (TERM=dumb). UTF-8 by the locale. The window's
// width, its margins and whether it blinks by the entry.
PreviewLook PreviewLookOfStandardOutput(bool terminalPalette);

}  // namespace menuset
