/*
 * Picks the bytes that set an underline cursor together with those that undo it, from terminfo
 * first, then from the terminal kind.
 */
#include "screenkit/curses/cursor_shape.h"

#include "terminal/terminal_caps.h"

using terminal::Expand;
using terminal::TerminalKind;

namespace screenkit::curses {

namespace {

constexpr int kSteadyUnderline = 4;  // DECSCUSR's shapes: 0 the terminal's own

}  // namespace

CursorShapeBytes UnderlineCursor(const TerminalKind& kind, std::string_view ss,
                                 std::string_view se) {
  // Ss alone is not used, as nothing from the entry would undo it; an empty expansion also falls
  // through to the kind's checks.
  if (!ss.empty() && !se.empty()) {
    std::string underline = Expand(std::string(ss), kSteadyUnderline);
    if (!underline.empty()) return {underline, std::string(se)};
  }
  if (kind.CursorStyle) return {"\x1b[4 q", "\x1b[0 q"};
  if (kind.LinuxConsole) return {"\x1b[?2c", "\x1b[?0c"};  // the console's cursor sizes
  return {};
}

}  // namespace screenkit::curses
