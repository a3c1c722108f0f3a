// Field input: one text field or one Y/N cell, edited on the kit's screen until an
// ending key, under the kit's FieldSettings. The prompt is written at (x, y) in the
// colours already there and the field follows it. Kit's EditTextField and
// EditYesNoField are the way in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screenkit {

class Kit;

// Each returns the key that ended the edit. Enter and the exit keys store the text;
// Esc (where it ends the edit) leaves it as it was. A text longer than width (up to 80
// characters) is edited whole, the field scrolling over it, and may grow to 80; one of
// at most width characters may grow to width.
// Characters typed above ASCII go in as code page 437; one it lacks is refused. A click
// on the field puts the cursor there; a click elsewhere is the left button's code.
uint8_t EditText(Kit& kit, int x, int y, int width, std::string_view prompt, std::string& text);
// Y or N (either case) sets the flag and ends the edit.
uint8_t EditYesNo(Kit& kit, int x, int y, std::string_view prompt, bool& flag);

}  // namespace screenkit
