/*
 * Rejects terminals that are too small before halving the spare space.
 */
#include "screenkit/curses/screen_place.h"

#include "screenkit/cell_screen.h"

namespace screenkit::curses {

ScreenPlace PlaceFor(WindowSize terminal) {
  if (terminal.Columns < kScreenColumns || terminal.Rows < kScreenRows - 1) return {false};
  // An odd spare column falls to the right: 83 columns give 1.
  int left = (terminal.Columns - kScreenColumns) / 2;
  if (terminal.Rows == kScreenRows - 1) return {true, left, 0, 2};
  return {true, left, (terminal.Rows - kScreenRows) / 2, 1};
}

}  // namespace screenkit::curses
