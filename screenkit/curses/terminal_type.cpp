/*
 * Gives the reason to refuse a terminal, testing for a missing entry before it reads the entry's
 * cursor string.
 */
#include "screenkit/curses/terminal_type.h"

std::string TerminalTypeRefusal(const std::string& term, const std::optional<TerminalCaps>& caps) {
  std::string quoted = "\"" + term + "\"";
  if (!caps) return "Unknown terminal type " + quoted + ".";
  if (caps->Cup.empty()) return "Terminal type " + quoted + " has no cursor addressing.";
  return {};
}
