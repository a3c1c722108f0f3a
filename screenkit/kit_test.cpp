/*
 * Checks drawing, the window stack, the cursor and key reading through the cells that Kit leaves
 * in its screen. The fixture first fills the whole screen with one character and colour, so that a
 * cell drawn, missed or wrongly restored stands out. Tests then draw through Kit and compare its
 * live screen with expected text and attributes, or with a copy taken earlier. A scripted terminal
 * supplies the keys and keeps what was shown and sounded. NumberToText is tested at the end
 * without the fixture.
 */
#include "screenkit/kit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"

namespace screenkit {

namespace {

// The byte 0xB1, which the expected row texts below spell as \xB1.
constexpr uint8_t kBackground = 177;
// Has to match the colours 15 and 1 that SetUp fills with, or IsBackground fails everywhere.
constexpr uint8_t kWhiteOnBlue = Attribute(15, 1);

class KitTest : public ::testing::Test {
 protected:
  // The manager's background, so every restored or untouched cell is recognisable.
  void SetUp() override { kit_.FillArea(1, 1, 80, 25, 15, 1, kBackground); }

  const CellScreen& Screen() const { return kit_.Screen(); }
  bool IsBackground(int x, int y) const {
    return Screen().At(x, y) == Cell{kBackground, kWhiteOnBlue};
  }

