// The frames a window can be drawn with, as OpenWindow and BarMenu's FrameStyle take them.
#pragma once

#include <cstdint>

namespace frame {

enum Kind : int {
  Blank = 0,
  SingleLine = 1,
  DoubleLine = 2,
  DoubleAcross = 3,  // double lines across, single down
  DoubleDown = 4,    // single lines across, double down
  Shadow = 5,        // blank, with a shadow below and to the left
};

// Codes above 9 frame the window with that character all round.
constexpr int Of(uint8_t character) {
  return character;
}

}  // namespace frame
