#include "screenkit/bar_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenkit/kit.h"
#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"

namespace screenkit {

namespace {

// The manager's main menu: the window spans columns 22-58 and rows 7-17, the headings
// stand on rows 8 and 9, topic n on row 10 + n with its bar over columns 23-57.
BarMenu MainMenu() {
  BarMenu menu;
  InitBarMenu(menu);
  menu.Heading1 = "Brivanta Language File Manager";
  menu.Heading2 = "v1.0 6/21/93 Dravelin";
  // The leading blank belongs to each topic's text and counts towards its length; the hot key is
  // the first capital after it.
  const char* topics[] = {
      " Add/Edit Language Object", " List all Objects", " Sort By Language Name",
      " Sort By Menu Name",        " Sort By Type",     " Quit"};
  for (int i = 0; i < 6; ++i) menu.Topics[i] = topics[i];
  menu.TopicCount = 6;
  menu.Top = 7;
  menu.FrameStyle = 5;
  // The longest topic has 25 characters, so a cell is 25 + 2 * 5 = 35 wide, wider than the first
  // heading's 30 + 2. With the frame the window is 37 wide and starts at column (80 - 37) / 2 + 1
  // = 22.
  menu.Margin = 5;
  return menu;
}

constexpr uint8_t kBarAttr = Attribute(15, 7);
constexpr uint8_t kTextAttr = Attribute(7, 1);

class BarMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { kit_.FillArea(1, 1, 80, 25, 15, 1, 177); }

  void Run(int16_t startChoice, std::vector<uint8_t> keys, bool inWindow = true) {
    // All keys must be queued before the menu is shown, because ShowBarMenu returns only once a
    // key has ended it.
    for (uint8_t code : keys) terminal_.Push(code);
    choice_ = startChoice;
    kit_.ShowBarMenu(menu_, inWindow, choice_, result_);
    EXPECT_EQ(terminal_.KeysLeft(), 0u) << "the menu ended before its last key";
  }

