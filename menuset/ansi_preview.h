// An entry's body as the board would draw it on an ANSI terminal: code page 437
// text with ANSI colour and cursor sequences, played into an 80 x 25 screen and
// printed back with the colours the showing terminal knows. No sequence from the
// body reaches the output: only characters and colour changes made here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace menuset {

inline constexpr int kPreviewColumns = 80;
inline constexpr int kPreviewRows = 25;

// The lines that scrolled off the screen, then the screen down to its last line
// that holds anything. utf8: the output is UTF-8, else plain ASCII look-alikes.
std::string PreviewAnsi(const std::vector<uint8_t>& body, bool utf8);

}  // namespace menuset
