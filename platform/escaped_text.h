// Names that come from folders, files and documents, made safe to print: a control
// character would otherwise reach the user's terminal and could retitle it, clear it
// or write to its clipboard.
#pragma once

#include <string>
#include <string_view>

// The text with every C0 and C1 control and DEL written as <U+001B>, and a byte that
// is not part of a UTF-8 character as <0x9B>; everything else as it is.
std::string Escaped(std::string_view text);
