#include "manager/record_form.h"

#include <array>
#include <cstdint>

#include "manager/attribute_selector.h"
#include "manager/move_focus.h"
#include "screenkit/key_codes.h"

namespace {

constexpr int kLabelColumn = 18;
constexpr int kValueColumn = 30;
constexpr int kFirstValueRow = 10;
constexpr int kSummaryRow = 14;
constexpr int kFieldWidth = 30;
constexpr int kAttributesLine = 5;
constexpr int kLastLine = 6;

struct SummaryTag {
  const char* Tag;
  int Column;
  FlagField Flag;
};

// Vt52, Atari and Vt100 have no tag.
constexpr std::array<SummaryTag, 6> kSummaryTags = {{{"ASC", 30, FlagField::Ascii8Bit},
                                                     {"ANS", 34, FlagField::Ansi},
                                                     {"AVT", 38, FlagField::Avatar},
                                                     {"EMS", 42, FlagField::Iemsi},
                                                     {"RIP", 46, FlagField::RipScrip},
                                                     {"NAP", 50, FlagField::Naplps}}};

void ShowValues(Kit& kit, const LanguageObject& object) {
  kit.FillArea(29, 10, 59, 14, pc::kBlue, pc::kBlue, 32);
  for (std::size_t i = 0; i < kTextFields.size(); ++i)
    kit.WriteAt(kValueColumn, kFirstValueRow + static_cast<int>(i), pc::kWhite, pc::kBlue,
                object.StoredText(kTextFields[i]));
  for (const SummaryTag& tag : kSummaryTags)
    if (object.IsSet(tag.Flag))
      kit.WriteAt(tag.Column, kSummaryRow, pc::kWhite, pc::kBlue, tag.Tag);
}

// The record is changed only where the user typed, so paging over a record written
// by another program (longer texts, odd length bytes) leaves it as it was.
uint8_t EditLine(Kit& kit, LanguageObject& object, int line) {
  TextField field = kTextFields[line - 1];
  std::string text = object.Text(field);
  const uint8_t ending =
      EditString(kit, kValueColumn, kFirstValueRow + line - 1, kFieldWidth, "", 0, text);
  if (text != object.StoredText(field)) object.SetText(field, text);
  return ending;
}

// A line's label and value, where a click moves the focus to it.
std::array<HitArea, kAttributesLine> LineAreas() {
  std::array<HitArea, kAttributesLine> lines{};
  for (int line = 1; line <= kAttributesLine; ++line) {
    const int y = kFirstValueRow + line - 1;
    lines[line - 1] = {kLabelColumn, y, kValueColumn + kFieldWidth - 1, y};
  }
  return lines;
}

}  // namespace

// A record is shown as it is, also one without a Description.
uint8_t EditForm(Kit& kit, LanguageObject& object) {
  int focus = 1;
  uint8_t ending = 0;
  do {
    ShowValues(kit, object);
    if (focus < kAttributesLine) {
      ending = EditLine(kit, object, focus);
      MoveFocusOrClick(kit.LastEvent, focus, kLastLine, LineAreas());
    } else if (focus == kAttributesLine) {
      SelectAttributes(kit, object);
      // The key that closed the selector must not end the form.
      focus = 4;
      ending = key::kSpace;
    } else {
      focus = 1;
    }
  } while (!IsClosingKey(ending));
  return ending;  // the last field's, so LastKey holds it too
}

uint8_t EditString(Kit& kit, int x, int y, int width, std::string_view prompt, int boxStyle,
                   std::string& text) {
  kit.CursorNormal();
  const std::string before = text.substr(0, kRowTextLimit);
  std::string copy = before;
  const uint8_t ending = kit.EditTextField(x, y, width, prompt, boxStyle, copy);
  if (copy != before) text = copy;  // a text left alone keeps its whole value
  kit.PaintArea(x, y, x + width, y, pc::kWhite, pc::kBlue);
  kit.CursorHidden();
  return ending;
}
