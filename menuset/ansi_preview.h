// An entry's body as the board would draw it on an ANSI terminal: code page 437
// text with ANSI colour and cursor sequences, played into an 80 x 25 screen and
// printed back, every cell in its PC colours as the showing terminal knows them. No
// sequence from the body reaches the output: only characters and colour changes made
// here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>

#include "platform/colour_map.h"

namespace menuset {

inline constexpr int kPreviewColumns = 80;
inline constexpr int kPreviewRows = 25;
// The bounds of a preview whatever the entry holds (a slot may name 2 GiB): the bytes
// played, and the lines kept of those that scroll off the screen.
inline constexpr std::size_t kPreviewedBytes = std::size_t{1} << 20;
inline constexpr std::size_t kKeptScrolledLines = 10000;

// What the showing terminal takes.
struct PreviewLook {
  std::optional<ColourDepth> Depth = ColourDepth::Sixteen;  // none: no sequences at all
  bool Utf8 = true;  // else the glyphs as plain ASCII look-alikes
  // Writing a row's 80th cell takes the cursor to the next line at once (automatic
  // margins without the deferred wrap, the row ending at the right margin), so a line
  // end there would leave a blank line.
  bool RowWraps = false;
};

// Writes the lines that scrolled off the screen, then the screen down to its last line
// that holds anything, each line all 80 cells. start is the body's first bytes (at
// least kPreviewedBytes of it where it is that long), bodySize the whole body's. A line
// says so when scrolled lines or the body's end were left out.
void PreviewAnsi(std::span<const uint8_t> start, int64_t bodySize, const PreviewLook& look,
                 std::ostream& out);

}  // namespace menuset
