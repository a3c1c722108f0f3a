// The window size a terminal reports, and the size curses is given for it. A terminal
// (or an SSH client) may report any size from 0 x 0 to 65535 x 65535; curses fails on
// sides past 32,767, and no screen has a side of 0.
#pragma once

#include <optional>
#include <string>

struct WindowSize {
  int Columns = 0;
  int Rows = 0;
  bool operator==(const WindowSize&) const = default;
};

// Sides past this are cut for curses: more than any real screen shows.
inline constexpr int kMaxWindowSide = 1000;

// What the terminal on fd reports; 0 x 0 when it reports nothing.
WindowSize ReportedSize(int fd);
// The size to go by: a side reported as 0 (not known, as on some serial lines) is
// taken from known, the size curses has.
WindowSize KnownSize(WindowSize reported, WindowSize known);
// What curses can hold of a size: each side cut to kMaxWindowSide.
WindowSize CursesSize(WindowSize size);
// The 80 x 25 screen can be shown whole.
bool HoldsScreen(WindowSize size);

// Curses reads the window size for itself when it starts, and breaks on a side past
// 32,767. While this lives, a side past kMaxWindowSide reaches it cut, through LINES
// or COLUMNS, which curses takes over the terminal's report.
class StartingSize {
 public:
  explicit StartingSize(int fd);
  ~StartingSize();
  StartingSize(const StartingSize&) = delete;
  StartingSize& operator=(const StartingSize&) = delete;

 private:
  struct Variable {
    const char* Name;
    bool Set = false;                // by us, for the start
    std::optional<std::string> Was;  // the value before
  };
  void Cut(Variable& variable, int side);
  Variable lines_{"LINES", false, std::nullopt};
  Variable columns_{"COLUMNS", false, std::nullopt};
};
