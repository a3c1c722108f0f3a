// The 16 colours of the PC's text screen, numbered as its attribute byte holds them
// (background * 16 + foreground).
#pragma once

namespace pc {

enum Colour : int {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

}  // namespace pc
