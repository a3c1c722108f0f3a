/*
 * Runs EditObjects on scripted keys over a real langfile.dat and compares the cells shown, the
 * tones and the file's bytes with what the user should get. A test writes the file, calls Keys for
 * a fresh terminal and kit, pushes the script and then runs the editor. The run either stops in
 * mid-form when the script is used up, which leaves the last screen to look at, or has to return
 * by itself. Positions count from 0 and the editor starts on the append position, so with two
 * records the first PgUp shows record 1. The last test checks MoveFocus alone, without a terminal.
 */
#include "manager/record_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "manager/main_menu.h"
#include "manager/move_focus.h"
#include "platform/dos_errors.h"
#include "screenkit/key_codes.h"
#include "testing/object_records.h"
#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"
#include "testing/temp_folder.h"

using screenkit::Attribute;
using screenkit::BarMenu;
using screenkit::Cell;
using screenkit::CellScreen;
using screenkit::CursorShape;
using screenkit::KeyEvent;
using screenkit::Kit;
namespace key = screenkit::key;
using store::FlagField;
using store::kObjectFileName;
using store::kObjectSize;
using store::LanguageObject;
using store::ObjectFile;
using store::OffsetOf;
using store::Position;
using store::TextField;

namespace manager {

namespace {

// The editor's own signal, for a failed write or a page past either end. The 500, 50 tone expected
// in some tests comes from typing that a field rejects, so the two tell apart who complained.
const ToneEvent kEditorBeep{1400, 30};

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// Fails the writes numbered first to last (counted from 1) as a full disk would, and
// counts every write.
class FailingWrites : public ObjectFile {
 public:
  // A range with first above last fails nothing and leaves a plain counter.
  FailingWrites(int first, int last) : ObjectFile(kObjectFileName), first_(first), last_(last) {}
  // Counts before it compares, so the first call is number 1. A failing call returns before the
  // base class is reached, and the file keeps its bytes.
  int Write(Position position, const LanguageObject& object) override {
    ++writes_;
    if (writes_ >= first_ && writes_ <= last_) return dos::kDiskWriteError;
    return ObjectFile::Write(position, object);
  }
  int Writes() const { return writes_; }

 private:
  int first_, last_, writes_ = 0;
};

// Keys from a script; while the editor waits for the key numbered beforeKey (from 0),
// another program changes the file.
class KeysWithMeanwhile : public ScriptedTerminal {
 public:
  KeysWithMeanwhile(int beforeKey, std::function<void()> meanwhile)
      : beforeKey_(beforeKey), meanwhile_(std::move(meanwhile)) {}
  // Reads() is looked at before the base class takes the key, so it equals the number of keys
  // already taken: with beforeKey 3, keys 0 to 2 have been acted on and the file changes just
  // ahead of key 3. The test for equality keeps the change from being repeated at later keys.
  KeyEvent ReadKey(const CellScreen& screen) override {
    if (Reads() == beforeKey_) meanwhile_();
    return ScriptedTerminal::ReadKey(screen);
  }

 private:
  int beforeKey_;
  std::function<void()> meanwhile_;
};

class RecordEditorTest : public ::testing::Test {
 protected:
  // A fresh terminal and kit with the main menu's field settings, holding keys.
  ScriptedTerminal& Keys(
      std::unique_ptr<ScriptedTerminal> terminal = std::make_unique<ScriptedTerminal>()) {
    terminal_ = std::move(terminal);
    kit_ = std::make_unique<Kit>(*terminal_);
    // Needed only as an argument: the tests want the settings that SetUpMainMenu makes on the kit,
    // and none of them opens this menu.
    BarMenu menu;
    SetUpMainMenu(*kit_, menu);
    return *terminal_;
  }
  // Runs the editor until it asks for a key past the script: the shown screen is
  // then the one the user would see.
  void EditUntilKeysRunOut(Position start = -1) {
    // The exception leaves EditObjects from inside its loop, so CloseWindow is not reached and the
    // window stays open on this kit. Call Keys again before the next run.
    EXPECT_THROW(EditObjects(*kit_, start, file_), KeyScriptExhausted);
  }
  void EditUntilKeysRunOut(ObjectFile& file) {
    EXPECT_THROW(EditObjects(*kit_, -1, file), KeyScriptExhausted);
  }
  // For scripts that end the editor. An open window would mean an unbalanced kit, and keys left
  // over would mean that the editor returned earlier than the script intended.
  void EditToTheEnd() {
    EXPECT_NO_THROW(EditObjects(*kit_, -1, file_));
    EXPECT_EQ(kit_->WindowCount(), 0);
    EXPECT_EQ(terminal_->KeysLeft(), 0u);
  }

