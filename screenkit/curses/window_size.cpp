/*
 * Reads a terminal's size, fills in sides of 0 and cuts sides that are too long.
 */
#include "screenkit/curses/window_size.h"

#include <sys/ioctl.h>

#include <algorithm>

namespace screenkit::curses {

WindowSize ReportedSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

WindowSize KnownSize(WindowSize reported, WindowSize known) {
  // Each side is chosen alone: 0 x 40 reported with 80 x 25 known gives 80 x 40.
  return {reported.Columns > 0 ? reported.Columns : known.Columns,
          reported.Rows > 0 ? reported.Rows : known.Rows};
}

WindowSize CutSize(WindowSize size) {
  return {std::min(size.Columns, kMaxWindowSide), std::min(size.Rows, kMaxWindowSide)};
}

}  // namespace screenkit::curses
