/*
 * Runs the edit loops of a text field and of a Y/N cell. Both write the prompt, then draw the
 * value on the kit's screen, set the cursor and wait for a key, until one ends the edit. EditText
 * works on a copy in FieldEdit, so the caller's text changes only on a storing key, while
 * EditYesNo sets the caller's flag directly.
 */
#include "screenkit/field_input.h"

#include <algorithm>
#include <string>

#include "screenkit/kit.h"

namespace {

constexpr int kRefusedHertz = 500;
constexpr int kRefusedMilliseconds = 50;

bool EndsAndStores(const FieldSettings& fields, uint8_t code) {
  return code == key::kEnter ||
         std::ranges::find(fields.FieldExitKeys, code) != fields.FieldExitKeys.end();
}

// Without EscEndsEdit, an Esc that is not among the exit keys goes on to the editing keys and is
// refused with a beep.
bool EndsField(const FieldSettings& fields, uint8_t code) {
  return EndsAndStores(fields, code) || (code == key::kEsc && fields.EscEndsEdit);
}

// The editing keys that a one-cell Y/N field takes without a beep; they have nothing
// to move over or delete, so the flag stays. Ins is not among them.
bool IsYesNoEditingKey(uint8_t code) {
  return key::IsOneOf(code, {key::kLeft, key::kRight, key::kHome, key::kEnd, key::kBackspace,
                             key::kDel, key::kAltD});
}

// Writes the prompt and gives the field's first column.
int WritePrompt(Kit& kit, int x, int y, std::string_view prompt) {
  prompt = prompt.substr(0, std::min(prompt.size(), kMaxTextLength));
  if (!prompt.empty() && CellScreen::Contains(x, y)) {
    // The cell under the first character gives the colours of the whole prompt: foreground in the
    // low four bits, background in the high four.
    const uint8_t attr = kit.Screen().At(x, y).Attr;
    kit.WriteAt(x, y, attr & 15, attr >> 4, prompt);
  }
  return x + static_cast<int>(prompt.size());
}

// The value being edited. Cursor runs from 0 to the value's length; at the length of a
// full field it shows on the field's last cell.
struct FieldEdit {
  std::string Value;
  // Must be at least 1, as EditText's clamp ensures: CursorColumn subtracts 1 from this unsigned
  // value, and 0 would wrap round.
  std::size_t Width;
  std::size_t Cursor = Value.size();
  bool Insert = false;

  // False when the key is refused.
  bool Apply(uint8_t code) {
    switch (code) {
      case key::kLeft:
        if (Cursor > 0) --Cursor;
        return true;
      case key::kRight:
        if (Cursor < Value.size()) ++Cursor;
        return true;
      case key::kHome:
        Cursor = 0;
        return true;
      case key::kEnd:
        Cursor = Value.size();
        return true;
      case key::kBackspace:
        if (Cursor > 0) Value.erase(--Cursor, 1);
        return true;
      case key::kDel:
        if (Cursor < Value.size()) Value.erase(Cursor, 1);
        return true;
      case key::kIns:
        Insert = !Insert;
        return true;
      case key::kAltD:
        Value.clear();
        Cursor = 0;
        return true;
    }
    return code >= 32 && code <= 126 && Type(static_cast<char>(code));
  }

  // Only an insertion can be refused, since overwriting adds no length. With Width 5 and "abcde",
  // a typed x is refused at cursor 5 but replaces the e at cursor 4.
  bool Type(char c) {
    if (Insert || Cursor == Value.size()) {
      if (Value.size() >= Width) return false;
      Value.insert(Cursor, 1, c);
    } else {
      Value[Cursor] = c;
    }
    ++Cursor;
    return true;
  }

  int CursorColumn() const { return static_cast<int>(std::min(Cursor, Width - 1)); }
};

}  // namespace

uint8_t EditText(Kit& kit, int x, int y, int width, std::string_view prompt, std::string& text) {
  const FieldSettings& fields = kit.Fields;
  const int fieldX = WritePrompt(kit, x, y, prompt);
  const auto fieldWidth = static_cast<std::size_t>(std::clamp<int>(width, 1, kMaxTextLength));
  FieldEdit edit{text.substr(0, fieldWidth), fieldWidth};
  for (;;) {
    std::string shown = edit.Value;
    // Only this copy is padded, so pad characters never reach the stored text.
    shown.resize(fieldWidth, static_cast<char>(fields.PadChar));
    kit.WriteAt(fieldX, y, fields.FieldFg, fields.FieldBg, shown);
    kit.GotoXY(fieldX + edit.CursorColumn(), y);

    const uint8_t code = kit.GetKeyCode();
    // Tested before Apply, so an exit key that is also an editing key ends the edit.
    if (EndsField(fields, code)) {
      if (EndsAndStores(fields, code)) text = edit.Value;
      return code;
    }
    if (!edit.Apply(code)) kit.Tone(kRefusedHertz, kRefusedMilliseconds);
  }
}

uint8_t EditYesNo(Kit& kit, int x, int y, std::string_view prompt, bool& flag) {
  const FieldSettings& fields = kit.Fields;
  const int fieldX = WritePrompt(kit, x, y, prompt);
  const auto draw = [&] {
    kit.WriteAt(fieldX, y, fields.FieldFg, fields.FieldBg, flag ? "Y" : "N");
    kit.GotoXY(fieldX, y);
  };
  for (;;) {
    draw();
    const uint8_t code = kit.GetKeyCode();
    if (code == 'Y' || code == 'y' || code == 'N' || code == 'n') {
      flag = code == 'Y' || code == 'y';
      // No further pass follows, so without this the screen would keep the old letter.
      draw();
      return code;
    }
    if (EndsField(fields, code)) return code;
    if (!IsYesNoEditingKey(code)) kit.Tone(kRefusedHertz, kRefusedMilliseconds);
  }
}
