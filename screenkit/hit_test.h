// Where a click lands: each screen knows the cells of its items and asks which one
// holds the clicked cell.
#pragma once

#include <span>

namespace screenkit {

// A rectangle of screen cells, corners included.
struct HitArea {
  int X1, Y1, X2, Y2;
  bool Holds(int x, int y) const { return x >= X1 && x <= X2 && y >= Y1 && y <= Y2; }
};

// The 1-based number of the first area that holds (x, y); 0 when none does.
inline int HitTest(std::span<const HitArea> areas, int x, int y) {
  for (std::size_t i = 0; i < areas.size(); ++i)
    if (areas[i].Holds(x, y)) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace screenkit
