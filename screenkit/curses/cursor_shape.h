// The PC's normal cursor is an underline; terminals that can change the cursor's shape
// are asked for one, and given their own back on leaving.
#pragma once

#include <string>
#include <string_view>

#include "terminal/terminal_profile.h"

namespace screenkit::curses {

struct CursorShapeBytes {
  std::string Underline;
  std::string Restore;
};

// For a terminal of kind with terminfo's Ss and Se (empty when the entry has none):
// those where the entry has them, else DECSCUSR where the kind takes it, and the Linux
// console's own cursor size; nothing where the shape cannot be set.
CursorShapeBytes UnderlineCursor(const terminal::TerminalKind& kind, std::string_view ss,
                                 std::string_view se);

}  // namespace screenkit::curses