  ScriptedTerminal terminal_;
  // Declared after terminal_, so it is built after the terminal it is given and destroyed before
  // it.
  Kit kit_{terminal_};
  BarMenu menu_ = MainMenu();
  int16_t choice_ = 0;
  // Neither of the menu's results, so a first run that left it unwritten would show.
  int16_t result_ = -1;
};

struct KeyCase {
  const char* Name;
  int16_t Start;
  std::vector<uint8_t> Keys;
  int16_t Choice;
};

TEST_F(BarMenuTest, KeysMoveTheBarAndEndTheMenu) {
  using namespace key;
  // A hot letter ends the menu at once, so those cases need no Enter. The search begins at the lit
  // topic itself: S stays on 4 when 4 is lit, and from 6 it passes 1 and 2 to reach 3. Esc and the
  // right button only move the bar here, as EscLeaves is 0.
  const KeyCase cases[] = {
      {"enter", 1, {kEnter}, 1},
      {"left button ends", 3, {kLeftButton}, 3},
      {"down", 1, {kDown, kEnter}, 2},
      {"right and space step down", 1, {kRight, kSpace, kEnter}, 3},
      {"up wraps to the last", 1, {kUp, kEnter}, 6},
      {"left wraps to the last", 1, {kLeft, kEnter}, 6},
      {"down wraps to the first", 6, {kDown, kEnter}, 1},
      {"mouse up stops at the first", 2, {kMouseUp, kMouseUp, kEnter}, 1},
      {"mouse down stops at the last", 5, {kMouseDown, kMouseDown, kEnter}, 6},
      {"home", 4, {kHome, kEnter}, 1},
      {"end", 2, {kEnd, kEnter}, 6},
      {"esc lights the last topic", 2, {kEsc, kEnter}, 6},
      {"right button lights the last topic", 1, {kRightButton, kEnter}, 6},
      {"hot letter in lower case", 1, {'l'}, 2},
      {"hot letter in upper case", 1, {'Q'}, 6},
      {"s from topic 1", 1, {'s'}, 3},
      {"s from topic 4 is topic 4", 4, {'S'}, 4},
      {"s from topic 6 wraps", 6, {'s'}, 3},
      {"letters without a topic are ignored", 2, {'x', 'z', '7', kF1, kEnter}, 2},
      {"choice 0 starts at 1", 0, {kEnter}, 1},
      {"choice past the topics starts at 1", 7, {kEnter}, 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Run(c.Start, c.Keys);
    EXPECT_EQ(choice_, c.Choice);
    EXPECT_EQ(result_, 0);
  }
}

// A click picks the topic under it, wherever the bar is; a click on no topic, and a
// typed letter above ASCII (code 0, even for a topic without a capital), do nothing.
TEST_F(BarMenuTest, ClickPicksTheTopicUnderIt) {
  menu_.Topics[4] = " sort by type";
  struct Case {
    int X, Y;
    int16_t Choice;
  };
  for (const Case& c : {Case{23, 11, 1}, Case{57, 12, 2}, Case{40, 15, 5}, Case{30, 16, 6}}) {
    terminal_.Push(KeyEvent::Character(132));
    terminal_.Push(KeyEvent::Character(0));
    terminal_.Click(40, 9);   // the heading
    terminal_.Click(22, 11);  // the frame
    terminal_.Click(c.X, c.Y);
    Run(3, {});
    EXPECT_EQ(choice_, c.Choice) << c.X << "," << c.Y;
    EXPECT_EQ(result_, 0);
  }
}

TEST_F(BarMenuTest, EscLeavesEndsWithResultOne) {
  menu_.EscLeaves = 1;
  Run(2, {key::kEsc});
  // Leaving also moves the bar to the last topic, so the choice is 6 although the menu started on
  // 2.
  EXPECT_EQ(choice_, 6);
  EXPECT_EQ(result_, 1);
  Run(1, {key::kRightButton});
  EXPECT_EQ(choice_, 6);
  EXPECT_EQ(result_, 1);
}

TEST_F(BarMenuTest, DrawsHeadingsTopicsAndTheLitBar) {
  Run(1, {key::kDown, key::kEnter});
  // The window is closed by now, but the terminal's last shown screen still holds the menu.
  const CellScreen& shown = terminal_.LastShown();  // after Down: topic 2 lit
  // Centred in the inside of 35: (35 - 30) / 2 = 2 columns after column 23. The second heading, 21
  // long, starts 7 after it.
  EXPECT_EQ(RowText(shown, 8, 25, 54), "Brivanta Language File Manager");
  EXPECT_EQ(RowText(shown, 9, 30, 50), "v1.0 6/21/93 Dravelin");
  EXPECT_EQ(RowText(shown, 10, 23, 57), std::string(35, ' '));
  // Six blanks lead: five of margin and the topic's own.
  EXPECT_EQ(RowText(shown, 11, 23, 57), "      Add/Edit Language Object     ");
  EXPECT_EQ(RowText(shown, 12, 23, 57), "      List all Objects             ");
  EXPECT_EQ(RowText(shown, 16, 23, 57), "      Quit                         ");
  EXPECT_TRUE(RowHasAttr(shown, 12, 23, 57, kBarAttr));
  for (int row : {11, 13, 14, 15, 16})
    EXPECT_TRUE(RowHasAttr(shown, row, 23, 57, kTextAttr)) << row;
  // Frame in BorderFg on TextBg with the shadow of frame 5.
  EXPECT_EQ(shown.At(22, 7), (Cell{' ', Attribute(15, 1)}));
  EXPECT_EQ(shown.At(58, 17), (Cell{' ', Attribute(15, 1)}));
  EXPECT_EQ(shown.At(21, 18), (Cell{219, Attribute(8, 0)}));
  EXPECT_EQ(shown.At(57, 18), (Cell{219, Attribute(8, 0)}));
  // The fill pattern survives right of the window, as this frame's shadow falls to the left and
  // below.
  EXPECT_EQ(shown.At(59, 8).Ch, 177);
  EXPECT_EQ(shown.Cursor.Shape, CursorShape::Hidden);
}

TEST_F(BarMenuTest, WindowClosedOnReturnRestoresScreenAndCursor) {
  kit_.GotoXY(3, 4);
  const CellScreen before = kit_.Screen();
  Run(1, {key::kEnd, key::kEnter});
  EXPECT_EQ(kit_.WindowCount(), 0);
  for (int y = 1; y <= kScreenRows; ++y) EXPECT_EQ(RowText(kit_.Screen(), y), RowText(before, y));
  // Row 11 held a topic in another foreground colour, so this shows that the colours came back as
  // well as the text.
  EXPECT_TRUE(RowHasAttr(kit_.Screen(), 11, 1, 80, Attribute(15, 1)));
  EXPECT_EQ(kit_.Screen().Cursor, before.Cursor);
}

TEST_F(BarMenuTest, WithoutWindowTheMenuStaysDrawn) {
  Run(3, {key::kEnter}, false);
  EXPECT_EQ(kit_.WindowCount(), 0);
  EXPECT_EQ(RowText(kit_.Screen(), 13, 23, 57), "      Sort By Language Name        ");
  EXPECT_TRUE(RowHasAttr(kit_.Screen(), 13, 23, 57, kBarAttr));
  EXPECT_EQ(kit_.Screen().Cursor.Shape, CursorShape::Normal);
}

TEST_F(BarMenuTest, ZeroLeftAndTopCentre) {
  menu_.Top = 0;
  menu_.FrameStyle = 1;
  // One heading fewer makes the height 1 + 1 + 6 + 2 = 10, so on 25 rows the top is (25 - 10) / 2
  // + 1 = 8.
  menu_.Heading2.clear();
  Run(1, {key::kEnter}, false);
  // 37 x 10: a heading row, a blank row, six topics and the frame.
  EXPECT_EQ(kit_.Screen().At(22, 8).Ch, 218);
  EXPECT_EQ(kit_.Screen().At(58, 17).Ch, 217);
  EXPECT_EQ(RowText(kit_.Screen(), 11, 28, 52), " Add/Edit Language Object");
}

TEST(InitBarMenu, Resets) {
  BarMenu menu = MainMenu();
  // MainMenu leaves this at its default of 0, so it must be changed for the reset to show.
  menu.EscLeaves = 1;
  InitBarMenu(menu);
  EXPECT_EQ(menu.TopicCount, 0);
  EXPECT_TRUE(menu.Heading1.empty());
  EXPECT_TRUE(menu.Topics[0].empty());
  EXPECT_EQ(menu.EscLeaves, 0);
}

}  // namespace

}  // namespace screenkit
