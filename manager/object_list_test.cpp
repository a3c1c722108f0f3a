/*
 * Runs the object list over files of known records and checks each page it shows, its window and
 * its marks. StoreRecords writes the file, ListObjects pages through it on scripted keys, and
 * RecordingTerminal keeps a copy of the screen at each key wait, since the window is gone by the
 * time the list returns. VisibleRow then reads those copies as a user would see them. The keys
 * must be pushed before the call, because ListObjects returns only when the list has ended.
 */
#include "manager/object_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/object_file.h"
#include "testing/object_records.h"
#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"
#include "testing/temp_folder.h"

using screenkit::Attribute;
using screenkit::Cell;
using screenkit::CellScreen;
using screenkit::CursorShape;
using screenkit::KeyEvent;
using screenkit::Kit;
namespace key = screenkit::key;
using store::FlagField;
using store::kObjectFileName;
using store::LanguageObject;
using store::ObjectFile;
using store::TextField;

namespace manager {

namespace {

// Keeps the screen of every key wait: one per page shown.
class RecordingTerminal : public ScriptedTerminal {
 public:
  KeyEvent ReadKey(const CellScreen& screen) override {
    // The copy is taken before the key is read, so a wait for which the script has no key left is
    // recorded too.
    Shown.push_back(screen);
    return ScriptedTerminal::ReadKey(screen);
  }
  std::vector<CellScreen> Shown;
};

void StoreRecords(const std::vector<LanguageObject>& records) {
  WriteFileBytes(kObjectFileName, RecordBytes(records));
}

// Columns 4-77 of row y as the user sees them: a cell drawn in its own background
// colour shows as a blank.
std::string VisibleRow(const CellScreen& screen, int y) {
  std::string text;
  for (int x = 4; x <= 77; ++x) {
    const Cell& cell = screen.At(x, y);
    // The high four bits are the background and the low four the text colour. White on blue is
    // 0x1F and visible; the list hides old rows by painting them blue on blue, 0x11, which leaves
    // their characters in the cells. Comparing characters alone would find the previous page's
    // rows under a short last page.
    bool hidden = (cell.Attr >> 4) == (cell.Attr & 15);
    text.push_back(hidden ? ' ' : static_cast<char>(cell.Ch));
  }
  return text;
}

// The screen is filled with a pattern before the list opens, so a test can tell whether closing
// the window brings back what was under it.
class ObjectListTest : public ::testing::Test {
 protected:
  ObjectListTest() { kit_.FillArea(1, 1, 80, 25, 15, 1, 177); }

  void Run(const std::vector<uint8_t>& keys) {
    for (uint8_t k : keys) terminal_.Push(k);
    ListObjects(kit_, file_);
  }

