#include "manager/object_list.h"

#include <string>

#include "platform/cp437.h"
#include "screenkit/hit_test.h"
#include "screenkit/key_codes.h"
#include "store/object_file.h"

using screenkit::HitArea;
using screenkit::HitTest;
using screenkit::KeyEvent;
using screenkit::Kit;
namespace frame = screenkit::frame;
namespace key = screenkit::key;
using store::EnsureObjectFile;
using store::FlagField;
using store::LanguageObject;
using store::ObjectFile;
using store::Position;
using store::ReadObject;
using store::RecordCount;
using store::TextField;

namespace manager {

namespace {

constexpr int kPageRows = 10;
constexpr int kFirstRow = 8;  // screen row of page row 1
constexpr uint8_t kMark = 251;
constexpr int kFooterRow = 25;
constexpr const char* kFooter =
    "Press any key for next page, <PgUp> for Previous page, <ESC> to Abort";

std::string ColumnHeader() {
  return "LM8AVIRN \xB3 Description" + std::string(20, ' ') + "\xB3 Access";
}

std::string SeparatorLine() {
  std::string line(74, '\xC4');
  line[9] = line[42] = '\xC1';  // under the header's vertical lines
  return line;
}

// A click on the footer's "<PgUp> ..." or "<ESC> ..." is that key; any other click is
// the left button, which shows the next page as any key does.
uint8_t KeyOf(const KeyEvent& event) {
  if (!event.IsClick() || event.Code != key::kLeftButton) return event.Code;
  const std::string_view footer = kFooter;
  const int first = 40 - static_cast<int>(footer.size()) / 2;
  const auto part = [&](std::string_view text) {
    const int start = first + static_cast<int>(footer.find(text));
    return HitArea{start, kFooterRow, start + static_cast<int>(text.size()) - 1, kFooterRow};
  };
  const HitArea parts[] = {part("<PgUp> for Previous page"), part("<ESC> to Abort")};
  const int hit = HitTest(parts, event.X, event.Y);
  return hit == 1 ? key::kPgUp : hit == 2 ? key::kEsc : event.Code;
}

void DrawRow(Kit& kit, int y, const LanguageObject& object) {
  const bool marks[] = {
      !object.IsEmpty(TextField::Language), !object.IsEmpty(TextField::MenuPath),
      object.IsSet(FlagField::Ascii8Bit),   object.IsSet(FlagField::Ansi),
      object.IsSet(FlagField::Avatar),      object.IsSet(FlagField::Iemsi),
      object.IsSet(FlagField::RipScrip),    object.IsSet(FlagField::Naplps),
  };
  for (int column = 0; column < 8; ++column)
    if (marks[column])
      kit.WriteAt(4 + column, y, pc::kWhite, pc::kBlue, std::string(1, char(kMark)));
  kit.WriteAt(15, y, pc::kWhite, pc::kBlue, object.Text(TextField::Description));
  kit.WriteAt(48, y, pc::kWhite, pc::kBlue, object.Text(TextField::AccessCode));
}

}  // namespace

void ListObjects(Kit& kit, ObjectFile& file) {
  EnsureObjectFile(file);
  kit.CursorHidden();
  kit.OpenWindow(3, 5, 78, 19, pc::kWhite, pc::kBlue, frame::Of(cp437::kFullBlock));
  kit.WriteAt(4, 6, pc::kWhite, pc::kBlue, ColumnHeader());
  kit.WriteAt(4, 7, pc::kWhite, pc::kBlue, SeparatorLine());
  kit.FillArea(3, kFooterRow, 78, kFooterRow, pc::kWhite, pc::kBlue, 32);
  kit.WriteCentered(kFooterRow, pc::kWhite, pc::kBlue, kFooter);

  // Positions are 32-bit so that every record of a large file can be reached.
  Position nextPos = 0;
  int pageRow = 1;
  bool done = false;
  LanguageObject object;  // a failed read leaves the previous row's record in it
  while (!done) {
    // The file is read afresh for every row, so each page shows it as it is now.
    while (nextPos < RecordCount(file) && pageRow <= kPageRows) {
      static_cast<void>(ReadObject(file, nextPos, object));  // see object's note
      DrawRow(kit, kFirstRow + pageRow - 1, object);
      ++pageRow;
      ++nextPos;
    }
    uint8_t code = KeyOf(kit.GetKey());
    if (code == key::kEsc)
      done = true;
    else if (code == key::kPgUp)
      nextPos = nextPos <= kPageRows ? 0 : nextPos - kPageRows - pageRow + 1;
    if (nextPos >= RecordCount(file)) {
      done = true;
    } else {
      // Hides the old rows; the next page writes over.
      kit.PaintArea(4, 8, 77, 18, pc::kBlue, pc::kBlue);
      pageRow = 1;
    }
  }
  kit.CloseWindow();
  kit.CursorNormal();
}

}  // namespace manager
