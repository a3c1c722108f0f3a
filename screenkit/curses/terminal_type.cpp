#include "screenkit/curses/terminal_type.h"

#include "platform/escaped_text.h"

using terminal::TerminalCaps;

namespace screenkit::curses {

std::string TerminalTypeRefusal(const std::string& term, const TerminalCaps* caps) {
  // TERM comes from outside: it may hold escape sequences of its own.
  std::string quoted = "\"" + Escaped(term) + "\"";
  if (!caps) return "Unknown terminal type " + quoted + ".";
  if (caps->Cup.empty()) return "Terminal type " + quoted + " has no cursor addressing.";
  return {};
}

}  // namespace screenkit::curses
