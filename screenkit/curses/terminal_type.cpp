#include "screenkit/curses/terminal_type.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

std::string TerminalTypeRefusal(int fd) {
  const char* term = std::getenv("TERM");
  std::string quoted = "\"" + std::string(term ? term : "") + "\"";
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) return "Unknown terminal type " + quoted + ".";
  const char* cup = tigetstr("cup");
  bool addressing = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup != 0;
  del_curterm(cur_term);
  if (!addressing) return "Terminal type " + quoted + " has no cursor addressing.";
  return {};
}
