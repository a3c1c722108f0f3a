// The real langfiler's editor in a pseudo-terminal while a batch run or a second
// editor changes the file between showing a record and the user's F10.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "store/language_object.h"
#include "testing/object_records.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using store::kObjectSize;
using store::LanguageObject;
using store::TextField;

namespace manager {

namespace {

// Holds the editor's own prefix together with the error's text, so a refusal for another reason,
// such as access denied, does not match.
constexpr const char* kNotSaved = "Record not saved: file changed by another program";

// Record 2, Charlie, is the one the editor shows; the blank record is for --compact,
// the languages for --sort.
const LanguageObject kAlpha = TextObject("Alpha", "Whiskey");
const LanguageObject kBlank{};
const LanguageObject kCharlie = TextObject("Charlie", "Yankee");
const LanguageObject kDelta = TextObject("Delta", "X-ray");
const LanguageObject kEcho = TextObject("Echo", "Zulu");

struct OtherWriter {
  const char* Name;
  bool OnNewRecord;                    // the editor is on the append position, else on Charlie
  std::vector<std::string> BatchMode;  // empty: a second editor
  std::vector<LanguageObject> After;   // the file once both have written
};

// GoogleTest finds this through the argument's namespace and prints the name on a failure in place
// of the parameter's raw bytes.
void PrintTo(const OtherWriter& writer, std::ostream* os) {
  *os << writer.Name;
}

class EditorAgainstOtherWriters : public ::testing::TestWithParam<OtherWriter> {
 protected:
  void SetUp() override {
    WriteFileBytes("langfile.dat", RecordBytes({kAlpha, kBlank, kCharlie, kDelta}));
    WriteFileBytes("echo.dat", RecordBytes({kEcho}));
    // The import cases read a file made by the program's own export. A failure here is fatal, so
    // the test body does not run without it.
    const ProgramRun exported = RunProgram({LANGFILER_BINARY, "--file", "echo.dat", "--export"});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
    WriteFileBytes("echo.json", exported.Out);
  }

