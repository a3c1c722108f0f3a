#include "manager/record_form.h"

#include <array>
#include <cstdint>

#include "manager/attribute_selector.h"
#include "manager/move_focus.h"
#include "screenkit/key_codes.h"

using screenkit::Cell;
using screenkit::HitArea;
using screenkit::Kit;
using screenkit::kRowTextLimit;
using screenkit::kScreenColumns;
namespace key = screenkit::key;
using store::FlagField;
using store::kTextCapacity;
using store::kTextFields;
using store::LanguageObject;
using store::TextField;

namespace manager {

namespace {

constexpr int kLabelColumn = 18;
constexpr int kValueColumn = 30;
constexpr int kFirstValueRow = 10;
constexpr int kSummaryRow = 14;
constexpr int kFieldWidth = 30;
constexpr int kAttributesLine = 5;
constexpr int kLastLine = 6;
// A text the field runs on over can grow to all that the record holds.
static_assert(kRowTextLimit == kTextCapacity);
constexpr int kBesideColumn = kValueColumn + kFieldWidth;  // where a longer text runs on

// The cells beside the fields, as they were before any value ran on over them, so a
// row can show its field alone while it is edited and no value is left from before.
class BesideFields {
 public:
  explicit BesideFields(const Kit& kit) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
      for (int x = kBesideColumn; x <= kScreenColumns; ++x)
        rows_[i][x - kBesideColumn] = kit.Screen().At(x, kFirstValueRow + static_cast<int>(i));
  }
  void Restore(Kit& kit, int line) const {
    const int y = kFirstValueRow + line - 1;
    for (int x = kBesideColumn; x <= kScreenColumns; ++x) {
      const Cell cell = rows_[line - 1][x - kBesideColumn];
      kit.WriteAt(x, y, cell.Attr & 15, cell.Attr >> 4, std::string(1, static_cast<char>(cell.Ch)));
    }
  }
  void RestoreAll(Kit& kit) const {
    for (int line = 1; line <= static_cast<int>(rows_.size()); ++line) Restore(kit, line);
  }

 private:
  std::array<std::array<Cell, kScreenColumns + 1 - kBesideColumn>, kTextFields.size()> rows_{};
};

// Three letters and a gap make steps of four columns. A tag keeps its own column, so an unset flag
// leaves a hole and the others do not shift.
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

// A value longer than its field runs on beside it, as far as the screen goes.
void ShowValues(Kit& kit, const LanguageObject& object, const BesideFields& beside) {
  beside.RestoreAll(kit);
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
uint8_t EditLine(Kit& kit, LanguageObject& object, int line, const BesideFields& beside) {
  TextField field = kTextFields[line - 1];
  beside.Restore(kit, line);  // the field scrolls; the text as it was must not show beside it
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
  const BesideFields beside(kit);
  int focus = 1;
  uint8_t ending = 0;
  do {
    ShowValues(kit, object, beside);
    if (focus < kAttributesLine) {
      ending = EditLine(kit, object, focus, beside);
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
  beside.RestoreAll(kit);  // the next record's values start from a clean row
  return ending;           // the last field's, so LastKey holds it too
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

}  // namespace manager
