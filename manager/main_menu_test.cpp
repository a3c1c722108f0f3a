/*
 * Plays scripted keys into the main menu and checks the settings, the drawn screen and where the
 * bar stands afterwards. The menu loop ends only on Quit, so most tests let the script run dry and
 * catch the exception thrown at the next key wait. The screen of that wait is then examined
 * through Shown and LitTopic.
 */
#include "manager/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screenkit/key_codes.h"
#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"
#include "testing/temp_folder.h"

using screenkit::Attribute;
using screenkit::BarMenu;
using screenkit::Cell;
using screenkit::CellScreen;
using screenkit::Kit;
namespace key = screenkit::key;

namespace manager {

namespace {

const char* const kTopics[] = {
    " Add/Edit Language Object", " List all Objects", " Sort By Language Name",
    " Sort By Menu Name",        " Sort By Type",     " Quit"};

// The menu window: 25-character topics with 5 blanks each side, centred, from row 7.
constexpr int kMenuLeft = 22, kMenuRight = 58, kMenuTop = 7, kMenuBottom = 17;
// The 35 cells between columns 23 and 57 are the 25 of the longest topic plus 5 on each side; the
// frame adds columns 22 and 58. Below the top edge on row 7 come two headings and a blank row,
// which puts the first topic on row 11 and the sixth on row 16.
constexpr int kFirstTopicRow = 11, kTopicCellLeft = 23, kTopicCellRight = 57;

// The members' order matters: kit_ is built on terminal_ and must come after it, and folder_ is in
// place before both and outlives them.
class MainMenuTest : public ::testing::Test {
 protected:
  MainMenuTest() : kit_(terminal_) {}

  // Runs the program until it asks for a key past the script, at the menu.
  void RunUntilKeysRunOut() { EXPECT_THROW(RunMainMenu(kit_), KeyScriptExhausted); }
  const CellScreen& Shown() const { return terminal_.LastShown(); }

  // The topic under the bar, 0 when no topic row is lit.
  int LitTopic() const {
    // A topic counts as lit only if all 35 of its cells have the bar's colours, white on light
    // grey.
    for (int topic = 1; topic <= 6; ++topic)
      if (RowHasAttr(Shown(), kFirstTopicRow + topic - 1, kTopicCellLeft, kTopicCellRight,
                     Attribute(15, 7)))
        return topic;
    return 0;
  }

