// Reading a cell screen back in tests.
#pragma once

#include <string>

#include "screenkit/cell_screen.h"

// Characters of row y from column x1 to x2, as raw code page 437 bytes.
inline std::string RowText(const screenkit::CellScreen& screen, int y, int x1 = 1,
                           int x2 = screenkit::kScreenColumns) {
  std::string text;
  for (int x = x1; x <= x2; ++x) text.push_back(static_cast<char>(screen.At(x, y).Ch));
  return text;
}

// Attribute bytes of row y from x1 to x2 all equal attr.
inline bool RowHasAttr(const screenkit::CellScreen& screen, int y, int x1, int x2, uint8_t attr) {
  for (int x = x1; x <= x2; ++x)
    if (screen.At(x, y).Attr != attr) return false;
  return true;
}

// Every cell (character and attribute) of a equals that of b.
inline bool SameCells(const screenkit::CellScreen& a, const screenkit::CellScreen& b) {
  for (int y = 1; y <= screenkit::kScreenRows; ++y)
    for (int x = 1; x <= screenkit::kScreenColumns; ++x)
      if (!(a.At(x, y) == b.At(x, y))) return false;
  return true;
}
