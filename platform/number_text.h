// The decimal text of a number, as the screens and the sort keys show it.
#pragma once

#include <cstdint>
#include <string>

// No leading blanks or zeros, a minus sign when negative.
inline std::string NumberToText(int32_t number) {
  return std::to_string(number);
}
