// What a preview may hold, whatever the body: its own colour changes, printable UTF-8
// and line ends; each line of the picture as wide as the others, 80 cells or the
// width of wider art; one line of plain text besides (a SAUCE record's); and at most
// the screen and the kept scrolled lines besides that line and the notices.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "menuset/ansi_preview.h"

// The line's cells, or -1 for a notice; escapes is set when it holds any.
inline int CheckPreviewLine(const std::string& line, bool& escapes) {
  if (line.starts_with("[")) return -1;  // a notice
  int cells = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '\x1b') {
      std::size_t end = line.find('m', i);
      Require(end != std::string::npos && line[i + 1] == '[' &&
                  line.find_first_not_of("0123456789;", i + 2) == end,
              "a preview holds an escape sequence that is not a colour change");
      escapes = true;
      i = end;
    } else {
      Require(c >= 0x20 && c != 0x7F, "a preview holds a control character");
      cells += (c & 0xC0) != 0x80;
    }
  }
  return cells;
}

inline void CheckPreview(const std::string& shown) {
  Require(shown.empty() || shown.back() == '\n', "a preview ends inside a line");
  std::istringstream lines(shown);
  std::size_t count = 0;
  std::vector<std::pair<int, bool>> rows;  // cells, and whether it holds escapes
  for (std::string line; std::getline(lines, line); ++count) {
    bool escapes = false;
    const int cells = CheckPreviewLine(line, escapes);
    if (cells >= 0) rows.emplace_back(cells, escapes);
  }
  // The record's line comes last, in plain text.
  if (!rows.empty() && !rows.back().second &&
      (rows.size() == 1 || rows.back().first != rows.front().first))
    rows.pop_back();
  for (const auto& [cells, escapes] : rows) {
    Require(cells == rows.front().first, "a preview line is not as wide as the others");
    Require(cells == menuset::kPreviewColumns ||
                (cells > menuset::kPreviewColumns && cells <= menuset::kWidestArt),
            "a preview line is neither 80 cells nor as wide as the art");
  }
  Require(count <= menuset::kKeptScrolledLines + menuset::kPreviewRows + 4,
          "a preview keeps more lines than its bounds");
}
