// The real langfiler in a pseudo-terminal: looking at records changes nothing, typed
// letters are letters, Esc close before a key is still Esc, and the mouse acts where
// it is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "testing/object_records.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using store::FlagField;
using store::LanguageObject;
using store::OffsetOf;
using store::TextField;

namespace manager {

namespace {

constexpr const char* kMenuFooter = "<Enter> selects desired option.";
constexpr const char* kListFooter = "<ESC> to Abort";
constexpr std::size_t kNotFound = std::string::npos;

// Records no editor of ours would write: a long text, no Description but other texts
// and a flag, a flag byte of 2, a length byte past the record's end, reserved bytes.
std::string ForeignRecords() {
  LanguageObject noDescription = TextObject("", "English", "MENUS\\ENG", "S10");
  noDescription.SetFlag(FlagField::Ansi, true);
  LanguageObject longText = TextObject(std::string(54, 'D'), std::string(80, 'L'));
  longText.Bytes[500] = 7;
  LanguageObject odd = TextObject("Odd");
  odd.Bytes[OffsetOf(FlagField::Avatar)] = 2;
  odd.Bytes[OffsetOf(TextField::AccessCode)] = 200;
  return RecordBytes({noDescription, longText, odd, TextObject("Last", "German")});
}

class KeysAndMouse : public ::testing::Test {
 protected:
  void Start(const std::string& file = "", int columns = 80, int rows = 25) {
    if (!file.empty()) WriteFileBytes(folder_.Path() / "langfile.dat", file);
    session_ = std::make_unique<PtySession>(std::vector<std::string>{LANGFILER_BINARY},
                                            folder_.Path().string(),
                                            std::map<std::string, std::string>{}, columns, rows);
    ASSERT_TRUE(session_->Start());
    ASSERT_TRUE(session_->WaitForText(kMenuFooter)) << session_->ScreenText();
  }
  void Press(std::string_view key, std::string_view expected) {
    session_->SendKey(key);
    ASSERT_TRUE(session_->WaitForText(expected)) << key << "\n" << session_->ScreenText();
  }
  bool Shows(std::string_view text) { return session_->ScreenText().find(text) != kNotFound; }
  int WaitExit() {
    int status = -1;
    EXPECT_TRUE(session_->WaitExit(status));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Quit() {
    session_->SendKey("Esc");
    session_->Settle();
    session_->SendKey("Enter");
    return WaitExit();
  }
  std::string FileBytes() const { return ReadFileBytes(folder_.Path() / "langfile.dat"); }

  TempFolder folder_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(KeysAndMouse, PagingOverRecordsLeavesTheFileByteIdentical) {
  const std::string file = ForeignRecords();
  Start(file);
  Press("Enter", "Record # 4/4");
  for (const char* counter : {"Record # 3/4", "Record # 2/4", "Record # 1/4", "Record # 0/4"})
    Press("PgUp", counter);
  EXPECT_TRUE(session_->WaitForText("English")) << session_->ScreenText();  // shown as it is
  for (const char* counter : {"Record # 1/4", "Record # 2/4"}) Press("PgDn", counter);
  Press("F2", "Record # 3/4");
  Press("PgUp", "Record # 2/4");
  // Through every line and flag of the record with the odd flag byte.
  for (int line = 1; line < 4; ++line) session_->SendKey("Tab");
  Press("Tab", "Language Object Attributes");
  for (int item = 1; item < 9; ++item) session_->SendKey("Down");
  Press("Down", "Brivanta Protocol Manager");
  Press("F10", kMenuFooter);
  EXPECT_EQ(FileBytes(), file);
  EXPECT_EQ(Quit(), 0);
  EXPECT_EQ(FileBytes(), file);
}

// While a long text is typed in, its row shows the field and nothing of the text as
// it was; the text takes inserts up to the record's 80 characters.
TEST_F(KeysAndMouse, LongTextTypedInShowsOnlyItsFieldAndGrows) {
  const std::string description(54, 'D');
  const std::string language(80, 'L');
  Start(RecordBytes({TextObject(description, language)}));
  Press("Enter", "Record # 1/1");
  Press("PgUp", "Record # 0/1");
  session_->Send("xyz");
  std::string shade;  // the background beside the window
  for (int x = 61; x <= 80; ++x) shade += "\u2592";
  ASSERT_TRUE(session_->WaitForText(std::string(27, 'D') + "xyz " + shade))
      << session_->ScreenText();
  EXPECT_EQ(session_->RowText(10).find("xyzD"), kNotFound) << session_->ScreenText();
  EXPECT_NE(session_->RowText(11).find(std::string(51, 'L')), kNotFound);  // shown whole
  session_->SendKey("Home");
  session_->SendKey("Ins");
  session_->Send("A");
  ASSERT_TRUE(session_->WaitForText("AD")) << session_->ScreenText();
  Press("F10", kMenuFooter);
  EXPECT_EQ(FileBytes(), RecordBytes({TextObject("A" + description + "xyz", language)}));
  EXPECT_EQ(Quit(), 0);
}

TEST_F(KeysAndMouse, LettersAboveAsciiAreTypedIntoEveryFieldAsCodePage437) {
  Start();
  Press("Enter", "Record # 0/0");
  for (int field = 0; field < 4; ++field) {
    session_->Send("äüÇ─╝");
    ASSERT_TRUE(session_->WaitForText("äüÇ─╝")) << field << "\n" << session_->ScreenText();
    session_->SendKey("Tab");
  }
  ASSERT_TRUE(session_->WaitForText("Language Object Attributes")) << session_->ScreenText();
  session_->Send("äüÇ─╝");  // a flag's Y/N field takes none of them
  session_->Settle();
  EXPECT_TRUE(Shows("Language Object Attributes")) << session_->ScreenText();
  Press("Esc", "Record # 0/0");
  Press("F10", kMenuFooter);
  const std::string letters = "\x84\x81\x80\xC4\xBC";
  EXPECT_EQ(FileBytes(), RecordBytes({TextObject(letters, letters, letters, letters)}));
  EXPECT_EQ(Quit(), 0);
}

TEST_F(KeysAndMouse, EscAndEnterInOneReadAreBothKeys) {
  Start();
  session_->Send("\x1b\r");  // Esc lights " Quit", Enter takes it
  EXPECT_EQ(WaitExit(), 0) << session_->ScreenText();
}

TEST_F(KeysAndMouse, PointerMovedAcrossTheListAndTheEditorChangesNothing) {
  std::vector<LanguageObject> records;
  for (int i = 0; i < 15; ++i) records.push_back(TextObject("Record " + std::to_string(i)));
  const std::string file = RecordBytes(records);
  Start(file);
  const auto sweep = [&] {
    for (int row = 1; row <= 25; ++row)
      session_->Send("\x1b[<35;" + std::to_string(row * 3) + ";" + std::to_string(row) + "M");
    session_->Settle();
  };
  session_->Send("l");
  ASSERT_TRUE(session_->WaitForText(kListFooter)) << session_->ScreenText();
  sweep();
  EXPECT_TRUE(Shows(kListFooter));
  EXPECT_NE(session_->RowText(8).find("Record 0"), kNotFound) << session_->ScreenText();
  Press("Esc", kMenuFooter);
  session_->Send("a");
  ASSERT_TRUE(session_->WaitForText("Record # 15/15")) << session_->ScreenText();
  Press("PgUp", "Record # 14/15");
  sweep();
  EXPECT_TRUE(Shows("Record # 14/15"));
  EXPECT_FALSE(Shows("Language Object Attributes"));
  Press("Esc", kMenuFooter);
  EXPECT_EQ(Quit(), 0);
  EXPECT_EQ(FileBytes(), file);
}

// Topic n stands on screen row 10 + n. On 24 rows the screen's first row is not
// shown; a larger terminal shows the screen centred.
TEST_F(KeysAndMouse, ClickOnEachMenuTopicRunsThatTopic) {
  struct Size {
    int Columns, Rows;
    int Left, Up;  // terminal cells left of the screen, and rows it is moved up by
  };
  for (const Size& size : {Size{80, 25, 0, 0}, Size{80, 24, 0, 1}, Size{100, 31, 10, -3}}) {
    SCOPED_TRACE(size.Rows);
    Start(RecordBytes({TextObject("One", "English")}), size.Columns, size.Rows);
    const auto row = [&](int topic) { return 10 + topic - size.Up; };
    const auto click = [&](int topic) { session_->SendMouseClick(50 + size.Left, row(topic)); };
    click(2);
    ASSERT_TRUE(session_->WaitForText(kListFooter)) << session_->ScreenText();
    Press("Esc", kMenuFooter);
    click(1);
    ASSERT_TRUE(session_->WaitForText("Record # 1/1")) << session_->ScreenText();
    Press("Esc", kMenuFooter);
    // A sort's topic: its message, and the bar reopens on the topic that ran.
    for (int topic : {3, 4, 5}) {
      click(topic);
      ASSERT_TRUE(session_->WaitFor([&](const PtySession& s) {
        return s.CellAt(30 + size.Left, row(topic)).BgIndex == 7 &&
               s.RowText(row(5)).find("Sort") != kNotFound;
      })) << topic
          << "\n"
          << session_->ScreenText();
      EXPECT_TRUE(Shows("sorted")) << session_->ScreenText();
    }
    click(6);
    EXPECT_EQ(WaitExit(), 0) << session_->ScreenText();
  }
}

}  // namespace

}  // namespace manager
