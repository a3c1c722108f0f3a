#include "screenkit/field_input.h"

#include <algorithm>
#include <string>

#include "screenkit/hit_test.h"
#include "screenkit/kit.h"

namespace screenkit {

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
  prompt = prompt.substr(0, std::min(prompt.size(), kRowTextLimit));
  if (!prompt.empty() && CellScreen::Contains(x, y)) {
    const uint8_t attr = kit.Screen().At(x, y).Attr;
    kit.WriteAt(x, y, attr & 15, attr >> 4, prompt);
  }
  return x + static_cast<int>(prompt.size());
}

// The value being edited. Cursor runs from 0 to the value's length; at the end of a
// value that fills the field or runs past it, it shows on the last character's cell.
// A value longer than the field (stored by another program) has the most a text holds
// as its room, and the view scrolls over it; a shorter one never grows past the field.
struct FieldEdit {
  std::string Value;
  std::size_t Width;
  std::size_t Room = Value.size() > Width ? kRowTextLimit : Width;
  std::size_t Cursor = Value.size();
  std::size_t Offset = 0;  // the first character in view
  bool Insert = false;

  // False when the key is refused.
  bool Apply(const KeyEvent& event) {
    switch (event.Code) {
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
    const uint8_t typed = event.Typed();
    return typed != 0 && Type(static_cast<char>(typed));
  }

  bool Type(char c) {
    if (Insert || Cursor == Value.size()) {
      if (Value.size() >= Room) return false;
      Value.insert(Cursor, 1, c);
    } else {
      Value[Cursor] = c;
    }
    ++Cursor;
    return true;
  }

  std::size_t CursorCell() const { return std::min(Cursor, std::max(Width, Value.size()) - 1); }

  // Scrolls just enough to keep the cursor's cell in view; gives what the field shows.
  std::string View(char pad) {
    const std::size_t cell = CursorCell();
    if (cell < Offset) Offset = cell;
    if (cell >= Offset + Width) Offset = cell + 1 - Width;
    std::string shown = Value.substr(std::min(Offset, Value.size()), Width);
    shown.resize(Width, pad);
    return shown;
  }

  // A click on the field's cell column (from 0) puts the cursor there, or at the end.
  void PlaceCursor(int column) {
    Cursor = std::min(Offset + static_cast<std::size_t>(column), Value.size());
  }

  int CursorColumn() const { return static_cast<int>(CursorCell() - Offset); }
};

}  // namespace

uint8_t EditText(Kit& kit, int x, int y, int width, std::string_view prompt, std::string& text) {
  const FieldSettings& fields = kit.Fields;
  const int fieldX = WritePrompt(kit, x, y, prompt);
  const auto fieldWidth = static_cast<std::size_t>(std::clamp<int>(width, 1, kRowTextLimit));
  FieldEdit edit{text.substr(0, kRowTextLimit), fieldWidth};
  for (;;) {
    kit.WriteAt(fieldX, y, fields.FieldFg, fields.FieldBg,
                edit.View(static_cast<char>(fields.PadChar)));
    kit.GotoXY(fieldX + edit.CursorColumn(), y);

    const KeyEvent event = kit.GetKey();
    const HitArea field{fieldX, y, fieldX + static_cast<int>(fieldWidth) - 1, y};
    if (event.Code == key::kLeftButton && event.IsClick() && field.Holds(event.X, event.Y)) {
      edit.PlaceCursor(event.X - fieldX);
      continue;
    }
    if (EndsField(fields, event.Code)) {
      if (EndsAndStores(fields, event.Code)) text = edit.Value;
      return event.Code;
    }
    if (!edit.Apply(event)) kit.Tone(kRefusedHertz, kRefusedMilliseconds);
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

}  // namespace screenkit
