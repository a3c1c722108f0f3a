#include "screenkit/curses/window_size.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>

#include "screenkit/cell_screen.h"

WindowSize ReportedSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

WindowSize KnownSize(WindowSize reported, WindowSize known) {
  return {reported.Columns > 0 ? reported.Columns : known.Columns,
          reported.Rows > 0 ? reported.Rows : known.Rows};
}

WindowSize CursesSize(WindowSize size) {
  return {std::min(size.Columns, kMaxWindowSide), std::min(size.Rows, kMaxWindowSide)};
}

bool HoldsScreen(WindowSize size) {
  return size.Columns >= kScreenColumns && size.Rows >= kScreenRows;
}

StartingSize::StartingSize(int fd) {
  WindowSize reported = ReportedSize(fd);
  Cut(lines_, reported.Rows);
  Cut(columns_, reported.Columns);
}

StartingSize::~StartingSize() {
  for (Variable* variable : {&lines_, &columns_}) {
    if (!variable->Set) continue;
    if (variable->Was)
      setenv(variable->Name, variable->Was->c_str(), 1);
    else
      unsetenv(variable->Name);
  }
}

void StartingSize::Cut(Variable& variable, int side) {
  if (side <= kMaxWindowSide) return;
  if (const char* was = std::getenv(variable.Name)) variable.Was = was;
  variable.Set = setenv(variable.Name, std::to_string(kMaxWindowSide).c_str(), 1) == 0;
}
