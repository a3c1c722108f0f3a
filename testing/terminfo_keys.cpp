// term.h defines macros with common names, so it stays in this file alone.
#include "testing/terminfo_keys.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

std::string TerminfoString(const std::string& term, const char* cap) {
  int fd = open("/dev/null", O_RDWR);
  TERMINAL* before = cur_term;
  int error = 0;
  std::string value;
  if (setupterm(term.c_str(), fd, &error) == OK) {
    const char* found = tigetstr(cap);
    if (found != nullptr && found != reinterpret_cast<const char*>(-1)) value = found;
    del_curterm(cur_term);
  }
  set_curterm(before);
  close(fd);
  return value;
}
