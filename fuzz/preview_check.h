// What a preview may hold, whatever the body: its own colour changes, printable UTF-8
// and line ends; each line of the picture 80 cells, and at most the screen and the
// kept scrolled lines besides the two notices.
#pragma once

#include <sstream>
#include <string>

#include "fuzz/fuzz_check.h"
#include "menuset/ansi_preview.h"

inline void CheckPreviewLine(const std::string& line) {
  if (line.starts_with("[")) return;  // a notice
  int cells = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '\x1b') {
      std::size_t end = line.find('m', i);
      Require(end != std::string::npos && line[i + 1] == '[' &&
                  line.find_first_not_of("0123456789;", i + 2) == end,
              "a preview holds an escape sequence that is not a colour change");
      i = end;
    } else {
      Require(c >= 0x20 && c != 0x7F, "a preview holds a control character");
      cells += (c & 0xC0) != 0x80;
    }
  }
  Require(cells == menuset::kPreviewColumns, "a preview line is not 80 cells");
}

inline void CheckPreview(const std::string& shown) {
  Require(shown.empty() || shown.back() == '\n', "a preview ends inside a line");
  std::istringstream lines(shown);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) CheckPreviewLine(line);
  Require(count <= menuset::kKeptScrolledLines + menuset::kPreviewRows + 2,
          "a preview keeps more lines than its bounds");
}
