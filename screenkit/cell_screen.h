// The 80 x 25 text screen in memory: a character byte (code page 437) and an
// attribute byte (background * 16 + foreground) for each cell, as on the PC.
#pragma once

#include <array>
#include <cstdint>

namespace screenkit {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  uint8_t Ch = 32;
  uint8_t Attr = 7;
  bool operator==(const Cell&) const = default;
};

constexpr uint8_t Attribute(int fg, int bg) {
  return static_cast<uint8_t>((bg & 15) * 16 + (fg & 15));
}

enum class CursorShape : uint8_t { Normal, Hidden };

struct CursorState {
  int X = 1;  // column 1-80
  int Y = 1;  // row 1-25
  CursorShape Shape = CursorShape::Normal;
  bool operator==(const CursorState&) const = default;
};

class CellScreen {
 public:
  // Columns and rows count from 1; callers keep within 1-80 and 1-25.
  Cell& At(int x, int y) { return cells_[(y - 1) * kScreenColumns + (x - 1)]; }
  const Cell& At(int x, int y) const { return cells_[(y - 1) * kScreenColumns + (x - 1)]; }
  static bool Contains(int x, int y) {
    return x >= 1 && x <= kScreenColumns && y >= 1 && y <= kScreenRows;
  }

  CursorState Cursor;

 private:
  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
};

}  // namespace screenkit
