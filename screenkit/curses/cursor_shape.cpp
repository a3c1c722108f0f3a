/*
 * Chooses the underline and restore strings as a pair, from terminfo first and otherwise by the
 * terminal's name.
 */
#include "screenkit/curses/cursor_shape.h"

#include "screenkit/curses/terminal_caps.h"

namespace {

constexpr int kSteadyUnderline = 4;  // DECSCUSR's shapes: 0 the terminal's own

}  // namespace

CursorShapeBytes UnderlineCursor(std::string_view term, std::string_view ss, std::string_view se) {
  // Ss without Se would leave nothing to restore with; an empty expansion also falls through to
  // the names below.
  if (!ss.empty() && !se.empty()) {
    std::string underline = Expand(std::string(ss), kSteadyUnderline);
    if (!underline.empty()) return {underline, std::string(se)};
  }
  // Matched by prefix, so xterm-256color counts too.
  if (term.starts_with("xterm") || term.starts_with("tmux") || term.starts_with("screen"))
    return {"\x1b[4 q", "\x1b[0 q"};
  if (term.starts_with("linux")) return {"\x1b[?2c", "\x1b[?0c"};  // the console's cursor sizes
  return {};
}
