// The real langfiler in a pseudo-terminal: the object list and a sort from the menu.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/language_object.h"
#include "testing/lock_holder.h"
#include "testing/object_records.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "testing/small_tmpfs.h"
#include "testing/temp_folder.h"

using store::LanguageObject;
using store::TextField;

namespace manager {

namespace {

namespace fs = std::filesystem;

// Columns 4-77 of a row as the user sees it: a cell in its own background colour
// shows as a blank, and characters beyond ASCII as '?'.
std::string VisibleRow(const PtySession& session, int row) {
  std::string text;
  for (int column = 4; column <= 77; ++column) {
    PtyCell cell = session.CellAt(column, row);
    bool hidden = !cell.Reverse && cell.FgIndex == cell.BgIndex;
    char shown = cell.Codepoint == 0 ? ' ' : cell.Codepoint < 128 ? char(cell.Codepoint) : '?';
    text.push_back(hidden ? ' ' : shown);
  }
  return text;
}

// The session is started by the tests and not in a SetUp, because langfile.dat, and in one test a
// lock on it, must be in place before the program runs. Keys go to the program as to a user's
// terminal, and a wait on the screen follows before the next key or check.
class ListAndSortEndToEnd : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_TRUE(session_.Start());
    ASSERT_TRUE(session_.WaitForText("List all Objects")) << session_.ScreenText();
  }
  // Works only from the main menu, where q is the hot letter of " Quit"; inside the list it would
  // count as any other key and turn the page.
  void Quit() {
    session_.Send("q");
    int status = 0;
    ASSERT_TRUE(session_.WaitExit(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  TempFolder folder_;
  // Must stay below folder_, since its initializer takes the folder's path.
  PtySession session_{{LANGFILER_BINARY}, folder_.Path().string()};
};

TEST_F(ListAndSortEndToEnd, ListsAFileOfFifteenRecordsPageByPage) {
  std::vector<LanguageObject> records;
  for (int p = 0; p < 15; ++p) records.push_back(NumberedObject(p));
  WriteFileBytes(folder_.Path() / "langfile.dat", RecordBytes(records));
  Start();

  session_.Send("l");
  ASSERT_TRUE(session_.WaitForText("Press any key for next page")) << session_.ScreenText();
  // The footer's text can reach the terminal before the rows do, so the rows are compared after
  // the output has come to rest.
  session_.Settle();
  EXPECT_NE(session_.RowText(6).find("LM8AVIRN \u2502 Description"), std::string::npos)
      << session_.RowText(6);
  for (int row = 0; row < 10; ++row) EXPECT_EQ(VisibleRow(session_, 8 + row), ListedRow(row));

  session_.Send("x");
  // The footer is the same on both pages, so the first row is what tells that page two has come.
  ASSERT_TRUE(session_.WaitFor([](const PtySession& s) {
    return VisibleRow(s, 8) == ListedRow(10);
  })) << session_.ScreenText();
  session_.Settle();
  for (int row = 0; row < 5; ++row) EXPECT_EQ(VisibleRow(session_, 8 + row), ListedRow(10 + row));
  // Objects 5 to 9 of page one may still be in these cells, painted blue on blue; VisibleRow turns
  // them into blanks, as the user sees them.
  for (int row = 13; row <= 17; ++row) EXPECT_EQ(VisibleRow(session_, row), std::string(74, ' '));

  // After page two the next position is 15 and the page row 6, so PgUp goes to 15 - 10 - 6 + 1 =
  // 0.
  session_.SendKey("PgUp");
  ASSERT_TRUE(session_.WaitFor([](const PtySession& s) {
    return VisibleRow(s, 8) == ListedRow(0);
  })) << session_.ScreenText();
  session_.SendKey("Esc");
  // Waiting for the list to vanish also keeps Esc apart from the q that Quit sends, which could
  // otherwise be read together as an Alt key.
  ASSERT_TRUE(session_.WaitFor([](const PtySession& s) {
    return s.ScreenText().find("Object 0") == std::string::npos;
  })) << session_.ScreenText();
  EXPECT_EQ(ReadFileBytes(folder_.Path() / "langfile.dat"), RecordBytes(records));
  Quit();
}

TEST_F(ListAndSortEndToEnd, SortsByLanguageNameFromTheMenu) {
  const std::vector<std::string> languages = {"Gamma", "alpha", "", "Beta", "Alpha"};
  std::vector<LanguageObject> records;
  for (std::size_t p = 0; p < languages.size(); ++p) {
    records.push_back(NumberedObject(static_cast<int>(p)));
    records.back().SetText(TextField::Language, languages[p]);
  }
  WriteFileBytes(folder_.Path() / "langfile.dat", RecordBytes(records));
  Start();

  session_.Send("s");  // the first S topic from the bar: by language name
  ASSERT_TRUE(session_.WaitForText(" 5 records sorted ")) << session_.ScreenText();
  const std::string message = " 5 records sorted ";
  for (std::size_t i = 0; i < message.size(); ++i)
    EXPECT_EQ(session_.CellAt(30 + i, 20).Codepoint, uint32_t(message[i])) << "column " << 30 + i;
  Quit();  // the message is up before the sort ends; the program after it
  // "", Alpha, Beta, Gamma, alpha: code page order, upper case first.
  EXPECT_EQ(ReadFileBytes(folder_.Path() / "langfile.dat"),
            RecordBytes({records[2], records[4], records[3], records[0], records[1]}));
}

std::string ListedNow() {
  return RunProgramWithInput({LANGFILER_BINARY, "--list"}, "").Out;
}

// A sort of many records shows its message before the first record moves, and a
// reader meanwhile lists the old file or the sorted one, never a mix of the two.
TEST_F(ListAndSortEndToEnd, TheMessageIsUpWhileTheSortRunsAndReadersSeeOneWholeFile) {
  std::vector<LanguageObject> records;
  std::mt19937 random(3);
  for (int r = 0; r < 40000; ++r) {
    records.push_back(NumberedObject(r));
    records.back().SetText(TextField::Language, std::to_string(random() % 100000));
  }
  const fs::path file = folder_.Path() / "langfile.dat";
  WriteFileBytes(file, RecordBytes(records));
  const std::string unsorted = ReadFileBytes(file);
  const std::string listedUnsorted = ListedNow();
  Start();

  session_.Send("s");
  ASSERT_TRUE(session_.WaitForText(" 40000 records sorted ", std::chrono::seconds(20)))
      << session_.ScreenText();
  EXPECT_TRUE(ReadFileBytes(file) == unsorted) << "the message came only with the sort's end";
  // At least one listing, however soon a slow build's sort ends after its message.
  std::vector<std::string> listed;
  do listed.push_back(ListedNow());
  while (listed.size() < 1000 && ReadFileBytes(file) == unsorted);
  session_.Send("q");
  int status = 0;
  ASSERT_TRUE(session_.WaitExit(status, std::chrono::seconds(60)));
  const std::string listedSorted = ListedNow();
  ASSERT_NE(listedSorted, listedUnsorted);
  // A listing begun just before the rename may already read the sorted file: each one is
  // either whole file, never a mix.
  for (std::size_t r = 0; r < listed.size(); ++r)
    EXPECT_TRUE(listed[r] == listedUnsorted || listed[r] == listedSorted) << "run " << r;
}

// On a full disk the copy cannot be made: the run gives the terminal back, ends with
// the run-time error report and a line with the program, the file and the reason, and
// the file is as it was.
TEST(SortOnAFullDisk, EndsWithTheReportAndItsReasonAfterTheScreen) {
  SmallTmpfs disk(64);
  if (!disk.Mounted()) GTEST_SKIP() << SmallTmpfs::SkipReason();
  const fs::path file = disk.Path() / "langfile.dat";
  std::vector<LanguageObject> records;
  for (int r = 8; r > 0; --r) records.push_back(TextObject("", std::string(1, char('a' + r))));
  WriteFileBytes(file, RecordBytes(records));
  disk.Fill(1);
  PtySession session({LANGFILER_BINARY}, disk.Path().string());
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("List all Objects")) << session.ScreenText();
  session.Send("s");
  int status = 0;
  ASSERT_TRUE(session.WaitExit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 101) << status;
  const std::string& bytes = session.Output();
  const std::size_t report = bytes.find(
      "Runtime error 101 at CopyObjectFile.\r\n"
      "langfiler: langfile.dat: No space left on device (DOS error 101)\r\n");
  ASSERT_NE(report, std::string::npos) << bytes;
  EXPECT_GT(report, bytes.rfind("\x1b[?1049l")) << "told while the screen was up";
  EXPECT_TRUE(ReadFileBytes(file) == RecordBytes(records));
}

TEST_F(ListAndSortEndToEnd, ASortWhileAnotherProcessHoldsTheFileSaysSoAndChangesNothing) {
  std::vector<LanguageObject> records = {NumberedObject(0), NumberedObject(1)};
  // Stored in the wrong order on purpose: a sort that went ahead despite the lock would change the
  // bytes.
  records[0].SetText(TextField::Language, "Beta");
  records[1].SetText(TextField::Language, "Alpha");
  const std::string bytes = RecordBytes(records);
  WriteFileBytes(folder_.Path() / "langfile.dat", bytes);
  // Taken before Start, so the program finds the file held at its start-up as well and must still
  // reach the menu.
  LockHolder other((folder_.Path() / "langfile.dat").string(), LockKind::Flock);
  ASSERT_TRUE(other.Locked());
  Start();

  session_.Send("s");
  const std::string message = " langfile.dat is in use ";
  ASSERT_TRUE(session_.WaitForText(message, std::chrono::seconds(10))) << session_.ScreenText();
  for (std::size_t i = 0; i < message.size(); ++i) {
    PtyCell cell = session_.CellAt(30 + i, 20);
    EXPECT_EQ(cell.Codepoint, uint32_t(message[i])) << "column " << 30 + i;
    EXPECT_EQ(cell.FgIndex, 15);
    EXPECT_EQ(cell.BgIndex, 4);
  }
  EXPECT_EQ(session_.ScreenText().find("records sorted"), std::string::npos);
  // Compared as a plain condition, so that a failure does not print two binary records.
  EXPECT_TRUE(ReadFileBytes(folder_.Path() / "langfile.dat") == bytes);
  Quit();
}

}  // namespace

}  // namespace manager