  // Declared before kit_, which keeps a reference to it and so must be built after it and
  // destroyed before it.
  ScriptedTerminal terminal_;
  Kit kit_{terminal_};
};

TEST_F(KitTest, ShadowWindowCellsAndShadow) {
  kit_.OpenWindow(10, 5, 20, 8, 14, 4, 5);
  const Cell blank{' ', Attribute(14, 4)};
  const Cell shadow{219, Attribute(8, 0)};
  for (int y = 5; y <= 8; ++y)
    for (int x = 10; x <= 20; ++x) EXPECT_EQ(Screen().At(x, y), blank) << x << "," << y;
  // Both shadow loops take in the corner (9, 9), where the left column meets the bottom row.
  for (int y = 6; y <= 9; ++y) EXPECT_EQ(Screen().At(9, y), shadow) << "left, row " << y;
  for (int x = 9; x <= 19; ++x) EXPECT_EQ(Screen().At(x, 9), shadow) << "below, column " << x;
  EXPECT_TRUE(IsBackground(9, 5));    // beside the top row
  EXPECT_TRUE(IsBackground(20, 9));   // below the last column
  EXPECT_TRUE(IsBackground(21, 6));   // right of the window
  EXPECT_TRUE(IsBackground(10, 10));  // two rows below
}

TEST_F(KitTest, ShadowClippedAtTheScreenEdges) {
  // A copy, since Screen() returns a reference to the live screen, which the window is about to
  // change.
  const CellScreen before = Screen();
  // The shadow would fall in column 0 and row 26, both off the screen, so only the window's 6 x 80
  // cells are saved and restored.
  kit_.OpenWindow(1, 20, 80, 25, 15, 0, 5);
  EXPECT_EQ(Screen().At(1, 25), (Cell{' ', Attribute(15, 0)}));
  kit_.CloseWindow();
  EXPECT_EQ(RowText(Screen(), 25), RowText(before, 25));
  EXPECT_TRUE(RowHasAttr(Screen(), 20, 1, 80, kWhiteOnBlue));
}

TEST_F(KitTest, SingleLineFrame) {
  kit_.OpenWindow(3, 2, 8, 5, 15, 1, 1);
  EXPECT_EQ(RowText(Screen(), 2, 3, 8), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(RowText(Screen(), 3, 3, 8), "\xB3    \xB3");
  EXPECT_EQ(RowText(Screen(), 5, 3, 8), "\xC0\xC4\xC4\xC4\xC4\xD9");
  EXPECT_TRUE(RowHasAttr(Screen(), 2, 3, 8, kWhiteOnBlue));
  // With a shadow, this cell would be its corner: one column left of the window and one row below
  // it.
  EXPECT_TRUE(IsBackground(2, 6));  // no shadow
}

TEST_F(KitTest, FrameAboveNineIsThatCharacterAllRound) {
  kit_.OpenWindow(3, 5, 78, 19, 15, 1, 219);
  // Columns 3 to 78 make 76 characters; the row inside has 74 blanks between its two sides.
  EXPECT_EQ(RowText(Screen(), 5, 3, 78), std::string(76, '\xDB'));
  EXPECT_EQ(RowText(Screen(), 19, 3, 78), std::string(76, '\xDB'));
  EXPECT_EQ(RowText(Screen(), 12, 3, 78), "\xDB" + std::string(74, ' ') + "\xDB");
}

TEST_F(KitTest, CloseRestoresCellsAndCursorNewestFirst) {
  // This text lies under the first window, so the restore has to bring back other characters and
  // colours than the background.
  kit_.WriteAt(12, 6, 3, 0, "under");
  kit_.GotoXY(5, 7);
  kit_.CursorNormal();
  const CellScreen start = Screen();

  kit_.OpenWindow(10, 5, 30, 10, 15, 1, 5);
  kit_.GotoXY(20, 8);
  kit_.CursorHidden();
  const CellScreen inFirst = Screen();
  // Overlaps the first window in columns 25 to 30, rows 8 to 10, so its close must bring back part
  // of that window. Row 9, compared below, crosses the overlap.
  kit_.OpenWindow(25, 8, 40, 12, 15, 4, 1);
  kit_.WriteAt(26, 9, 15, 4, "inner");
  kit_.GotoXY(30, 9);
  kit_.CursorNormal();
  EXPECT_EQ(kit_.WindowCount(), 2);

  kit_.CloseWindow();
  EXPECT_EQ(RowText(Screen(), 9), RowText(inFirst, 9));
  EXPECT_EQ(Screen().Cursor, inFirst.Cursor);
  kit_.CloseWindow();
  for (int y = 1; y <= kScreenRows; ++y)
    for (int x = 1; x <= kScreenColumns; ++x)
      ASSERT_EQ(Screen().At(x, y), start.At(x, y)) << x << "," << y;
  EXPECT_EQ(Screen().Cursor, (CursorState{5, 7, CursorShape::Normal}));
  EXPECT_EQ(kit_.WindowCount(), 0);
}

TEST_F(KitTest, EleventhWindowAndItsCloseAreIgnored) {
  // The windows step down diagonally from (1, 1) to (10, 10) and overlap, so the background
  // returns at the end only if they close newest first.
  for (int i = 1; i <= kMaxWindows; ++i) kit_.OpenWindow(i, i, i + 10, i + 5, 15, i % 8, 1);
  const CellScreen tenOpen = Screen();
  kit_.OpenWindow(50, 15, 70, 20, 0, 7, 5);
  EXPECT_EQ(kit_.WindowCount(), kMaxWindows);
  EXPECT_EQ(RowText(Screen(), 15), RowText(tenOpen, 15));

  kit_.CloseWindow();  // matches the ignored eleventh
  EXPECT_EQ(kit_.WindowCount(), kMaxWindows);
  EXPECT_EQ(RowText(Screen(), 10), RowText(tenOpen, 10));

  for (int i = 0; i < kMaxWindows; ++i) kit_.CloseWindow();
  EXPECT_EQ(kit_.WindowCount(), 0);
  for (int y = 1; y <= kScreenRows; ++y) EXPECT_EQ(RowText(Screen(), y), std::string(80, '\xB1'));
  kit_.CloseWindow();  // nothing open: no effect
  EXPECT_EQ(kit_.WindowCount(), 0);
}

TEST_F(KitTest, WriteAtCutsAtEightyAndAtTheRightEdge) {
  std::string longText;
  for (int i = 0; i < 100; ++i) longText.push_back(static_cast<char>('A' + i % 26));
  kit_.WriteAt(1, 1, 0, 7, longText);
  EXPECT_EQ(RowText(Screen(), 1), longText.substr(0, 80));
  EXPECT_TRUE(IsBackground(1, 2));

  kit_.WriteAt(75, 3, 0, 7, "abcdefghij");
  // The literal is in two pieces because a to f are hex digits, which \xB1 would otherwise take
  // in. Column 74 is still background, and six of the ten letters fit in columns 75 to 80.
  EXPECT_EQ(RowText(Screen(), 3, 74, 80),
            "\xB1"
            "abcdef");
  EXPECT_TRUE(IsBackground(1, 4));
  EXPECT_TRUE(RowHasAttr(Screen(), 3, 75, 80, Attribute(0, 7)));
}

TEST_F(KitTest, WriteAtTakesAnyByte) {
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once.
  kit_.WriteAt(1, 1, 15, 1, std::string("\x00\x1B\xFF", 3));
  EXPECT_EQ(RowText(Screen(), 1, 1, 3), std::string("\x00\x1B\xFF", 3));
}

TEST_F(KitTest, WriteCenteredStartsAtFortyLessHalfTheLength) {
  struct Case {
    std::size_t Length;
    int Column;
  };
  for (const Case& c : {Case{1, 40}, Case{5, 38}, Case{30, 25}, Case{79, 1}}) {
    // Wipes the text of the previous case, which would otherwise show beside a shorter one.
    kit_.FillArea(1, 4, 80, 4, 15, 1, kBackground);
    kit_.WriteCentered(4, 15, 1, std::string(c.Length, 'x'));
    EXPECT_EQ(RowText(Screen(), 4, c.Column, c.Column + c.Length - 1), std::string(c.Length, 'x'));
    // A text of 79 starts in column 1 and has no cell to its left to check.
    if (c.Column > 1) {
      EXPECT_TRUE(IsBackground(c.Column - 1, 4)) << "length " << c.Length;
    }
  }
}

TEST_F(KitTest, FillAndPaintClipToTheScreen) {
  kit_.FillArea(78, 24, 90, 30, 0, 7, 'x');
  EXPECT_EQ(RowText(Screen(), 25, 77, 80), "\xB1xxx");
  EXPECT_EQ(RowText(Screen(), 23, 78, 80), "\xB1\xB1\xB1");
  // Columns -5 to 2 clip to 1 and 2; the characters must survive, as only the colours are painted.
  kit_.PaintArea(-5, 1, 2, 1, 4, 0);
  EXPECT_EQ(RowText(Screen(), 1, 1, 3), "\xB1\xB1\xB1");
  EXPECT_TRUE(RowHasAttr(Screen(), 1, 1, 2, Attribute(4, 0)));
  EXPECT_TRUE(IsBackground(3, 1));
}

TEST_F(KitTest, GetKeyCodeShowsTheScreenAndToneReachesTheTerminal) {
  // Queued before GetKeyCode asks for it; the drawing that follows must still reach the terminal
  // with that read, without a call to Show.
  terminal_.Push(key::kF2);
  kit_.WriteAt(1, 1, 15, 0, "shown");
  kit_.GotoXY(6, 1);
  kit_.CursorHidden();
  EXPECT_EQ(kit_.GetKeyCode(), key::kF2);
  EXPECT_EQ(RowText(terminal_.LastShown(), 1, 1, 5), "shown");
  EXPECT_EQ(terminal_.LastShown().Cursor, (CursorState{6, 1, CursorShape::Hidden}));
  kit_.Tone(1400, 30);
  EXPECT_EQ(terminal_.Tones(), (std::vector<ToneEvent>{{1400, 30}}));
}

TEST(NumberToText, Decimal) {
  EXPECT_EQ(NumberToText(0), "0");
  EXPECT_EQ(NumberToText(123456), "123456");
  EXPECT_EQ(NumberToText(-7), "-7");
  EXPECT_EQ(NumberToText(INT32_MAX), "2147483647");
  // The lowest value has no positive counterpart in 32 bits, so a conversion that simply negates
  // its number first would overflow here.
  EXPECT_EQ(NumberToText(INT32_MIN), "-2147483648");
}

}  // namespace

}  // namespace screenkit