  TempFolder folder_;
  RecordingTerminal terminal_;
  Kit kit_{terminal_};
  ObjectFile file_{kObjectFileName};
};

// Each page waits for one key, so Keys and PageStarts have the same length, and the last key has
// to be one that ends the list.
struct Paging {
  const char* Name;
  int Records;
  std::vector<uint8_t> Keys;
  std::vector<int> PageStarts;  // first position of each page shown
};

std::vector<uint8_t> Repeat(std::vector<uint8_t> keys, int times) {
  std::vector<uint8_t> all;
  for (int t = 0; t < times; ++t) all.insert(all.end(), keys.begin(), keys.end());
  return all;
}

// last is included: Starts(0, 290) gives 0, 10 and so on up to 290, which is 30 pages.
std::vector<int> Starts(int first, int last, int step = 10) {
  std::vector<int> starts;
  for (int s = first; s <= last; s += step) starts.push_back(s);
  return starts;
}

// GoogleTest finds this overload by the parameter's type and prints the name in failure messages;
// without it the struct would appear as raw bytes.
void PrintTo(const Paging& paging, std::ostream* os) {
  *os << paging.Name;
}

class ObjectListPagingTest : public ObjectListTest, public ::testing::WithParamInterface<Paging> {};

TEST_P(ObjectListPagingTest, ShowsEachPageAndEndsAfterTheLastKey) {
  const Paging& paging = GetParam();
  std::vector<LanguageObject> records;
  for (int p = 0; p < paging.Records; ++p) records.push_back(NumberedObject(p));
  StoreRecords(records);
  const std::string before = ReadFileBytes(kObjectFileName);

  Run(paging.Keys);

  // A list that ends too early leaves keys unread; one that goes on too long asks for a key past
  // the script.
  EXPECT_EQ(terminal_.KeysLeft(), 0u) << "the list must end on the last key";
  ASSERT_EQ(terminal_.Shown.size(), paging.PageStarts.size());
  for (std::size_t page = 0; page < terminal_.Shown.size(); ++page) {
    const CellScreen& shown = terminal_.Shown[page];
    for (int row = 0; row < 10; ++row) {
      int position = paging.PageStarts[page] + row;
      // Rows past the last record must look blank: with 15 records the page from position 10 has
      // five rows and five blanks.
      std::string expected = position < paging.Records ? ListedRow(position) : std::string(74, ' ');
      EXPECT_EQ(VisibleRow(shown, 8 + row), expected) << "page " << page << " row " << row;
    }
    // Row 18 lies inside the window but below the ten page rows, so it must stay blank.
    EXPECT_EQ(VisibleRow(shown, 18), std::string(74, ' '));
  }
  EXPECT_EQ(ReadFileBytes(kObjectFileName), before);
}

// The counts sit at the edges of paging. With 10 records the position after the page equals the
// count, so PgUp goes back to 0 and redraws, while another key ends the list. With 21, PgUp on the
// one-row last page must step back over that row and ten more: 21 - 10 - 2 + 1 = 10. With 300,
// positions go beyond what one byte can hold.
INSTANTIATE_TEST_SUITE_P(
    Files, ObjectListPagingTest,
    ::testing::Values(
        Paging{"EmptyEsc", 0, {key::kEsc}, {0}}, Paging{"EmptyPgUp", 0, {key::kPgUp}, {0}},
        Paging{"EmptyAnyKey", 0, {'x'}, {0}},
        Paging{"TenPgUpRedrawsTheFirstPage", 10, {key::kPgUp, 'x'}, {0, 0}},
        Paging{"Fifteen", 15, {key::kMouseDown, key::kPgUp, key::kLeftButton, 'q'}, {0, 10, 0, 10}},
        Paging{"TwentyOne",
               21,
               {key::kMouseUp, key::kRightButton, key::kPgUp, key::kEsc},
               {0, 10, 20, 10}},
        Paging{"EscLeavesEarly", 21, {key::kEsc}, {0}},
        Paging{
            "ThreeHundred", 300,
            Repeat({key::kMouseLeft, key::kMouseRight, key::kEnter, key::kF2, key::kDown, ' '}, 5),
            Starts(0, 290)},
        Paging{"ThreeHundredBackFromTheLastPage", 300,
               [] {
                 // 29 keys lead from the first page to the one from 290. PgUp there starts from
                 // position 300 with pageRow at 11, so it gives 300 - 10 - 11 + 1 = 280, and Esc
                 // ends the list.
                 std::vector<uint8_t> keys = Repeat({'n'}, 29);
                 keys.insert(keys.end(), {key::kPgUp, key::kEsc});
                 return keys;
               }(),
               [] {
                 std::vector<int> starts = Starts(0, 290);
                 starts.push_back(280);
                 return starts;
               }()}),
    [](const auto& info) { return std::string(info.param.Name); });

// The footer's "<PgUp> for Previous page" and "<ESC> to Abort" act as those keys when
// clicked; a click anywhere else is the left button, which shows the next page.
TEST_F(ObjectListTest, ClickOnTheFooterActsAsItsKey) {
  std::vector<LanguageObject> records;
  for (int p = 0; p < 25; ++p) records.push_back(NumberedObject(p));
  StoreRecords(records);
  terminal_.Click(40, 12);  // a row: the next page
  // The footer's 69 characters start in column 6, which puts the PgUp part in columns 35 to 58 and
  // the ESC part in 61 to 74. The three footer clicks hit the first and last cell of the one and
  // the last cell of the other.
  terminal_.Click(35, 25);  // "<PgUp>"
  terminal_.Click(58, 25);  // its "page"
  terminal_.Click(74, 25);  // "Abort"
  ListObjects(kit_, file_);
  EXPECT_EQ(terminal_.KeysLeft(), 0u);
  ASSERT_EQ(terminal_.Shown.size(), 4u);
  EXPECT_EQ(VisibleRow(terminal_.Shown[1], 8), ListedRow(10));
  EXPECT_EQ(VisibleRow(terminal_.Shown[2], 8), ListedRow(0));
  // The second PgUp came on the first page, which is shown again rather than ending the list.
  EXPECT_EQ(VisibleRow(terminal_.Shown[3], 8), ListedRow(0));
}

TEST_F(ObjectListTest, DrawsTheWindowAndGivesTheScreenBack) {
  StoreRecords({NumberedObject(0)});
  const CellScreen before = kit_.Screen();
  Run({key::kEsc});
  const CellScreen& shown = terminal_.Shown.at(0);
  const uint8_t white = Attribute(15, 1);

  std::string header = "LM8AVIRN \xB3 Description" + std::string(20, ' ') + "\xB3 Access";
  EXPECT_EQ(RowText(shown, 6, 4, 53), header);
  std::string separator(74, '\xC4');
  separator[9] = separator[42] = '\xC1';
  EXPECT_EQ(RowText(shown, 7, 4, 77), separator);
  for (int y : {6, 7}) EXPECT_TRUE(RowHasAttr(shown, y, 4, 77, white));
  // Samples three corners and a cell on the left and bottom edges; the frame is drawn with the
  // solid block, character 219.
  for (auto [x, y] : {std::pair{3, 5}, {78, 5}, {3, 12}, {78, 19}, {40, 19}})
    EXPECT_EQ(shown.At(x, y), (Cell{219, white})) << x << "," << y;
  EXPECT_EQ(RowText(shown, 25, 3, 78),
            "   Press any key for next page, <PgUp> for Previous page, <ESC> to Abort    ");
  EXPECT_TRUE(RowHasAttr(shown, 25, 3, 78, white));
  EXPECT_EQ(shown.At(2, 25), before.At(2, 25));
  EXPECT_EQ(shown.Cursor.Shape, CursorShape::Hidden);

  // Closed again: all but the footer row as before, and the normal cursor.
  CellScreen after = kit_.Screen();
  EXPECT_EQ(RowText(after, 25, 3, 78), RowText(shown, 25, 3, 78));
  // The list writes its footer outside its window, so closing does not restore that row. It is
  // copied from the earlier screen to let the rest be compared whole.
  for (int x = 1; x <= 80; ++x) after.At(x, 25) = before.At(x, 25);
  EXPECT_TRUE(SameCells(after, before));
  EXPECT_EQ(kit_.Screen().Cursor.Shape, CursorShape::Normal);
  EXPECT_EQ(kit_.WindowCount(), 0);
}

TEST_F(ObjectListTest, MarksStandInTheirColumns) {
  struct MarkCase {
    std::vector<FlagField> Flags;
    std::string Language, MenuPath;
    std::string Marks;  // columns 4-14
  };
  const std::string v = "\xFB";
  // Record r is listed on row 8 + r, so the ten cases just fill one page. The first sets three
  // flags that have no column and must show no mark.
  const MarkCase cases[] = {
      {{FlagField::Vt52, FlagField::Atari, FlagField::Vt100}, "", "", "           "},
      {{}, "", "/menus", " " + v + "         "},
      {{}, "English", "", v + "          "},
      {{FlagField::Ascii8Bit}, "", "", "  " + v + "        "},
      {{FlagField::Ansi}, "", "", "   " + v + "       "},
      {{FlagField::Avatar}, "", "", "    " + v + "      "},
      {{FlagField::Iemsi}, "", "", "     " + v + "     "},
      {{FlagField::RipScrip}, "", "", "      " + v + "    "},
      {{FlagField::Naplps}, "", "", "       " + v + "   "},
      {{FlagField::Ascii8Bit, FlagField::Ansi, FlagField::Avatar, FlagField::Iemsi,
        FlagField::RipScrip, FlagField::Naplps},
       "x",
       "y",
       v + v + v + v + v + v + v + v + "   "},
  };
  std::vector<LanguageObject> records;
  for (const MarkCase& c : cases) {
    LanguageObject object;
    // The value is 7 rather than 1, so the test also shows that a flag byte other than 1 counts as
    // set.
    for (FlagField flag : c.Flags) object.Bytes[static_cast<std::size_t>(flag)] = 7;
    object.SetText(TextField::Language, c.Language);
    object.SetText(TextField::MenuPath, c.MenuPath);
    records.push_back(object);
  }
  // Texts are written as stored, up to the screen's edge.
  records[0].SetText(TextField::Description, std::string(40, 'd'));
  records[0].SetText(TextField::AccessCode, std::string(40, 'a'));
  StoreRecords(records);

  Run({key::kEsc});
  const CellScreen& shown = terminal_.Shown.at(0);
  for (std::size_t r = 0; r < std::size(cases); ++r)
    EXPECT_EQ(VisibleRow(shown, 8 + r).substr(0, 11), cases[r].Marks) << "record " << r;
  // The description starts in column 15 and the access code is written over it from column 48,
  // leaving 33 of the 40 d's. The access code is cut at column 80, after 33 a's.
  EXPECT_EQ(RowText(shown, 8, 15, 80), std::string(33, 'd') + std::string(33, 'a'));
}

// In an empty file the position and the record count are both 0, so the first key ends the list
// whatever it is.
TEST_F(ObjectListTest, MissingFileIsCreatedEmpty) {
  Run({'x'});
  EXPECT_TRUE(dos::EntryExists(kObjectFileName));
  EXPECT_EQ(ReadFileBytes(kObjectFileName), "");
}

}  // namespace

}  // namespace manager
