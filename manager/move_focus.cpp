#include "manager/move_focus.h"

#include "screenkit/key_codes.h"

void MoveFocus(uint8_t lastKey, int& current, int last) {
  switch (lastKey) {
    case key::Up:
    case key::MouseUp:
      current = current <= 1 ? last : current - 1;
      break;
    case key::Tab:
    case key::Enter:
    case key::MouseDown:
    case key::LeftButton:
    case key::Down:
      current = current >= last ? 1 : current + 1;
      break;
    default:
      break;
  }
}

bool IsClosingKey(uint8_t lastKey) {
  switch (lastKey) {
    case key::Esc:
    case key::RightButton:
    case key::F2:
    case key::F10:
    case key::PgUp:
    case key::PgDn:
      return true;
    default:
      return false;
  }
}