  const CellScreen& Shown() const { return terminal_->LastShown(); }
  std::string Counter(int x1, int x2) const { return RowText(Shown(), 8, x1, x2); }
  // Covers the 30 columns of a field inside the panel, so expected values are padded with blanks
  // to 30 characters. Text that runs on past column 59 has to be read with RowText.
  std::string FieldRow(int y) const { return RowText(Shown(), y, 30, 59); }
  std::string FileBytes() const { return ReadFileBytes("langfile.dat"); }

  TempFolder folder_;
  std::unique_ptr<ScriptedTerminal> terminal_;
  std::unique_ptr<Kit> kit_;
  ObjectFile file_{kObjectFileName};
};

// Cells are addressed as column, then row. The expected positions are written out as numbers, not
// taken from the panel's code, so moving any part of the window fails here.
TEST_F(RecordEditorTest, DrawsItsWindowToTheCell) {
  Keys();
  EditUntilKeysRunOut();
  const CellScreen& s = Shown();
  const uint8_t whiteOnBlue = Attribute(15, 1);

  EXPECT_TRUE(std::filesystem::exists("langfile.dat"));
  EXPECT_EQ(s.At(1, 1), (Cell{177, whiteOnBlue}));
  EXPECT_EQ(s.At(80, 21), (Cell{177, whiteOnBlue}));
  EXPECT_EQ(s.At(16, 6), (Cell{177, whiteOnBlue}));
  EXPECT_EQ(s.At(60, 16), (Cell{177, whiteOnBlue}));
  EXPECT_EQ(RowText(s, 6, 17, 60), std::string(44, '\xDF'));
  EXPECT_EQ(RowText(s, 9, 17, 60), std::string(44, '\xC4'));
  // The shadow shows only where the panel does not cover it: in column 16 from row 7 down and
  // along row 16 up to column 59. Character 177 is the same shade as in the background, so the
  // attribute is what tells them apart.
  for (int y = 7; y <= 16; ++y) EXPECT_EQ(s.At(16, y), (Cell{177, Attribute(8, 0)})) << y;
  EXPECT_EQ(RowText(s, 16, 16, 59), std::string(44, '\xB1'));
  EXPECT_TRUE(RowHasAttr(s, 16, 16, 59, Attribute(8, 0)));
  EXPECT_EQ(RowText(s, 7, 28, 52), "Brivanta Protocol Manager");
  EXPECT_EQ(Counter(32, 47), "  Record # 0/0  ");
  const char* labels[] = {"Description", "Language   ", "Menu Path  ", "Access Code",
                          "Attributes "};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(RowText(s, 10 + i, 17, 28), std::string(" ") + labels[i]);
    EXPECT_TRUE(RowHasAttr(s, 10 + i, 17, 28, whiteOnBlue));
  }
  // The first field is being edited: white on black, padded with blanks.
  EXPECT_EQ(FieldRow(10), Blanks(30));
  EXPECT_TRUE(RowHasAttr(s, 10, 30, 59, Attribute(15, 0)));
  EXPECT_EQ(s.Cursor.Shape, CursorShape::Normal);
  // Row 23 is where a failed write would be told; with no failure it has to be as blank as its
  // neighbours.
  for (int y = 22; y <= 24; ++y) EXPECT_EQ(RowText(s, y), Blanks(80));
  const std::string footer =
      "\x18\x19 keys move bar. <F2> saves,<F10> save & quit. <PgUp>,<PgDn> change record";
  // The centering rule for an 80-column row: the 75 characters of the footer start at 40 - 37 = 3
  // and end at column 77.
  const int footerColumn = 40 - static_cast<int>(footer.size()) / 2;
  EXPECT_EQ(RowText(s, 25, footerColumn, footerColumn + footer.size() - 1), footer);
  EXPECT_TRUE(RowHasAttr(s, 25, 1, 80, whiteOnBlue));
}

// With no records, position 0 is both the first and the append position, so PgUp and PgDn each
// beep and stay. F10 still writes, because an unchanged form is skipped only for a record that is
// already in the file.
TEST_F(RecordEditorTest, EmptyFileBeepsAtBothEndsAndF10WritesOneBlankRecord) {
  Keys().Push({key::kPgUp, key::kPgDn, key::kF10});
  EditToTheEnd();
  EXPECT_EQ(terminal_->Tones(), (std::vector<ToneEvent>{kEditorBeep, kEditorBeep}));
  EXPECT_EQ(FileBytes(), std::string(kObjectSize, '\0'));
}

// The new record lands at position 2 and the form moves on to 3, the new append position, hence
// 3/3 with an empty field.
TEST_F(RecordEditorTest, F2OnTheAppendPositionAppendsAndShowsTheNextBlankRecord) {
  const std::vector<LanguageObject> records = {TextObject("First"), TextObject("Second")};
  WriteFileBytes("langfile.dat", RecordBytes(records));
  Keys().Type("New");
  terminal_->Push(key::kF2);
  EditUntilKeysRunOut();
  EXPECT_EQ(FileBytes(), RecordBytes({records[0], records[1], TextObject("New")}));
  EXPECT_EQ(Counter(32, 47), "  Record # 3/3  ");
  EXPECT_EQ(FieldRow(10), Blanks(30));
  EXPECT_TRUE(terminal_->Tones().empty());
}

// Paging back from position 2 goes to 1 without a save, unlike paging away from an existing
// record, which saves first if it was changed.
TEST_F(RecordEditorTest, PgUpFromTheAppendPositionDropsWhatWasTyped) {
  const std::string file = RecordBytes({TextObject("First"), TextObject("Second", "English")});
  WriteFileBytes("langfile.dat", file);
  Keys().Type("Lost");
  terminal_->Push(key::kPgUp);
  EditUntilKeysRunOut();
  EXPECT_EQ(FileBytes(), file);
  EXPECT_EQ(Counter(32, 47), "  Record # 1/2  ");
  EXPECT_EQ(FieldRow(10), "Second" + Blanks(24));
  EXPECT_EQ(FieldRow(11), "English" + Blanks(23));
}

// Records written by other programs: a long text, no Description, odd flag and length
// bytes, reserved bytes. Paging over them with every moving and saving key writes
// nothing at all.
TEST_F(RecordEditorTest, PagingOverRecordsWritesNothing) {
  LanguageObject noDescription = TextObject("", "English", "MENUS\\ENG", "S10");
  noDescription.SetFlag(FlagField::Ansi, true);
  noDescription.Bytes[500] = 7;  // reserved
  LanguageObject odd = TextObject(std::string(54, 'd'), std::string(80, 'l'));
  odd.Bytes[OffsetOf(FlagField::Avatar)] = 2;
  // A length byte that no text of this size can have. Tidying it, or the flag value 2, while
  // loading or showing the record would make the buffer differ from what was read and so cause a
  // write.
  odd.Bytes[OffsetOf(TextField::AccessCode)] = 200;  // runs past the record's end
  WriteFileBytes("langfile.dat", RecordBytes({noDescription, odd, TextObject("Last")}));
  const std::string file = FileBytes();
  FailingWrites counted(1, 0);  // none fails
  // From the append position 3 the form goes to 2, 1, 0, 1, 2, 1, 0. The F2 among them moves on
  // like PgDn, since an untouched record counts as saved.
  Keys().Push({key::kPgUp, key::kPgUp, key::kPgUp, key::kPgDn, key::kF2, key::kPgUp, key::kPgUp});
  terminal_->Push({key::kTab, key::kTab, key::kTab, key::kEnter, key::kEnter, key::kF2});
  EditUntilKeysRunOut(counted);
  EXPECT_EQ(counted.Writes(), 0);
  EXPECT_EQ(FileBytes(), file);

  // Ends on record 0 with F10: with nothing to write the save reports success, and the editor
  // closes instead of staying open.
  Keys().Push({key::kPgUp, key::kPgUp, key::kPgUp, key::kPgDn, key::kPgUp, key::kF10});
  EditToTheEnd();
  EXPECT_EQ(FileBytes(), file);

  // Through every line and every flag of the odd record, back to Description.
  Keys().Push({key::kPgUp, key::kPgUp, key::kTab, key::kTab, key::kTab, key::kTab});
  for (int item = 1; item <= 9; ++item) terminal_->Push(key::kDown);
  terminal_->Push(key::kF10);
  EditToTheEnd();
  EXPECT_EQ(FileBytes(), file);
}

TEST_F(RecordEditorTest, RecordWithoutDescriptionIsShownAsItIsAndTypingKeepsTheRest) {
  LanguageObject noDescription = TextObject("", "English", "MENUS\\ENG", "S10");
  noDescription.SetFlag(FlagField::Ansi, true);
  noDescription.Bytes[500] = 7;  // reserved
  WriteFileBytes("langfile.dat", RecordBytes({noDescription}));

  Keys().Push(key::kPgUp);
  EditUntilKeysRunOut();
  EXPECT_EQ(FieldRow(10), Blanks(30));
  EXPECT_EQ(FieldRow(11), "English" + Blanks(23));
  EXPECT_EQ(FieldRow(12), "MENUS\\ENG" + Blanks(21));
  EXPECT_EQ(FieldRow(13), "S10" + Blanks(27));
  EXPECT_EQ(FieldRow(14), Blanks(4) + "ANS" + Blanks(23));

  // The first run changed nothing, so the second starts from the same file. The expected record is
  // the old one with only Description replaced, which makes the flag and the reserved byte part of
  // the comparison.
  Keys().Push(key::kPgUp);
  terminal_->Type("Named");
  terminal_->Push(key::kF10);
  EditToTheEnd();
  LanguageObject named = noDescription;
  named.SetText(TextField::Description, "Named");
  EXPECT_EQ(FileBytes(), RecordBytes({named}));
}

TEST_F(RecordEditorTest, LongTextShowsToColumn74AndIsKeptWholeUnlessTypedIn) {
  const std::string text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";
  ASSERT_EQ(text.size(), 45u);
  WriteFileBytes("langfile.dat", RecordBytes({TextObject(text)}));
  const std::string file = FileBytes();

  // Enter moves the focus off Description, and only then is the row drawn in full: 45 characters
  // from column 30 end at 74, and column 75 keeps the background.
  Keys().Push({key::kPgUp, key::kEnter});
  EditUntilKeysRunOut();
  EXPECT_EQ(RowText(Shown(), 10, 30, 74), text);
  EXPECT_EQ(Shown().At(75, 10).Ch, 177);

  Keys().Push({key::kPgUp, key::kEnter, key::kF10});
  EditToTheEnd();
  EXPECT_EQ(FileBytes(), file);

  // Typed in, the field scrolls over the whole text and saves it whole.
  Keys().Push({key::kPgUp, key::kBackspace, 'Z'});
  EditUntilKeysRunOut();
  EXPECT_EQ(FieldRow(10), text.substr(15, 29) + "Z");
  // After Home, X replaces the first letter instead of pushing it along, as typing overwrites
  // until Ins is pressed. The middle 43 characters must survive although the field never shows the
  // whole text at once.
  Keys().Push({key::kPgUp, key::kBackspace, 'Z', key::kHome, 'X', key::kF10});
  EditToTheEnd();
  EXPECT_EQ(FileBytes(), RecordBytes({TextObject("X" + text.substr(1, 43) + "Z")}));
}

// Beside the window a long text runs on as the record is shown; while it is typed in
// its row shows the field alone, and another record's row keeps nothing of it.
TEST_F(RecordEditorTest, LongTextRowShowsOnlyItsFieldWhileTypedInAndGrowsTo80) {
  const std::string text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";
  const std::string language = std::string(50, 'L');
  WriteFileBytes("langfile.dat", RecordBytes({TextObject(text, language), TextObject("Short")}));
  // Columns 60 to 80: one blank cell of the panel, then 20 cells of pattern.
  const std::string beside = " " + std::string(20, '\xB1');  // the window's edge, the background
  const auto besideIsClean = [&](int y) {
    EXPECT_EQ(RowText(Shown(), y, 60, 80), beside) << y;
    EXPECT_TRUE(RowHasAttr(Shown(), y, 60, 80, Attribute(15, 1))) << y;
  };

  // Two PgUps from position 2 reach record 0. Z makes the text 46 characters long, and the field
  // shows the last 30 of them. Language does not have the focus, so its 50 characters still run
  // out to column 79.
  Keys().Push({key::kPgUp, key::kPgUp, 'Z'});
  EditUntilKeysRunOut();
  EXPECT_EQ(FieldRow(10), text.substr(16) + "Z");
  besideIsClean(10);
  EXPECT_EQ(RowText(Shown(), 11, 30, 79), language);

  // Now the roles change: Description is drawn whole in columns 30 to 75, with the pattern back at
  // 76, while the row of Language shrinks to its field.
  Keys().Push({key::kPgUp, key::kPgUp, 'Z', key::kEnter});
  EditUntilKeysRunOut();
  EXPECT_EQ(RowText(Shown(), 10, 30, 76), text + "Z\xB1");
  besideIsClean(11);

  Keys().Push({key::kPgUp, key::kPgUp, key::kPgDn});
  EditUntilKeysRunOut();
  EXPECT_EQ(FieldRow(10), "Short" + Blanks(25));
  besideIsClean(10);
  besideIsClean(11);

  // Ins switches to inserting, so X goes in front and the text grows from 45 to 46. Of the 40 Y's,
  // 34 fit up to the limit of 80 and the other 6 beep.
  Keys().Push({key::kPgUp, key::kPgUp, key::kHome, key::kIns, 'X', key::kEnd});
  for (int i = 0; i < 40; ++i) terminal_->Push('Y');
  terminal_->Push(key::kF10);
  EditToTheEnd();
  EXPECT_EQ(FileBytes(), RecordBytes({TextObject("X" + text + std::string(34, 'Y'), language),
                                      TextObject("Short")}));
  EXPECT_EQ(terminal_->Tones(), std::vector<ToneEvent>(6, ToneEvent{500, 50}));
}

// Letters above ASCII are typed into every field and stored as code page 437: none of
// them acts as the key code it shares a number with.
TEST_F(RecordEditorTest, LettersAboveAsciiAreTypedIntoEveryField) {
  const std::string letters = "\x84\x81\x80\xC4\xBC";  // ä ü Ç ─ ╝
  Keys();
  // Each pass fills one text field and Tab goes to the next; the fourth Tab lands on Attributes
  // and opens its pop-up. The rejected character sounds one beep for each field, which makes four.
  for (int field = 0; field < 4; ++field) {
    // The cast keeps a letter such as \x84 from turning negative where char is signed.
    for (char c : letters) terminal_->Push(KeyEvent::Character(static_cast<uint8_t>(c)));
    terminal_->Push(KeyEvent::Character(0));  // one the code page lacks: a beep
    terminal_->Push(key::kTab);
  }
  terminal_->Push(key::kEsc);  // closes the attribute pop-up
  terminal_->Push(key::kF10);
  EditToTheEnd();
  EXPECT_EQ(FileBytes(), RecordBytes({TextObject(letters, letters, letters, letters)}));
  EXPECT_EQ(terminal_->Tones(), std::vector<ToneEvent>(4, ToneEvent{500, 50}));
}

// A click on a line moves the focus there; a click on no line leaves it.
TEST_F(RecordEditorTest, ClickOnALineEditsThatLine) {
  WriteFileBytes("langfile.dat", RecordBytes({TextObject("D", "L", "M", "C")}));
  // Traced: 3 goes behind C and 1 behind L. The click on the background leaves the focus on
  // Language, so 2 follows the 1 and gives L12.
  Keys().Push(key::kPgUp);
  terminal_->Click(20, 13);  // the label "Access Code"
  terminal_->Type("3");
  terminal_->Click(45, 11);  // the value of "Language"
  terminal_->Type("1");
  terminal_->Click(5, 3);  // the background
  terminal_->Type("2");
  terminal_->Click(18, 14);  // "Attributes ": the pop-up, on its first item
  terminal_->Push('y');
  terminal_->Click(40, 14);  // its "[EXIT]"
  terminal_->Push(key::kF10);
  EditToTheEnd();
  LanguageObject expected = TextObject("D", "L12", "M", "C3");
  expected.SetFlag(FlagField::Ascii8Bit, true);
  EXPECT_EQ(FileBytes(), RecordBytes({expected}));
}

// Up on the first line stays there, so 1 goes to Description; then 2, 3 and 4 go one line further
// down each time, and Up brings 5 back behind the 3, giving M35. MoveFocus itself would wrap from
// the first item to the last, so staying put is the form's doing.
TEST_F(RecordEditorTest, FocusMovesByTheEndingKeyAndUpStaysOnDescription) {
  WriteFileBytes("langfile.dat", RecordBytes({TextObject("D", "L", "M", "C")}));
  Keys().Push({key::kPgUp, key::kUp, '1', key::kDown, '2', key::kTab, '3', key::kEnter, '4',
               key::kUp, '5', key::kF10});
  EditToTheEnd();
  EXPECT_EQ(FileBytes(), RecordBytes({TextObject("D1", "L2", "M35", "C4")}));
}

TEST_F(RecordEditorTest, SummaryTagsShowTheSetFlagsAtTheirColumns) {
  LanguageObject object = TextObject("Tagged");
  for (FlagField flag : {FlagField::Ascii8Bit, FlagField::Iemsi, FlagField::Naplps, FlagField::Vt52,
                         FlagField::Atari, FlagField::Vt100})
    object.SetFlag(flag, true);
  WriteFileBytes("langfile.dat", RecordBytes({object}));
  Keys().Push(key::kPgUp);
  EditUntilKeysRunOut();
  // Tags stand at fixed offsets, not packed together: ASC at 0, EMS at 12 and NAP at 20. Of the
  // six flags set, Vt52, Atari and Vt100 add nothing to this row.
  EXPECT_EQ(FieldRow(14), "ASC" + Blanks(9) + "EMS" + Blanks(5) + "NAP" + Blanks(7));
}

TEST_F(RecordEditorTest, LeavingWithoutSavingKeepsTheFile) {
  // Text is typed into two fields, so that both the line left by Tab and the one still being
  // edited would show up in the file if leaving saved anything.
  for (uint8_t leave : {key::kEsc, key::kRightButton}) {
    const std::string file = RecordBytes({TextObject("Kept", "English")});
    WriteFileBytes("langfile.dat", file);
    Keys().Push(key::kPgUp);
    terminal_->Type("xyz");
    terminal_->Push(key::kTab);
    terminal_->Type("abc");
    terminal_->Push(leave);
    EditToTheEnd();
    EXPECT_EQ(FileBytes(), file) << int{leave};
  }
}

TEST_F(RecordEditorTest, CounterIsCutToElevenCharacters) {
  std::ofstream("langfile.dat");
  // Growing the file by its size gives 123456 zero-filled records without writing them one by one.
  // The counter text 123456/123456 has 13 characters and loses its last two.
  std::filesystem::resize_file("langfile.dat", uint64_t{123456} * kObjectSize);
  Keys();
  EditUntilKeysRunOut();
  EXPECT_EQ(Counter(28, 51), "  Record # 123456/1234  ");
}

TEST_F(RecordEditorTest, FailedWriteKeepsTheRecordAndTellsWhy) {
  const std::string file = RecordBytes({TextObject("First"), TextObject("Second")});
  WriteFileBytes("langfile.dat", file);
  // Permission bits do not hold back root on Linux, so this case needs an ordinary user. The
  // failed F10 must not end the editor, which is why the script runs out here.
  chmod("langfile.dat", 0444);  // cannot be opened for writing: the count is 0
  Keys().Type("abc");
  terminal_->Push({key::kF2, key::kF10});
  EditUntilKeysRunOut();
  EXPECT_EQ(terminal_->Tones(), (std::vector<ToneEvent>{kEditorBeep, kEditorBeep}));
  EXPECT_EQ(FileBytes(), file);
  EXPECT_EQ(Counter(32, 47), "  Record # 0/0  ");
  EXPECT_EQ(FieldRow(10), "abc" + Blanks(27));
  const std::string message = " Record not saved: access denied ";
  EXPECT_EQ(RowText(Shown(), 23, 24, 23 + message.size()), message);
  EXPECT_TRUE(RowHasAttr(Shown(), 23, 24, 23 + message.size(), Attribute(15, 4)));
}

TEST_F(RecordEditorTest, FailedWriteStaysPutForEveryKeyAndTheNextGoodWriteClearsTheMessage) {
  WriteFileBytes("langfile.dat",
                 RecordBytes({TextObject("First"), TextObject("Second"), TextObject("Third")}));
  FailingWrites file(1, 4);
  // Each failing key has to leave the form on record 1 with its text: had PgDn or PgUp moved, the
  // later F2 would save elsewhere. The fifth write succeeds and F2 moves to record 2, Third, with
  // the message row blank again.
  Keys().Push({key::kPgUp, key::kPgUp});  // to record 1; record 2 is left as it was
  terminal_->Type("xyz");
  // Writes 1-4 fail, 5 works.
  terminal_->Push({key::kPgDn, key::kPgUp, key::kF2, key::kF10, key::kF2});
  EditUntilKeysRunOut(file);
  EXPECT_EQ(terminal_->Tones(), std::vector<ToneEvent>(4, kEditorBeep));
  EXPECT_EQ(FileBytes(),
            RecordBytes({TextObject("First"), TextObject("Secondxyz"), TextObject("Third")}));
  EXPECT_EQ(Counter(32, 47), "  Record # 2/3  ");
  EXPECT_EQ(FieldRow(10), "Third" + Blanks(25));
  EXPECT_EQ(RowText(Shown(), 23), Blanks(80));
}

TEST_F(RecordEditorTest, RecordChangedByAnotherProgramIsNotSavedAndStaysAsTyped) {
  const std::vector<LanguageObject> records = {TextObject("Alpha"), TextObject("Bravo"),
                                               TextObject("Charlie"), TextObject("Delta")};
  struct Case {
    const char* Name;
    std::vector<LanguageObject> Meanwhile;
  };
  // What position 2 holds afterwards differs: Delta in both delete cases, Bravo when sorted, the
  // other editor's text in the last, and nothing at all when replaced by a single record. The
  // refusal has to be the same for all of them.
  const Case cases[] = {
      {"RecordBeforeDeleted", {records[1], records[2], records[3]}},
      {"RecordItselfDeleted", {records[0], records[1], records[3]}},
      {"Sorted", {records[3], records[2], records[1], records[0]}},
      {"Replaced", {TextObject("Imported")}},
      {"SecondEditor", {records[0], records[1], TextObject("Charlie II"), records[3]}},
  };
  for (const Case& c : cases) {
    WriteFileBytes("langfile.dat", RecordBytes(records));
    const std::string meanwhile = RecordBytes(c.Meanwhile);
    // PgUp twice shows Charlie; "x" is typed and the file changes before F10, twice.
    Keys(std::make_unique<KeysWithMeanwhile>(3, [&] {
      WriteFileBytes("langfile.dat", meanwhile);
    })).Push({key::kPgUp, key::kPgUp, 'x', key::kF10, key::kF10});
    EditUntilKeysRunOut();
    EXPECT_TRUE(FileBytes() == meanwhile) << c.Name;
    EXPECT_EQ(terminal_->Tones(), std::vector<ToneEvent>(2, kEditorBeep)) << c.Name;
    EXPECT_EQ(FieldRow(10), "Charliex" + Blanks(22)) << c.Name;
    // The file is counted anew for each pass, but the position stays, so the counter reads 2/1
    // when a single record has replaced the four.
    EXPECT_EQ(Counter(32, 47), "  Record # 2/" + std::to_string(c.Meanwhile.size()) + "  ")
        << c.Name;
    const std::string message = " Record not saved: file changed by another program ";
    EXPECT_EQ(RowText(Shown(), 23, 15, 14 + message.size()), message) << c.Name;
  }
}

TEST_F(RecordEditorTest, PagingOnFromAnUntouchedRecordWritesNothingOverAnotherProgramsChange) {
  const std::vector<LanguageObject> records = {TextObject("Alpha"), TextObject("Bravo"),
                                               TextObject("Charlie")};
  WriteFileBytes("langfile.dat", RecordBytes(records));
  const std::string meanwhile = RecordBytes({records[1], records[2]});
  // Bravo is shown and left as it is while Alpha is deleted; PgDn then moves on.
  Keys(std::make_unique<KeysWithMeanwhile>(2, [&] {
    WriteFileBytes("langfile.dat", meanwhile);
  })).Push({key::kPgUp, key::kPgUp, key::kPgDn});
  EditUntilKeysRunOut();
  EXPECT_TRUE(FileBytes() == meanwhile);
  EXPECT_TRUE(terminal_->Tones().empty());
  EXPECT_EQ(Counter(32, 47), "  Record # 2/2  ");
  EXPECT_EQ(FieldRow(10), Blanks(30));
}

TEST_F(RecordEditorTest, NewRecordGoesAfterWhatAnotherProgramLeftAndTheCounterFollows) {
  const std::vector<LanguageObject> records = {TextObject("Alpha"), TextObject("Bravo")};
  // One file grows and one shrinks while "New" is being typed. The record lands at position 3 in
  // the first and at 1 in the second, not at the 2 shown before, and F2 then shows 4/4 and 2/2.
  for (const std::vector<LanguageObject>& meanwhile :
       {std::vector{records[0], records[1], TextObject("Imported")}, std::vector{records[1]}}) {
    WriteFileBytes("langfile.dat", RecordBytes(records));
    Keys(std::make_unique<KeysWithMeanwhile>(
        3, [&] { WriteFileBytes("langfile.dat", RecordBytes(meanwhile)); }));
    terminal_->Type("New");
    terminal_->Push(key::kF2);
    EditUntilKeysRunOut();
    std::vector<LanguageObject> expected = meanwhile;
    expected.push_back(TextObject("New"));
    EXPECT_TRUE(FileBytes() == RecordBytes(expected)) << meanwhile.size();
    const std::string counter = std::to_string(expected.size());
    EXPECT_EQ(Counter(32, 47), "  Record # " + counter + "/" + counter + "  ");
    EXPECT_TRUE(terminal_->Tones().empty());
    EXPECT_EQ(RowText(Shown(), 23), Blanks(80));
  }
}

TEST(MoveFocusTest, StepsAndWrapsByTheEndingKey) {
  struct Case {
    uint8_t Key;
    int From, To;
  };
  // Items run from 1 to 6 and wrap at both ends. The left button steps forward like Enter, and
  // keys that are no moves, such as F2 or Space, leave the focus alone.
  const Case cases[] = {
      {key::kUp, 3, 2},        {key::kUp, 1, 6},         {key::kMouseUp, 1, 6},
      {key::kDown, 6, 1},      {key::kTab, 2, 3},        {key::kEnter, 6, 1},
      {key::kMouseDown, 4, 5}, {key::kLeftButton, 1, 2}, {key::kCtrlPgUp, 3, 3},
      {key::kF2, 3, 3},        {key::kSpace, 6, 6},
  };
  for (const Case& c : cases) {
    int focus = c.From;
    MoveFocus(c.Key, focus, 6);
    EXPECT_EQ(focus, c.To) << int{c.Key} << " from " << c.From;
  }
}

}  // namespace

}  // namespace manager
