// One key press or mouse event as the terminal gives it to the kit.
#pragma once

#include <cstdint>

namespace screenkit {

struct KeyEvent {
  // The key code; 0 for a typed character above ASCII, which is never a key code.
  uint8_t Code = 0;
  // That character in code page 437; 0 where the code page has none.
  uint8_t Char = 0;
  // Where a mouse button went down: screen column and row; 0 for every other event.
  int X = 0;
  int Y = 0;

  static constexpr KeyEvent Key(uint8_t code) { return {code, 0, 0, 0}; }
  static constexpr KeyEvent Character(uint8_t cp437) { return {0, cp437, 0, 0}; }
  static constexpr KeyEvent Click(uint8_t button, int x, int y) { return {button, 0, x, y}; }

  bool IsCharacter() const { return Code == 0; }
  bool IsClick() const { return X != 0; }
  // The character this event types into a text field, 0 when it types none.
  uint8_t Typed() const {
    if (Code >= 32 && Code <= 126) return Code;
    return IsCharacter() ? Char : 0;
  }
  bool operator==(const KeyEvent&) const = default;
};

}  // namespace screenkit
