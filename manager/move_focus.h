// Moving a 1-based focus by the key that ended the last field.
#pragma once

#include <cstdint>
#include <span>

#include "screenkit/hit_test.h"
#include "screenkit/key_event.h"

namespace manager {

// Up and mouse up step back, Tab, Enter, Down, mouse down and the left button step
// on; both wrap between 1 and last. Other keys leave current as it is.
void MoveFocus(uint8_t lastKey, int& current, int last);

// As MoveFocus, but a click (ended, the event that ended the field) moves the focus to
// the item whose area holds it (items numbered from 1 as areas are), or nowhere when
// none does.
void MoveFocusOrClick(const screenkit::KeyEvent& ended, int& current, int last,
                      std::span<const screenkit::HitArea> areas);

// Esc, the right button, F2, F10, PgUp and PgDn: the keys that end the record form and
// close the attribute selector.
bool IsClosingKey(uint8_t lastKey);

}  // namespace manager
