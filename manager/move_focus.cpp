/*
 * Turns the key or click that ended a field into the next focus. MoveFocusOrClick settles clicks
 * by position and passes other events to MoveFocus, which steps and wraps.
 */
#include "manager/move_focus.h"

#include "screenkit/key_codes.h"

using screenkit::HitArea;
using screenkit::HitTest;
using screenkit::KeyEvent;
namespace key = screenkit::key;

namespace manager {

void MoveFocus(uint8_t lastKey, int& current, int last) {
  switch (lastKey) {
    case key::kUp:
    case key::kMouseUp:
      // With last = 3, Up from 1 gives 3. A current below 1 also lands on last.
      current = current <= 1 ? last : current - 1;
      break;
    case key::kTab:
    case key::kEnter:
    case key::kMouseDown:
    case key::kLeftButton:
    case key::kDown:
      current = current >= last ? 1 : current + 1;
      break;
    default:
      break;
  }
}

void MoveFocusOrClick(const KeyEvent& ended, int& current, int last,
                      std::span<const HitArea> areas) {
  if (ended.Code != key::kLeftButton || !ended.IsClick()) {
    MoveFocus(ended.Code, current, last);
    return;
  }
  // HitTest gives 0 for a miss, so current then stays.
  if (const int hit = HitTest(areas, ended.X, ended.Y)) current = hit;
}

bool IsClosingKey(uint8_t lastKey) {
  return key::IsOneOf(lastKey,
                      {key::kEsc, key::kRightButton, key::kF2, key::kF10, key::kPgUp, key::kPgDn});
}

}  // namespace manager
