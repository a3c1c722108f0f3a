// The real langfiler in a pseudo-terminal, read back through a terminal emulator.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "testing/lock_holder.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

namespace manager {

namespace {

constexpr std::size_t kRecordSize = 1051;

class LangFilerEndToEnd : public ::testing::Test {
 protected:
  LangFilerEndToEnd()
      : session_({LANGFILER_BINARY}, folder_.Path().string(), {{"TERM", "xterm-256color"}}, 80,
                 25) {}

  void SetUp() override {
    ASSERT_TRUE(session_.Start());
    ASSERT_TRUE(session_.WaitForText("<Enter> selects desired option.")) << session_.ScreenText();
  }

  // Sends a key and waits for the screen to show text, so no key runs ahead of the
  // program (a lone Esc must not merge with the next key into an Alt key).
  void Press(std::string_view keyName, std::string_view expected) {
    session_.SendKey(keyName);
    ASSERT_TRUE(session_.WaitForText(expected)) << keyName << "\n" << session_.ScreenText();
  }
  void Type(std::string_view text) {
    session_.Send(text);
    ASSERT_TRUE(session_.WaitForText(text)) << session_.ScreenText();
  }

  // Waits for a row to show text: a frame may reach the terminal in pieces.
  bool RowShows(int row, std::string_view text) {
    return session_.WaitFor(
        [&](const PtySession& s) { return s.RowText(row).find(text) != std::string::npos; });
  }

  // Leaves through " Quit" and gives the exit status.
  int Quit() {
    session_.SendKey("Esc");
    session_.Settle();
    session_.SendKey("Enter");
    int status = -1;
    EXPECT_TRUE(session_.WaitExit(status));
    return status;
  }

  std::string Text(const std::string& bytes, std::size_t record, std::size_t offset) {
    const std::size_t at = record * kRecordSize + offset;
    return bytes.substr(at + 1, static_cast<unsigned char>(bytes[at]));
  }

  TempFolder folder_;
  PtySession session_;
};

TEST_F(LangFilerEndToEnd, StartsOnTheMainMenuOverTheBackground) {
  const std::string screen = session_.ScreenText();
  for (const char* text :
       {"Brivanta Language File Manager", "v1.0 6/21/93 Dravelin", " Add/Edit Language Object",
        " List all Objects", " Sort By Language Name", " Sort By Menu Name", " Sort By Type",
        " Quit", "\u2191\u2193 keys move bar.  <Enter> selects desired option."})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  EXPECT_EQ(session_.CellAt(1, 1).Codepoint, 0x2592u);  // ▒
  EXPECT_EQ(session_.CellAt(80, 24).Codepoint, 0x2592u);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "langfile.dat"));
}

TEST_F(LangFilerEndToEnd, AddsTwoRecordsAndPagesBackToTheFirst) {
  Press("Enter", "Record # 0/0");
  Type("English words");
  session_.SendKey("Tab");
  Type("English");
  session_.SendKey("Tab");
  Type("MENUS\\ENG");
  session_.SendKey("Tab");
  Type("S10");
  Press("F2", "Record # 1/1");
  Type("Deutsche Texte");
  session_.SendKey("Tab");
  Type("German");
  Press("F2", "Record # 2/2");

  const std::string bytes = ReadFileBytes(folder_.Path() / "langfile.dat");
  ASSERT_EQ(bytes.size(), 2102u);
  EXPECT_EQ(Text(bytes, 0, 0), "English words");
  EXPECT_EQ(Text(bytes, 0, 81), "English");
  EXPECT_EQ(Text(bytes, 0, 162), "MENUS\\ENG");
  EXPECT_EQ(Text(bytes, 0, 953), "S10");
  EXPECT_EQ(Text(bytes, 1, 0), "Deutsche Texte");
  EXPECT_EQ(Text(bytes, 1, 81), "German");
  EXPECT_EQ(Text(bytes, 1, 162), "");

  Press("PgUp", "Record # 1/2");
  EXPECT_TRUE(RowShows(10, "Deutsche Texte"));
  Press("PgUp", "Record # 0/2");
  EXPECT_TRUE(RowShows(10, "English words"));
  EXPECT_TRUE(RowShows(12, "MENUS\\ENG"));
  EXPECT_TRUE(RowShows(13, "S10")) << session_.ScreenText();

  Press("Esc", "<Enter> selects desired option.");
  EXPECT_EQ(ReadFileBytes(folder_.Path() / "langfile.dat"), bytes);
}

TEST_F(LangFilerEndToEnd, QuitEndsWithExitCodeZeroAndTheTerminalRestored) {
  const std::size_t shownUpTo = session_.Output().size();
  const int status = Quit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Leaving the alternate screen brings the terminal's own screen back.
  EXPECT_NE(session_.Output().find("\x1b[?1049l", shownUpTo), std::string::npos);
}

TEST_F(LangFilerEndToEnd, HangupEndsItAtOnce) {
  session_.Signal(SIGHUP);
  int status = -1;
  EXPECT_TRUE(session_.WaitExit(status, std::chrono::seconds(2)));
}

// Another LangFiler's sort holds the file: the save waits a few seconds, then tells
// why it did not happen and keeps what was typed for the next try.
TEST_F(LangFilerEndToEnd, ASaveWhileAnotherProcessHoldsTheFileKeepsTheBuffer) {
  Press("Enter", "Record # 0/0");
  LockHolder sort((folder_.Path() / "langfile.dat").string(), LockKind::Ofd);
  ASSERT_TRUE(sort.Locked());
  Type("Typed while sorting");
  session_.SendKey("F2");
  ASSERT_TRUE(session_.WaitForText("Record not saved: file in use", std::chrono::seconds(10)))
      << session_.ScreenText();
  EXPECT_TRUE(RowShows(8, "Record # 0/0"));
  EXPECT_TRUE(RowShows(10, "Typed while sorting"));
  EXPECT_EQ(std::filesystem::file_size(folder_.Path() / "langfile.dat"), 0u);

  sort.Release();
  Press("F2", "Record # 1/1");
  EXPECT_EQ(Text(ReadFileBytes(folder_.Path() / "langfile.dat"), 0, 0), "Typed while sorting");
}

}  // namespace

}  // namespace manager
