/*
 * Builds the clearing bytes and the wrapped message as one string, and says which keys leave from
 * it. Wrapping and the row limit go by size while the text names reported, so the two may differ.
 * Each line gets its own cursor move, and sending the bytes is left to the caller.
 */
#include "screenkit/curses/too_small_message.h"

#include <sstream>
#include <vector>

#include "screenkit/cell_screen.h"
#include "screenkit/key_codes.h"

using terminal::Expand;
using terminal::TerminalCaps;

namespace screenkit::curses {

namespace {

// Typed Ctrl-C and Ctrl-\ are keys, not signals.
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kCtrlBackslash = 28;

// Words into lines shorter than width, so that no line reaches the last column.
std::vector<std::string> Wrapped(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string line;
  for (std::string word; words >> word;) {
    // With width 10, "Press Q" (7) plus a space and "or" makes 10, so "or" starts a new line.
    if (!line.empty() && int(line.size() + 1 + word.size()) >= width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // A word too long for a line is cut into pieces of width - 1. At width 1 the pieces would be
    // empty and the loop would never end, so words then stay whole.
    while (int(line.size()) >= width && width > 1) {
      lines.push_back(line.substr(0, width - 1));
      line.erase(0, width - 1);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::string TooSmallMessage(const TerminalCaps& caps, WindowSize size, WindowSize reported) {
  const std::string paragraphs[] = {
      "This program needs a window of at least " + std::to_string(kScreenColumns) + " x " +
          std::to_string(kScreenRows - 1) + ".",
      "This one is " + std::to_string(reported.Columns) + " x " + std::to_string(reported.Rows) +
          ".",
      "Press Q or Esc to leave, or make the window larger.",
  };
  std::string bytes = caps.Sgr0 + caps.Rmacs + caps.Civis + caps.Clear;
  int row = 0;
  for (const std::string& paragraph : paragraphs) {
    for (const std::string& line : Wrapped(paragraph, size.Columns)) {
      if (row >= size.Rows) return bytes;
      bytes += Expand(caps.Cup, row++, 0) + line;
    }
  }
  return bytes;
}

bool LeavesFromTooSmall(uint8_t code) {
  return code == 'q' || code == 'Q' || code == key::kEsc || code == kCtrlC ||
         code == kCtrlBackslash;
}

}  // namespace screenkit::curses
