// Names that come from folders, files and documents, made safe to print: a control
// character would otherwise reach the user's terminal and could retitle it, clear it
// or write to its clipboard, and a format character (a right-to-left override, a
// zero-width space) could make a name read as another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most characters of a name that a message shows; a longer one is cut, with "…".
inline constexpr std::size_t kLongestShownName = 200;

// The text with every C0 and C1 control, DEL, Unicode format character (bidi controls,
// zero-width characters, the soft hyphen, ...) and line or paragraph separator written
// as <U+001B>, and a byte that is not part of a UTF-8 character as <0x9B>; everything
// else as it is. A name is cut to kLongestShownName characters first.
std::string Escaped(std::string_view name);
// The same for a whole message of the program's own words, not cut.
std::string EscapedWhole(std::string_view text);
