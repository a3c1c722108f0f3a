// One-byte key codes: a character code, 128 + scan code for extended keys, and the
// mouse events 128-133.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace key {

inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t Enter = 13;
inline constexpr uint8_t Esc = 27;
inline constexpr uint8_t Space = 32;
inline constexpr uint8_t MouseUp = 128;
inline constexpr uint8_t MouseDown = 129;
inline constexpr uint8_t MouseLeft = 130;
inline constexpr uint8_t MouseRight = 131;
inline constexpr uint8_t RightButton = 132;
inline constexpr uint8_t LeftButton = 133;
inline constexpr uint8_t CtrlPgUp = 138;  // scan 132 + 6
inline constexpr uint8_t AltD = 160;      // scan 32
inline constexpr uint8_t F1 = 187;        // scan 59; F2-F10 follow
inline constexpr uint8_t F2 = 188;
inline constexpr uint8_t F10 = 196;
inline constexpr uint8_t Home = 199;
inline constexpr uint8_t Up = 200;
inline constexpr uint8_t PgUp = 201;
inline constexpr uint8_t Left = 203;
inline constexpr uint8_t Right = 205;
inline constexpr uint8_t End = 207;
inline constexpr uint8_t Down = 208;
inline constexpr uint8_t PgDn = 209;
inline constexpr uint8_t Ins = 210;
inline constexpr uint8_t Del = 211;
inline constexpr uint8_t CtrlPgDn = 246;  // scan 118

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
