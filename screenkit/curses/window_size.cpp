#include "screenkit/curses/window_size.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>

#include "screenkit/cell_screen.h"

namespace {

int CursesSide(int reported, int was) {
  return reported > 0 ? std::min(reported, kMaxWindowSide) : was;
}

}  // namespace

WindowSize ReportedSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

WindowSize CursesSize(WindowSize reported, WindowSize was) {
  return {CursesSide(reported.Columns, was.Columns), CursesSide(reported.Rows, was.Rows)};
}

bool HoldsScreen(WindowSize reported) {
  return reported.Columns >= kScreenColumns && reported.Rows >= kScreenRows;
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