  TempFolder folder_;
  ScriptedTerminal terminal_;
  Kit kit_;
};

// Expected values are plain numbers rather than the named constants, so a changed constant fails
// here too. The exit keys are compared in order as well.
TEST_F(MainMenuTest, SetsUpTheMenuAndTheFieldSettingsForTheRun) {
  BarMenu menu;
  SetUpMainMenu(kit_, menu);
  EXPECT_EQ(menu.Heading1, "Brivanta Language File Manager");
  EXPECT_EQ(menu.Heading2, "v1.0 6/21/93 Dravelin");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(menu.Topics[i], kTopics[i]);
  EXPECT_EQ(menu.TopicCount, 6);
  EXPECT_EQ(menu.Columns, 1);
  EXPECT_EQ(menu.HotKeyStyle, 4);
  EXPECT_EQ(menu.Left, 0);
  EXPECT_EQ(menu.Top, 7);
  EXPECT_EQ(menu.FrameStyle, 5);
  EXPECT_EQ(menu.Margin, 5);
  EXPECT_EQ(menu.BarFg, 15);
  EXPECT_EQ(menu.BarBg, 7);
  EXPECT_EQ(menu.TextFg, 7);
  EXPECT_EQ(menu.TextBg, 1);
  EXPECT_EQ(menu.BorderFg, 15);
  EXPECT_EQ(menu.EscLeaves, 0);
  EXPECT_EQ(kit_.Fields.PadChar, 32);
  EXPECT_TRUE(kit_.Fields.EscEndsEdit);
  EXPECT_EQ(kit_.Fields.FieldFg, 15);
  EXPECT_EQ(kit_.Fields.FieldBg, 0);
  EXPECT_EQ(kit_.Fields.FieldExitKeys, (std::vector<uint8_t>{9, 13, 128, 129, 132, 133, 138, 188,
                                                             196, 200, 201, 208, 209, 246}));
}

TEST_F(MainMenuTest, FirstPassShowsTheBackgroundTheMenuOnTopicOneAndTheFooter) {
  RunUntilKeysRunOut();
  const CellScreen& s = Shown();
  const Cell background{177, Attribute(15, 1)};
  // The sampled rows avoid the menu on rows 7 to 17, its shadow on row 18 and the footer on row
  // 25.
  for (int y : {1, 6, 19, 20, 21, 22, 23, 24})
    for (int x : {1, 20, 40, 60, 80}) EXPECT_EQ(s.At(x, y), background) << x << "," << y;
  // The shadow starts one row below the top edge, so this cell still shows the background.
  EXPECT_EQ(s.At(kMenuLeft - 1, kMenuTop), background);

  EXPECT_EQ(RowText(s, kMenuTop, kMenuLeft, kMenuRight), std::string(37, ' '));
  EXPECT_TRUE(RowHasAttr(s, kMenuTop, kMenuLeft, kMenuRight, Attribute(15, 1)));
  EXPECT_EQ(RowText(s, 8, 25, 54), "Brivanta Language File Manager");
  EXPECT_EQ(RowText(s, 9, 30, 50), "v1.0 6/21/93 Dravelin");
  EXPECT_TRUE(RowHasAttr(s, 8, 25, 54, Attribute(15, 1)));
  EXPECT_EQ(RowText(s, 10, kMenuLeft, kMenuRight), std::string(37, ' '));
  for (int topic = 1; topic <= 6; ++topic) {
    const int y = kFirstTopicRow + topic - 1;
    std::string cell = std::string(5, ' ') + kTopics[topic - 1];
    // Pads the topic to the full bar width: " Quit" takes 10 cells with its margin and gets 25
    // blanks more.
    cell.resize(35, ' ');
    EXPECT_EQ(RowText(s, y, kTopicCellLeft, kTopicCellRight), cell);
    EXPECT_TRUE(RowHasAttr(s, y, kTopicCellLeft, kTopicCellRight,
                           topic == 1 ? Attribute(15, 7) : Attribute(7, 1)))
        << topic;
  }
  // The frame's shadow, one column left and one row below.
  EXPECT_EQ(s.At(kMenuLeft - 1, kMenuTop + 1), (Cell{219, Attribute(8, 0)}));
  EXPECT_EQ(s.At(kMenuRight - 1, kMenuBottom + 1), (Cell{219, Attribute(8, 0)}));

  const std::string footer = "\x18\x19 keys move bar.  <Enter> selects desired option.";
  // The text has 50 characters, so it starts in column 40 - 25 = 15. The string index below is one
  // less because columns count from 1.
  const int footerColumn = 40 - static_cast<int>(footer.size()) / 2;
  std::string row25 = std::string(2, '\xB1') + std::string(76, ' ') + std::string(2, '\xB1');
  row25.replace(footerColumn - 1, footer.size(), footer);
  EXPECT_EQ(RowText(s, 25), row25);
  EXPECT_TRUE(RowHasAttr(s, 25, 1, 80, Attribute(15, 1)));
}

// Enter opens the editor, Esc leaves it, and the third wait, back at the menu, finds no key.
TEST_F(MainMenuTest, EnterOnTopicOneRunsTheEditorAndTheBarReopensThere) {
  terminal_.Push({key::kEnter, key::kEsc});
  RunUntilKeysRunOut();
  EXPECT_TRUE(std::filesystem::exists("langfile.dat"));  // the editor made it
  EXPECT_EQ(LitTopic(), 1);
  // The menu's footer has no "<F2>", so finding it would mean that another screen's text was left
  // on the row.
  EXPECT_EQ(RowText(Shown(), 25, 3, 78).find("<F2>"), std::string::npos);
  EXPECT_EQ(kit_.WindowCount(), 1);  // only the menu's
}

// Three topics begin with "Sort"; the letter picks the first of them, topic 3, without Enter. The
// two reads are the letter and the wait that ran out.
TEST_F(MainMenuTest, LowerCaseHotLetterChoosesAndTheBarReopensOnThatTopic) {
  terminal_.Push('s');  // no langfile.dat: the sort returns at once
  RunUntilKeysRunOut();
  EXPECT_EQ(LitTopic(), 3);
  EXPECT_EQ(terminal_.Reads(), 2);
}

TEST_F(MainMenuTest, EscMovesTheBarToQuitAndEnterThenEnds) {
  terminal_.Push(key::kEsc);
  RunUntilKeysRunOut();
  EXPECT_EQ(LitTopic(), 6);

  // The first run ended in an exception with its menu still open, so the normal way out needs a
  // terminal and kit of its own. Here RunMainMenu returns, with both keys used and its window
  // closed.
  ScriptedTerminal quitting{key::kEsc, key::kEnter};
  Kit kit(quitting);
  RunMainMenu(kit);
  EXPECT_EQ(quitting.KeysLeft(), 0u);
  EXPECT_EQ(kit.WindowCount(), 0);
}

}  // namespace

}  // namespace manager
