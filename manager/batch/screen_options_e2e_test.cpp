// The full screen under its command-line options, in a pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/object_records.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using store::LanguageObject;
using store::TextField;

namespace manager::batch {

namespace {

namespace fs = std::filesystem;

// Serves as the sign that the main menu is up, both after the start and on the way back from the
// editor.
constexpr const char* kMenuReady = "<Enter> selects desired option.";

// Each test has one folder and may run several sessions in it, one after another. Start replaces
// session_, so a reference from an earlier Start must not be used after the next one, while files
// in the folder stay.
class ScreenOptions : public ::testing::Test {
 protected:
  // Starts langfiler with the options and waits for the main menu.
  PtySession& Start(std::vector<std::string> options, std::map<std::string, std::string> env = {}) {
    options.insert(options.begin(), LANGFILER_BINARY);
    session_ = std::make_unique<PtySession>(options, folder_.Path().string(), std::move(env));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function has to return the session.
    EXPECT_TRUE(session_->Start());
    EXPECT_TRUE(session_->WaitForText(kMenuReady)) << session_->ScreenText();
    session_->Settle();
    return *session_;
  }
  // Ends the program from the main menu and demands a normal exit with code 0. The session object
  // stays, so its output can still be read afterwards.
  void Quit() {
    session_->Send("q");
    int status = -1;
    ASSERT_TRUE(session_->WaitExit(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  static bool AnyCell(const PtySession& s, bool (*holds)(const PtyCell&)) {
    // Cells are counted from 1, and CellAt takes the column first.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        if (holds(s.CellAt(column, row))) return true;
    return false;
  }
  static bool Coloured(const PtyCell& cell) { return cell.FgIndex >= 0 || cell.BgIndex >= 0; }
  static bool Reversed(const PtyCell& cell) { return cell.Reverse; }
  // A colour of the terminal's own 16, or one of the 256-colour cube and ramp or 24-bit.
  static bool Own(const PtyColour& c) { return !c.Default && c.Entry >= 0 && c.Entry < 16; }
  // Not the opposite of Own: a default colour is neither, so cells left in the default colours
  // count for neither palette.
  static bool Fixed(const PtyColour& c) { return !c.Default && (c.Entry < 0 || c.Entry >= 16); }
  static bool InOwnColours(const PtyCell& cell) { return Own(cell.Fg) || Own(cell.Bg); }
  static bool InFixedColours(const PtyCell& cell) { return Fixed(cell.Fg) || Fixed(cell.Bg); }

  TempFolder folder_;
  std::unique_ptr<PtySession> session_;
};

// The terminal's private modes for clicks, for movement with a button held, for all movement, and
// for the extended form of the coordinates.
constexpr const char* kMouseModes[] = {"\x1b[?1000h", "\x1b[?1002h", "\x1b[?1003h", "\x1b[?1006h"};

TEST_F(ScreenOptions, NoMouseNeverSwitchesMouseReportingOn) {
  // Kept as a string of its own, since the next Start destroys the session it came from.
  const std::string withMouse = Start({}).Output();
  EXPECT_NE(withMouse.find("\x1b[?1000h"), std::string::npos);  // clicks, no movement
  EXPECT_EQ(withMouse.find("\x1b[?1003h"), std::string::npos);
  Quit();
  const std::string withMotion = Start({"--mouse-motion"}).Output();
  EXPECT_NE(withMotion.find("\x1b[?1003h"), std::string::npos);
  Quit();
  Start({"--no-mouse"});
  Quit();
  // Looked at after Quit, so the output of the whole run is covered. The + 2 skips the escape and
  // the bracket, which keeps a failure message from switching the mode on in the reader's
  // terminal.
  for (const char* mode : kMouseModes)
    EXPECT_EQ(session_->Output().find(mode), std::string::npos) << mode + 2;
}

// NO_COLOR asks for no colour when set and not empty, as no-color.org has it.
TEST_F(ScreenOptions, MonoShowsNoColourOnAColourTerminal) {
  const struct {
    std::vector<std::string> Options;
    std::map<std::string, std::string> Env;
    bool Mono;
  } cases[] = {
      {{}, {}, false},
      {{"--mono"}, {}, true},
      {{}, {{"NO_COLOR", "1"}}, true},
      {{}, {{"NO_COLOR", ""}}, false},
  };
  for (const auto& c : cases) {
    PtySession& session = Start(c.Options, c.Env);
    EXPECT_EQ(AnyCell(session, Coloured), !c.Mono) << c.Options.size() << c.Env.size();
    // Without colour the selection still has to stand out, so some cell must be reversed.
    if (c.Mono) {
      EXPECT_TRUE(AnyCell(session, Reversed));  // the lit bar
    }
    Quit();
  }
}

// The two runs mirror each other: by default only fixed colours may appear, with the option only
// the terminal's 16. Checking both kinds in each run catches a screen that mixes them.
TEST_F(ScreenOptions, TerminalPaletteKeepsTheTerminalsOwnColours) {
  PtySession& vga = Start({});
  EXPECT_TRUE(AnyCell(vga, InFixedColours));
  EXPECT_FALSE(AnyCell(vga, InOwnColours));
  Quit();
  PtySession& own = Start({"--terminal-palette"});
  EXPECT_TRUE(AnyCell(own, InOwnColours));
  EXPECT_FALSE(AnyCell(own, InFixedColours));
  Quit();
}

// The option spells folder and file in lower case while both exist in other case, so the existing
// file has to be found whatever the case.
TEST_F(ScreenOptions, FileNamesTheObjectFileOfTheEditorListAndSorts) {
  fs::create_directory(folder_.Path() / "Board");
  const fs::path file = folder_.Path() / "Board" / "LANGS.DAT";
  WriteFileBytes(file, RecordBytes({NumberedObject(7)}));
  PtySession& screen = Start({"--file", "board/langs.dat", "--no-mouse"});
  screen.Send("l");
  ASSERT_TRUE(screen.WaitForText("Object 7")) << screen.ScreenText();
  screen.SendKey("Esc");
  // The list must be gone before the next key is sent, or the "a" could reach the list instead of
  // the menu.
  ASSERT_TRUE(screen.WaitFor(
      [](const PtySession& s) { return s.ScreenText().find("Object 7") == std::string::npos; }));
  screen.Send("a");  // the editor, on the append position of that file
  // One record exists at position 0, so the append position shows as 1/1.
  ASSERT_TRUE(screen.WaitForText("Record # 1/1")) << screen.ScreenText();
  screen.Send("Added");
  ASSERT_TRUE(screen.WaitForText("Added"));
  screen.SendKey("F10");
  ASSERT_TRUE(screen.WaitForText(kMenuReady));
  Quit();
  LanguageObject added;
  added.SetText(TextField::Description, "Added");
  // The old record must come through unchanged, with the new one right behind it.
  EXPECT_TRUE(ReadFileBytes(file) == RecordBytes({NumberedObject(7), added}));
  EXPECT_FALSE(fs::exists(folder_.Path() / "langfile.dat"));
}

// A new file gets the name as it was given, whichever mode makes it.
TEST_F(ScreenOptions, FileMakesANewFileUnderTheNameAsGivenInEveryMode) {
  PtySession& screen = Start({"--file", "NEW.DAT", "--no-mouse"});
  screen.Send("a");  // the editor makes the file
  ASSERT_TRUE(screen.WaitForText("Record # 0/0")) << screen.ScreenText();
  // Nothing is typed or saved, yet the file must exist afterwards: opening the editor is enough to
  // make it.
  screen.SendKey("Esc");
  ASSERT_TRUE(screen.WaitForText(kMenuReady));
  Quit();
  EXPECT_TRUE(fs::exists(folder_.Path() / "NEW.DAT"));
  // Tells the two spellings apart only on a file system that heeds case; elsewhere this check
  // would fail.
  EXPECT_FALSE(fs::exists(folder_.Path() / "new.dat"));
}

}  // namespace

}  // namespace manager::batch
