// The window size a terminal reports. A terminal (or an SSH client) may report any
// size from 0 x 0 to 65535 x 65535, and no screen has a side of 0.
#pragma once

namespace screenkit::curses {

struct WindowSize {
  int Columns = 0;
  int Rows = 0;
  bool operator==(const WindowSize&) const = default;
};

// Sides past this are cut: more than any real screen shows.
inline constexpr int kMaxWindowSide = 1000;

// What the terminal on fd reports; 0 x 0 when it reports nothing.
WindowSize ReportedSize(int fd);
// The size to go by: a side reported as 0 (not known, as on some serial lines) is
// taken from known.
WindowSize KnownSize(WindowSize reported, WindowSize known);
// Each side cut to kMaxWindowSide, for placing the screen.
WindowSize CutSize(WindowSize size);

}  // namespace screenkit::curses
