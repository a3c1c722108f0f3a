/*
 * Plays scripted keys into the attribute pop-up and checks three results: the record's flag bytes,
 * the key that closed it, and the cells drawn. The fixture owns one terminal, one kit and one
 * record, and its tests queue keys, let the pop-up run until a closing key, then look at the
 * record or at the last screen shown. The table of closing keys instead builds a new terminal, kit
 * and record for each case, so no focus or flag carries over.
 */
#include "manager/attribute_selector.h"

#include <gtest/gtest.h>

#include <vector>

#include "manager/main_menu.h"
#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"

using screenkit::Attribute;
using screenkit::BarMenu;
using screenkit::Cell;
using screenkit::CellScreen;
using screenkit::CursorShape;
using screenkit::Kit;
namespace key = screenkit::key;
using store::FlagField;
using store::LanguageObject;

namespace manager {

namespace {

// In focus order, not the record's byte order: kFlags[i] belongs to item i + 1, and its mark lies
// at kCells[i]. So index 4 is Vt100 at column 18, row 14. Both arrays must change together with
// the pop-up's own item table.
constexpr FlagField kFlags[9] = {FlagField::Ascii8Bit, FlagField::Ansi,  FlagField::Avatar,
                                 FlagField::Vt52,      FlagField::Vt100, FlagField::Naplps,
                                 FlagField::RipScrip,  FlagField::Iemsi, FlagField::Atari};
struct MarkCell {
  int X, Y;
};
constexpr MarkCell kCells[9] = {{18, 10}, {18, 11}, {18, 12}, {18, 13}, {18, 14},
                                {36, 10}, {36, 11}, {36, 12}, {36, 13}};

class AttributeSelectorTest : public ::testing::Test {
 protected:
  // The patterned backdrop differs from every blank or shadowed cell, so the drawing test can tell
  // what the pop-up covered, shaded or left alone.
  AttributeSelectorTest() {
    BarMenu menu;
    SetUpMainMenu(kit_, menu);  // the run's field settings
    kit_.FillArea(1, 1, 80, 25, 15, 1, 177);
  }

  // Runs the pop-up over object with the keys, which must all be used.
  void Run(std::initializer_list<uint8_t> keys) {
    // Keys a test pushed earlier come before these, which lets a loop queue its Downs first.
    terminal_.Push(keys);
    SelectAttributes(kit_, object_);
    // A key left over means the pop-up closed earlier than the test expected.
    EXPECT_EQ(terminal_.KeysLeft(), 0u);
    EXPECT_EQ(kit_.WindowCount(), 0);
  }
  // Reads the stored byte at the flag's offset, because IsSet would not tell a 7 from a 1.
  uint8_t Byte(FlagField flag) const { return object_.Bytes[static_cast<std::size_t>(flag)]; }
  const Cell& ShownAt(MarkCell c) const { return terminal_.LastShown().At(c.X, c.Y); }

