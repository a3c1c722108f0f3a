// Moving a 1-based focus by the key that ended the last field.
#pragma once

#include <cstdint>

// Up and mouse up step back, Tab, Enter, Down, mouse down and the left button step
// on; both wrap between 1 and last. Other keys leave current as it is.
void MoveFocus(uint8_t lastKey, int& current, int last);

// Esc, the right button, F2, F10, PgUp and PgDn: the keys that end the record form and
// close the attribute selector.
bool IsClosingKey(uint8_t lastKey);
