// The 16 colours of the PC's text screen, numbered as its attribute byte holds them
// (background * 16 + foreground).
#pragma once

namespace pc {

enum Colour : int {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

}  // namespace pc