  // Must stay declared before kit_, which is constructed from it.
  ScriptedTerminal terminal_;
  Kit kit_{terminal_};
  LanguageObject object_;
};

TEST_F(AttributeSelectorTest, FocusLeavingTheItemsClosesThePopUp) {
  struct Case {
    std::vector<uint8_t> Keys;
    uint8_t LastKey;
  };
  // [EXIT] is item 10 and supplies its own Esc without reading a key. Nine Downs from item 1
  // therefore end with Esc, and so does a single Up, which wraps round to [EXIT].
  const Case cases[] = {
      {{key::kUp}, key::kEsc},
      {std::vector<uint8_t>(9, key::kDown), key::kEsc},
      {{key::kEnter, key::kTab, key::kMouseDown, key::kLeftButton, key::kDown, key::kDown,
        key::kDown, key::kDown, key::kDown},
       key::kEsc},
      {{key::kDown, key::kDown, key::kMouseUp, key::kUp, key::kUp}, key::kEsc},
      {{key::kCtrlPgUp, key::kCtrlPgDn, key::kF10}, key::kF10},
      {{key::kEsc}, key::kEsc},
      {{key::kF2}, key::kF2},
      {{key::kPgUp}, key::kPgUp},
      {{key::kPgDn}, key::kPgDn},
      {{key::kRightButton}, key::kRightButton},
  };
  for (const Case& c : cases) {
    ScriptedTerminal script;
    for (uint8_t k : c.Keys) script.Push(k);
    Kit run(script);
    BarMenu menu;
    SetUpMainMenu(run, menu);
    LanguageObject flags;
    SelectAttributes(run, flags);
    EXPECT_EQ(script.KeysLeft(), 0u) << "first key " << int(c.Keys[0]);
    EXPECT_EQ(run.LastKey, c.LastKey) << "first key " << int(c.Keys[0]);
    EXPECT_EQ(flags, LanguageObject{}) << "no flag changes without Y or N";
  }
}

TEST_F(AttributeSelectorTest, YOnAnItemSetsItsFlagAndNothingElse) {
  for (int item = 1; item <= 9; ++item) {
    // Without a cleared record, the flag set in the previous round would fail the check of the
    // others.
    object_ = LanguageObject{};
    for (int step = 1; step < item; ++step) terminal_.Push(key::kDown);
    Run({'Y', key::kEsc});
    for (int other = 0; other < 9; ++other)
      EXPECT_EQ(Byte(kFlags[other]), other == item - 1 ? 1 : 0) << "item " << item;
    // The focus stayed on the item, whose field now shows Y in white on black.
    EXPECT_EQ(ShownAt(kCells[item - 1]).Ch, 'Y');
    EXPECT_EQ(ShownAt(kCells[item - 1]).Attr, Attribute(15, 0));
  }
}

TEST_F(AttributeSelectorTest, NClearsAndLowerCaseWorks) {
  object_.SetFlag(FlagField::Ansi, true);
  Run({'y', key::kDown, 'n', key::kF10});
  EXPECT_EQ(Byte(FlagField::Ascii8Bit), 1);
  EXPECT_EQ(Byte(FlagField::Ansi), 0);
}

TEST_F(AttributeSelectorTest, AnyNonZeroByteShowsSetAndIsKeptUnlessTurnedOver) {
  object_.Bytes[static_cast<std::size_t>(FlagField::Ascii8Bit)] = 7;
  object_.Bytes[static_cast<std::size_t>(FlagField::Ansi)] = 7;
  object_.Bytes[static_cast<std::size_t>(FlagField::Avatar)] = 7;
  object_.Bytes[static_cast<std::size_t>(FlagField::Atari)] = 7;
  // Y meets a 7 that already counts as set, so nothing is written. Two Downs reach Avatar, where N
  // stores 0, and Up leaves the focus on Ansi for the Esc.
  Run({'Y', key::kDown, key::kDown, 'N', key::kUp, key::kEsc});
  EXPECT_EQ(Byte(FlagField::Ascii8Bit), 7) << "Y on a set flag changes nothing";
  EXPECT_EQ(Byte(FlagField::Ansi), 7) << "focused, not turned over";
  EXPECT_EQ(Byte(FlagField::Avatar), 0);
  EXPECT_EQ(Byte(FlagField::Atari), 7) << "never focused";
  EXPECT_EQ(ShownAt(kCells[0]).Ch, 254);
  EXPECT_EQ(ShownAt(kCells[0]).Attr, Attribute(15, 1));
  EXPECT_EQ(ShownAt(kCells[1]).Ch, 'Y');
  EXPECT_EQ(ShownAt(kCells[8]).Attr, Attribute(15, 1));
}

TEST_F(AttributeSelectorTest, DrawsThePopUpAndRestoresTheScreen) {
  object_.SetFlag(FlagField::Vt100, true);
  const CellScreen before = kit_.Screen();
  Run({key::kEsc});
  const CellScreen& shown = terminal_.LastShown();
  const uint8_t white = Attribute(15, 1);

  // Column 16 still shows the backdrop on the top row, as the shadow starts lower; the border
  // fills the 44 columns from 17 to 60.
  EXPECT_EQ(RowText(shown, 6, 16, 60), "\xB1" + std::string(44, '\xDF'));
  EXPECT_EQ(RowText(shown, 7, 17, 60),
            std::string(10, ' ') + "Language Object Attributes" + std::string(8, ' '));
  EXPECT_EQ(RowText(shown, 8, 17, 60), std::string(44, ' '));
  EXPECT_EQ(RowText(shown, 9, 17, 60), std::string(44, '\xC4'));
  EXPECT_TRUE(RowHasAttr(shown, 6, 16, 60, white));
  EXPECT_TRUE(RowHasAttr(shown, 9, 17, 60, white));
  const char* labels[] = {"8-bit ASCII       NAPLPS", "ANSI              RIPScrip",
                          "Avatar            IEMSI", "VT52              Atari",
                          "VT100             [EXIT]"};
  for (int line = 0; line < 5; ++line) {
    // Column 36 holds the right column's marks, written over the label line.
    std::string label = labels[line];
    // Labels start at column 20, so a 24-character line ends at column 43, and index 16 is the
    // skipped column 36.
    int end = 19 + label.size();
    EXPECT_EQ(RowText(shown, 10 + line, 20, 35) + RowText(shown, 10 + line, 37, end),
              label.substr(0, 16) + label.substr(17));
    EXPECT_TRUE(RowHasAttr(shown, 10 + line, 20, 35, white));
    EXPECT_TRUE(RowHasAttr(shown, 10 + line, 37, end, white));
  }
  // [EXIT] has no mark, so the label line's own space remains here.
  EXPECT_EQ(shown.At(36, 14), (Cell{' ', white}));
  // Shadow down the left column and along the bottom row, the corner in the pattern.
  EXPECT_EQ(shown.At(16, 10), (Cell{177, Attribute(8, 0)}));
  EXPECT_EQ(shown.At(40, 16), (Cell{177, Attribute(8, 0)}));
  EXPECT_EQ(shown.At(60, 16), (Cell{177, white}));
  // Item 1's Y/N field has the cursor; the other marks are black when clear.
  EXPECT_EQ(shown.At(18, 10), (Cell{'N', Attribute(15, 0)}));
  EXPECT_EQ(shown.Cursor.Shape, CursorShape::Normal);
  // Starts at 1 because the open Y/N field covers the first item's mark.
  for (int item = 1; item < 9; ++item) {
    uint8_t fg = kFlags[item] == FlagField::Vt100 ? 15 : 0;
    EXPECT_EQ(shown.At(kCells[item].X, kCells[item].Y), (Cell{254, Attribute(fg, 1)}));
  }

  // The kit's screen is the one after closing, while shown still holds the pop-up.
  EXPECT_TRUE(SameCells(kit_.Screen(), before));
  EXPECT_EQ(kit_.Screen().Cursor, before.Cursor);
}

}  // namespace

}  // namespace manager
