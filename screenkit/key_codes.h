// One-byte key codes: a character code, 128 + scan code for extended keys, and the
// mouse events 128-133.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace screenkit {

namespace key {

inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kSpace = 32;
inline constexpr uint8_t kMouseUp = 128;
inline constexpr uint8_t kMouseDown = 129;
inline constexpr uint8_t kMouseLeft = 130;
inline constexpr uint8_t kMouseRight = 131;
inline constexpr uint8_t kRightButton = 132;
inline constexpr uint8_t kLeftButton = 133;
inline constexpr uint8_t kCtrlPgUp = 138;  // scan 132 + 6
inline constexpr uint8_t kAltD = 160;      // scan 32
inline constexpr uint8_t kF1 = 187;        // scan 59; F2-F10 follow
inline constexpr uint8_t kF2 = 188;
inline constexpr uint8_t kF10 = 196;
inline constexpr uint8_t kHome = 199;
inline constexpr uint8_t kUp = 200;
inline constexpr uint8_t kPgUp = 201;
inline constexpr uint8_t kLeft = 203;
inline constexpr uint8_t kRight = 205;
inline constexpr uint8_t kEnd = 207;
inline constexpr uint8_t kDown = 208;
inline constexpr uint8_t kPgDn = 209;
inline constexpr uint8_t kIns = 210;
inline constexpr uint8_t kDel = 211;
inline constexpr uint8_t kCtrlPgDn = 246;  // scan 118

// The key code of an extended key with PC scan code scan, or 0 when that key is skipped.
constexpr uint8_t FromScanCode(int scan) {
  if ((scan >= 15 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50) ||
      (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 73) || scan == 75 || scan == 77 ||
      (scan >= 79 && scan <= 127))
    return static_cast<uint8_t>(128 + scan);
  if (scan >= 128 && scan <= 140) return static_cast<uint8_t>(scan + 6);
  return 0;
}

// Whether code is one of keys.
constexpr bool IsOneOf(uint8_t code, std::initializer_list<uint8_t> keys) {
  return std::find(keys.begin(), keys.end(), code) != keys.end();
}

}  // namespace key

}  // namespace screenkit
