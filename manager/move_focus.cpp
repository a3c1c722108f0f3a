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
  return key::IsOneOf(lastKey,
                      {key::Esc, key::RightButton, key::F2, key::F10, key::PgUp, key::PgDn});
}
