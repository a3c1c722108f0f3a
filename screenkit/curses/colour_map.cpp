#include "screenkit/curses/colour_map.h"

namespace {

// Rough brightness of the PC colours, to tell a light background from a dark one.
constexpr int kLightness[16] = {0, 1, 3, 4, 2, 3, 4, 6, 3, 5, 7, 8, 6, 7, 9, 10};
constexpr int kLightGrey = kLightness[7];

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
  // Like a monochrome adapter: a light background is reverse video, bright text is
  // bold. Everything but the input fields and the shadows stands on a colour, so
  // bright text on black is a field and is underlined to show its extent.
  const bool bright = fg >= 9;
  const bool field = bg == 0 && bright;
  return {7, 0, bright, kLightness[bg] >= kLightGrey, field};
}
