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

#include "terminal/colour_map.h"

namespace menuset {

inline constexpr int kPreviewColumns = 80;
inline constexpr int kPreviewRows = 25;
// The bounds of a preview whatever the entry holds (a slot may name 2 GiB): the bytes
// played, and the lines kept of those that scroll off the screen.
inline constexpr std::size_t kPreviewedBytes = std::size_t{1} << 20;
inline constexpr std::size_t kKeptScrolledLines = 10000;

// Art wider than this is drawn at this width: the kept lines grow with it.
inline constexpr int kWidestArt = 255;

// What the showing terminal takes, and how the user asked for the art.
struct PreviewLook {
  std::optional<terminal::ColourDepth> Depth =
      terminal::ColourDepth::Sixteen;  // none: no sequences at all
  bool Utf8 = true;                    // else the glyphs as plain ASCII look-alikes
  bool Blinks = false;                 // blinking text is sent as blinking, else shown steady
  // The window's width, 0 where it is not known. Art wider than 80 columns is shown at
  // its width only where the window has room for it.
  int WindowColumns = 0;
  // Writing a row's last cell takes the cursor to the next line at once (automatic
  // margins without the deferred wrap), so that a line end after a row that ends at
  // the window's right margin would leave a blank line.
  bool WrapsAtOnce = false;
  bool Ice = false;       // blink gives the bright backgrounds, whatever the record says
  bool SauceLine = true;  // the record's title, author and group below the art
};

// Writes the lines that scrolled off the screen, then the screen down to its last line
// that holds anything, each line all its cells, then the SAUCE record's line. start is
// the body's first bytes (at least kPreviewedBytes of it where it is that long),
// bodySize the whole body's; bodyEnd its last kSauceTailSize bytes where start does
// not reach them. A line says so when scrolled lines, columns or the body's end were
// left out.
void PreviewAnsi(std::span<const uint8_t> start, int64_t bodySize, const PreviewLook& look,
                 std::ostream& out, std::span<const uint8_t> bodyEnd = {});

}  // namespace menuset
