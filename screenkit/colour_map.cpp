#include "screenkit/colour_map.h"

namespace {

// Rough brightness of the PC colours, to tell a light background from a dark one.
constexpr int kLightness[16] = {0, 1, 3, 4, 2, 3, 4, 6, 3, 5, 7, 8, 6, 7, 9, 10};

}  // namespace

int CursesColour(int pcColour) {
  constexpr int kDark[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kDark[pcColour & 7] + (pcColour & 8);
}

CellLook LookOf(uint8_t attr, ColourDepth depth) {
  int fg = attr & 15;
  int bg = attr >> 4;
  switch (depth) {
    case ColourDepth::Sixteen:
      return {CursesColour(fg), CursesColour(bg), false, false};
    case ColourDepth::Eight:
      return {CursesColour(fg & 7), CursesColour(bg & 7), fg >= 8, false};
    case ColourDepth::Mono:
      break;
  }
  // Like a monochrome adapter: dark on light is reverse video, bright text is bold.
  return {7, 0, fg >= 8, kLightness[bg] > kLightness[fg]};
}