  std::unique_ptr<PtySession> StartEditor() {
    auto session = std::make_unique<PtySession>(std::vector<std::string>{LANGFILER_BINARY},
                                                folder_.Path().string());
    EXPECT_TRUE(session->Start());
    EXPECT_TRUE(session->WaitForText("<Enter> selects desired option.")) << session->ScreenText();
    // The editor opens on the append position, which is numbered 4 when records 0 to 3 exist. A
    // second editor sees 4/4 too, as the first has written nothing yet.
    Press(*session, "Enter", "Record # 4/4");
    return session;
  }
  // Waits for each key's screen, so that no key runs ahead of the program.
  static void Press(PtySession& session, std::string_view key, std::string_view expected) {
    session.SendKey(key);
    EXPECT_TRUE(session.WaitForText(expected)) << key << "\n" << session.ScreenText();
  }
  static void Type(PtySession& session, std::string_view text) {
    session.Send(text);
    EXPECT_TRUE(session.WaitForText(text)) << session.ScreenText();
  }
  // Charlie with "x" typed behind it, or a new record "New".
  static void ShowAndType(PtySession& session, bool onNewRecord, std::string_view typed) {
    if (!onNewRecord) {
      Press(session, "PgUp", "Record # 3/4");
      Press(session, "PgUp", "Record # 2/4");
      EXPECT_TRUE(session.WaitForText("Charlie")) << session.ScreenText();
    }
    Type(session, typed);
  }
  // Called from the form after a refused save and from the main menu after a good F10; the first
  // Esc has to end on the menu in either case. The ASSERT returns from Quit alone, not from the
  // test that called it.
  static void Quit(PtySession& session) {
    Press(session, "Esc", "<Enter> selects desired option.");
    session.SendKey("Esc");
    session.Settle();
    session.SendKey("Enter");
    int status = -1;
    ASSERT_TRUE(session.WaitExit(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  static void ExpectRecords(const std::vector<LanguageObject>& expected) {
    const std::string bytes = ReadFileBytes("langfile.dat");
    // Stops before the loop on a wrong size, so that no copy below runs outside the string; record
    // 2, for example, starts at 2 * kObjectSize.
    ASSERT_EQ(bytes.size(), expected.size() * kObjectSize);
    for (std::size_t k = 0; k < expected.size(); ++k) {
      LanguageObject stored;
      bytes.copy(reinterpret_cast<char*>(stored.Bytes.data()), kObjectSize, k * kObjectSize);
      EXPECT_TRUE(stored == expected[k])
          << "record " << k << ": " << stored.Text(TextField::Description);
    }
  }

  TempFolder folder_;
};

// The first editor reads its record before the other writer runs, so its F10 meets a file that
// differs from the one it was shown. The other writer must have finished by then, which the exit
// code or Quit makes sure of.
TEST_P(EditorAgainstOtherWriters, LosesNoRecordAndBringsNoneBack) {
  const OtherWriter& writer = GetParam();
  std::unique_ptr<PtySession> editor = StartEditor();
  ShowAndType(*editor, writer.OnNewRecord, writer.OnNewRecord ? "New" : "x");

  if (writer.BatchMode.empty()) {
    std::unique_ptr<PtySession> second = StartEditor();
    ShowAndType(*second, writer.OnNewRecord, writer.OnNewRecord ? "Two" : "II");
    Press(*second, "F10", "<Enter> selects desired option.");
    Quit(*second);
  } else {
    std::vector<std::string> run{LANGFILER_BINARY};
    run.insert(run.end(), writer.BatchMode.begin(), writer.BatchMode.end());
    const ProgramRun batch = RunProgram(run);
    ASSERT_EQ(batch.ExitCode, 0) << batch.Err;
  }

  // A new record has no old content to compare and goes after whatever is there now; the change to
  // Charlie is refused and stays on the screen as typed.
  if (writer.OnNewRecord) {
    Press(*editor, "F10", "<Enter> selects desired option.");
  } else {
    Press(*editor, "F10", kNotSaved);
    EXPECT_TRUE(editor->WaitForText("Charliex")) << editor->ScreenText();
  }
  ExpectRecords(writer.After);
  Quit(*editor);
  // Checked again because Esc from a form that still holds unsaved text must write nothing either.
  ExpectRecords(writer.After);
}

const LanguageObject kCharlieII = TextObject("CharlieII", "Yankee");

// Positions count from 0: deleting 0 moves Delta to position 2, where a save by number alone would
// overwrite it. The sort goes by language with the empty one first: blank, Whiskey, X-ray, Yankee.
// In the append cases "New" comes last because the first editor saves last.
INSTANTIATE_TEST_SUITE_P(
    Writers, EditorAgainstOtherWriters,
    ::testing::Values(
        OtherWriter{"DeleteBefore", false, {"--delete", "0"}, {kBlank, kCharlie, kDelta}},
        OtherWriter{"DeleteTheRecord", false, {"--delete", "2"}, {kAlpha, kBlank, kDelta}},
        OtherWriter{"Compact", false, {"--compact"}, {kAlpha, kCharlie, kDelta}},
        OtherWriter{"Sort", false, {"--sort", "language"}, {kBlank, kAlpha, kDelta, kCharlie}},
        OtherWriter{"ImportReplace", false, {"--import", "echo.json", "--replace"}, {kEcho}},
        OtherWriter{"SecondEditor", false, {}, {kAlpha, kBlank, kCharlieII, kDelta}},
        OtherWriter{"AppendImport",
                    true,
                    {"--import", "echo.json"},
                    {kAlpha, kBlank, kCharlie, kDelta, kEcho, TextObject("New")}},
        OtherWriter{"SecondEditorAppends",
                    true,
                    {},
                    {kAlpha, kBlank, kCharlie, kDelta, TextObject("Two"), TextObject("New")}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

}  // namespace manager
