// The frames a window can be drawn with, as OpenWindow and BarMenu's FrameStyle take them.
#pragma once

#include <cstdint>

namespace screenkit {

namespace frame {

enum Kind : int {
  kBlank = 0,
  kSingleLine = 1,
  kDoubleLine = 2,
  kDoubleAcross = 3,  // double lines across, single down
  kDoubleDown = 4,    // single lines across, double down
  kShadow = 5,        // blank, with a shadow below and to the left
};

// Codes above 9 frame the window with that character all round.
constexpr int Of(uint8_t character) {
  return character;
}

}  // namespace frame

}  // namespace screenkit
