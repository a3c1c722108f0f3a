// The decimal text of a number, as the screens and the sort keys show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// No leading blanks or zeros, a minus sign when negative.
inline std::string NumberToText(int32_t number) {
  return std::to_string(number);
}

// "1 record", "2 records": a count and its noun in the form the count takes.
inline std::string Counted(int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

inline std::string Bytes(int64_t count) {
  return Counted(count, "byte", "bytes");
}
