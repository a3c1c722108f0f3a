// Where the 80 x 25 screen stands on a terminal of a given size: centred on a larger
// one, without its first row on one of 24 rows (that row holds only the background on
// every screen), and not at all on a smaller one.
#pragma once

#include "screenkit/curses/window_size.h"

namespace screenkit::curses {

struct ScreenPlace {
  bool Fits = true;  // false: the terminal is too small, a message is shown instead
  int Left = 0;      // terminal columns left of screen column 1
  int Top = 0;       // terminal rows above the first screen row shown
  int FirstRow = 1;  // the first screen row shown
  bool operator==(const ScreenPlace&) const = default;
};

ScreenPlace PlaceFor(WindowSize terminal);

}  // namespace screenkit::curses
