#include "manager/attribute_selector.h"

#include <array>

#include "manager/move_focus.h"
#include "manager/panel.h"
#include "screenkit/key_codes.h"

using screenkit::HitArea;
using screenkit::KeyEvent;
using screenkit::Kit;
namespace frame = screenkit::frame;
using screenkit::kRowTextLimit;
namespace key = screenkit::key;
using store::FlagField;
using store::LanguageObject;

namespace manager {

namespace {

struct FlagItem {
  FlagField Flag;
  int X, Y;  // the mark cell
};

// In focus order, down the left column and then the right: item 6 is kItems[5], NAPLPS at column
// 36.
constexpr std::array<FlagItem, 9> kItems = {{
    {FlagField::Ascii8Bit, 18, 10},
    {FlagField::Ansi, 18, 11},
    {FlagField::Avatar, 18, 12},
    {FlagField::Vt52, 18, 13},
    {FlagField::Vt100, 18, 14},
    {FlagField::Naplps, 36, 10},
    {FlagField::RipScrip, 36, 11},
    {FlagField::Iemsi, 36, 12},
    {FlagField::Atari, 36, 13},
}};
constexpr int kExitItem = 10;

constexpr const char* kLabelLines[] = {
    "8-bit ASCII       NAPLPS", "ANSI              RIPScrip", "Avatar            IEMSI",
    "VT52              Atari",  "VT100             [EXIT]",
};

constexpr uint8_t kMark = 254;
constexpr int kRightColumnMark = 36;
constexpr int kPanelRight = 59;

// An item's mark and label, where a click moves the focus to it.
std::array<HitArea, kExitItem> ItemAreas() {
  std::array<HitArea, kExitItem> areas{};
  for (std::size_t i = 0; i < kItems.size(); ++i) {
    const int right = kItems[i].X < kRightColumnMark ? kRightColumnMark - 1 : kPanelRight;
    areas[i] = {kItems[i].X, kItems[i].Y, right, kItems[i].Y};
  }
  areas[kExitItem - 1] = {kRightColumnMark, 14, kPanelRight, 14};  // "[EXIT]"
  return areas;
}

// The editor's panel again, so the pop-up covers it exactly.
void DrawLabels(Kit& kit) {
  kit.WriteCentered(7, pc::kWhite, pc::kBlue, "Language Object Attributes");
  for (int line = 0; line < 5; ++line)
    kit.WriteAt(20, 10 + line, pc::kWhite, pc::kBlue, kLabelLines[line]);
}

void DrawMarks(Kit& kit, const LanguageObject& object) {
  for (const FlagItem& item : kItems)
    kit.FillArea(item.X, item.Y, item.X, item.Y, object.IsSet(item.Flag) ? pc::kWhite : pc::kBlack,
                 pc::kBlue, kMark);
}

}  // namespace

uint8_t EditFlag(Kit& kit, int x, int y, std::string_view prompt, int boxStyle, bool& flag) {
  kit.CursorNormal();
  const uint8_t ending = kit.EditYesNoField(x, y, prompt.substr(0, kRowTextLimit), boxStyle, flag);
  kit.PaintArea(x, y, x, y, pc::kWhite, pc::kBlue);
  kit.CursorHidden();
  return ending;
}

uint8_t SelectAttributes(Kit& kit, LanguageObject& object) {
  int item = 1;
  uint8_t ending = 0;
  kit.OpenWindow(16, 6, 60, 16, pc::kWhite, pc::kBlue, frame::kSingleLine);
  DrawPanel(kit);
  DrawLabels(kit);
  do {
    DrawMarks(kit, object);
    KeyEvent ended = KeyEvent::Key(key::kEsc);  // [EXIT] closes at once
    if (item != kExitItem) {
      const FlagItem& focused = kItems[item - 1];
      bool on = object.IsSet(focused.Flag);
      EditFlag(kit, focused.X, focused.Y, "", 0, on);
      // Only a flag turned over is written: a byte of another program stays as it was.
      if (on != object.IsSet(focused.Flag)) object.SetFlag(focused.Flag, on);
      ended = kit.LastEvent;  // the key or click that ended the flag's field
    }
    ending = ended.Code;
    MoveFocusOrClick(ended, item, kExitItem, ItemAreas());
  } while (!IsClosingKey(ending));
  kit.CloseWindow();
  kit.LastKey = ending;  // [EXIT] closes with Esc, as if typed
  return ending;
}

}  // namespace manager
