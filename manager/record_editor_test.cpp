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

namespace {

const ToneEvent kEditorBeep{1400, 30};

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// Fails the writes numbered first to last (counted from 1) as a full disk would.
class FailingWrites : public ObjectFile {
 public:
  FailingWrites(int first, int last) : ObjectFile(kObjectFileName), first_(first), last_(last) {}
  int Write(Position position, const LanguageObject& object) override {
    ++writes_;
    if (writes_ >= first_ && writes_ <= last_) return dos::kDiskWriteError;
    return ObjectFile::Write(position, object);
  }

 private:
  int first_, last_, writes_ = 0;
};

// Keys from a script; while the editor waits for the key numbered beforeKey (from 0),
// another program changes the file.
class KeysWithMeanwhile : public ScriptedTerminal {
 public:
  KeysWithMeanwhile(int beforeKey, std::function<void()> meanwhile)
      : beforeKey_(beforeKey), meanwhile_(std::move(meanwhile)) {}
  uint8_t ReadKey(const CellScreen& screen) override {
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
    BarMenu menu;
    SetUpMainMenu(*kit_, menu);
    return *terminal_;
  }
  // Runs the editor until it asks for a key past the script: the shown screen is
  // then the one the user would see.
  void EditUntilKeysRunOut(Position start = -1) {
    EXPECT_THROW(EditObjects(*kit_, start), KeyScriptExhausted);
  }
  void EditUntilKeysRunOut(ObjectFile& file) {
    EXPECT_THROW(EditObjects(*kit_, -1, file), KeyScriptExhausted);
  }
  void EditToTheEnd() {
    EXPECT_NO_THROW(EditObjects(*kit_, -1));
    EXPECT_EQ(kit_->WindowCount(), 0);
    EXPECT_EQ(terminal_->KeysLeft(), 0u);
  }

  const CellScreen& Shown() const { return terminal_->LastShown(); }
  std::string Counter(int x1, int x2) const { return RowText(Shown(), 8, x1, x2); }
  std::string FieldRow(int y) const { return RowText(Shown(), y, 30, 59); }
  std::string FileBytes() const { return ReadFileBytes("langfile.dat"); }

  TempFolder folder_;
  std::unique_ptr<ScriptedTerminal> terminal_;
  std::unique_ptr<Kit> kit_;
};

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
  for (int y = 22; y <= 24; ++y) EXPECT_EQ(RowText(s, y), Blanks(80));
  const std::string footer =
      "\x18\x19 keys move bar. <F2> saves,<F10> save & quit. <PgUp>,<PgDn> change record";
  const int footerColumn = 40 - static_cast<int>(footer.size()) / 2;
  EXPECT_EQ(RowText(s, 25, footerColumn, footerColumn + footer.size() - 1), footer);
  EXPECT_TRUE(RowHasAttr(s, 25, 1, 80, whiteOnBlue));
}

TEST_F(RecordEditorTest, EmptyFileBeepsAtBothEndsAndF10WritesOneBlankRecord) {
  Keys().Push({key::kPgUp, key::kPgDn, key::kF10});
  EditToTheEnd();
  EXPECT_EQ(terminal_->Tones(), (std::vector<ToneEvent>{kEditorBeep, kEditorBeep}));
  EXPECT_EQ(FileBytes(), std::string(kObjectSize, '\0'));
}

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

TEST_F(RecordEditorTest, RecordWithoutDescriptionIsShownAndWrittenBlank) {
  LanguageObject noDescription = TextObject("", "English", "MENUS\\ENG", "S10");
  noDescription.SetFlag(FlagField::Ansi, true);
  noDescription.Bytes[500] = 7;  // reserved
  const LanguageObject last = TextObject("Last");
  WriteFileBytes("langfile.dat", RecordBytes({noDescription, last}));

  Keys().Push({key::kPgUp, key::kPgUp});
  EditUntilKeysRunOut();
  EXPECT_EQ(Counter(32, 47), "  Record # 0/2  ");
  for (int y = 11; y <= 14; ++y) EXPECT_EQ(FieldRow(y), Blanks(30)) << y;

  Keys().Push({key::kPgUp, key::kPgUp, key::kF2});
  EditUntilKeysRunOut();
  EXPECT_EQ(FileBytes(), RecordBytes({LanguageObject{}, last}));
}

TEST_F(RecordEditorTest, LongTextShowsToColumn74AndIsCutTo30WhenItsFieldIsLeft) {
  const std::string text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";
  ASSERT_EQ(text.size(), 45u);
  WriteFileBytes("langfile.dat", RecordBytes({TextObject(text)}));

  Keys().Push(key::kPgUp);
  EditUntilKeysRunOut();
  EXPECT_EQ(RowText(Shown(), 10, 30, 74), text);
  EXPECT_EQ(Shown().At(75, 10).Ch, 177);

  Keys().Push({key::kPgUp, key::kEnter, key::kF10});
  EditToTheEnd();
  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), kObjectSize);
  EXPECT_EQ(bytes[0], 30);
  EXPECT_EQ(bytes.substr(1, 30), text.substr(0, 30));
}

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
  EXPECT_EQ(FieldRow(14), "ASC" + Blanks(9) + "EMS" + Blanks(5) + "NAP" + Blanks(7));
}

TEST_F(RecordEditorTest, LeavingWithoutSavingKeepsTheFile) {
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
  std::filesystem::resize_file("langfile.dat", uint64_t{123456} * kObjectSize);
  Keys();
  EditUntilKeysRunOut();
  EXPECT_EQ(Counter(28, 51), "  Record # 123456/1234  ");
}

TEST_F(RecordEditorTest, FailedWriteKeepsTheRecordAndTellsWhy) {
  const std::string file = RecordBytes({TextObject("First"), TextObject("Second")});
  WriteFileBytes("langfile.dat", file);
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
  FailingWrites file(2, 5);
  Keys().Push({key::kPgUp, key::kPgUp});  // to record 1, writing record 2 back (write 1)
  terminal_->Type("xyz");
  // Writes 2-5 fail, 6 works.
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
