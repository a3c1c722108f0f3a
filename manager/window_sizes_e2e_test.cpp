// The real langfiler on terminals of other sizes than 80 x 25: one of 80 x 24 shows
// every screen one row up, a larger one shows it centred with the rest blank, a
// smaller one says how to leave, and a resize is followed in every screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "store/language_object.h"
#include "testing/object_records.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using store::LanguageObject;

namespace manager {

namespace {

constexpr char kMenuReady[] = "<Enter> selects desired option.";
constexpr char kTooSmall[] = "Press Q or Esc to leave, or make the window larger.";
constexpr char kLeaveAltScreen[] = "\x1b[?1049l";

// A key and what the screen shows once it has been taken.
struct Step {
  const char* Key;  // a key name, or text to type
  const char* Shows;
};

// Every screen: the menu, the editor with typed text, the attribute pop-up, the list.
const Step kEveryScreen[] = {
    {"Enter", "Record # 1/1"},
    {"Typed here", "Typed here"},
    {"Tab", "Typed here"},
    {"Tab", "Typed here"},
    {"Tab", "Typed here"},
    {"Tab", "Language Object Attributes"},
    {"y", "Language Object Attributes"},
    {"Esc", "Record # 1/1"},
    {"Esc", kMenuReady},
    {"l", "Object 1"},
    {"Esc", kMenuReady},
};

bool SameCell(const PtyCell& a, const PtyCell& b) {
  return a.Codepoint == b.Codepoint && a.Fg == b.Fg && a.Bg == b.Bg && a.Bold == b.Bold &&
         a.Reverse == b.Reverse;
}

bool IsKeyName(const std::string& key) {
  return key == "Enter" || key == "Tab" || key == "Esc";
}

class WindowSizes : public ::testing::Test {
 protected:
  WindowSizes() {
    WriteFileBytes(folder_.Path() / "langfile.dat", RecordBytes({NumberedObject(1)}));
  }

  std::unique_ptr<PtySession> Start(int columns, int rows) {
    auto pty = std::make_unique<PtySession>(std::vector<std::string>{LANGFILER_BINARY},
                                            folder_.Path().string(),
                                            std::map<std::string, std::string>{}, columns, rows);
    EXPECT_TRUE(pty->Start());
    return pty;
  }
  static void Press(PtySession& pty, const Step& step) {
    if (IsKeyName(step.Key))
      pty.SendKey(step.Key);
    else
      pty.Send(step.Key);
  }
  // The cells of the 80 x 25 session that place shows at (left, top), the first row
  // from firstRow; "" when they are all equal, else the first that is not.
  static std::string Unlike(const PtySession& whole, const PtySession& placed, int left, int top,
                            int firstRow) {
    for (int y = firstRow; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x)
        if (!SameCell(whole.CellAt(x, y), placed.CellAt(left + x, top + y - firstRow + 1)))
          return "cell " + std::to_string(x) + "," + std::to_string(y) + "\n" + placed.ScreenText();
    return "";
  }
  // Runs every screen in both sessions and compares them at each step.
  void CompareEveryScreen(int columns, int rows, int left, int top, int firstRow) {
    auto whole = Start(80, 25);
    auto placed = Start(columns, rows);
    ASSERT_TRUE(whole->WaitForText(kMenuReady) && placed->WaitForText(kMenuReady));
    for (const Step& step : kEveryScreen) {
      for (PtySession* pty : {whole.get(), placed.get()}) {
        Press(*pty, step);
        ASSERT_TRUE(pty->WaitForText(step.Shows)) << step.Key << "\n" << pty->ScreenText();
        pty->Settle();
      }
      EXPECT_EQ(Unlike(*whole, *placed, left, top, firstRow), "") << "after " << step.Key;
    }
  }

  TempFolder folder_;
};

TEST_F(WindowSizes, At80x24EveryScreenIsWholeOneRowUp) {
  CompareEveryScreen(80, 24, 0, 0, 2);
}

TEST_F(WindowSizes, LargerTerminalsShowTheScreenCentredOnTheirOwnBlank) {
  CompareEveryScreen(120, 40, 20, 7, 1);
  auto pty = Start(121, 41);
  ASSERT_TRUE(pty->WaitForText(kMenuReady));
  for (auto [x, y] : {std::pair{1, 1}, {20, 9}, {101, 9}, {50, 8}, {50, 34}, {121, 41}}) {
    PtyCell cell = pty->CellAt(x, y);
    EXPECT_TRUE((cell.Codepoint == 0 || cell.Codepoint == U' ') && cell.Bg.Default)
        << x << "," << y;
  }
  EXPECT_EQ(pty->CellAt(21, 9).Codepoint, U'▒');
  EXPECT_EQ(pty->CellAt(100, 32).Codepoint, U'▒');
}

TEST_F(WindowSizes, TooSmallSaysHowToLeaveAndEachOfTheKeysLeaves) {
  for (const char* key : {"q", "Q", "\x1b", "\x03", "\x1c"}) {
    auto pty = Start(60, 20);
    ASSERT_TRUE(pty->WaitForText(kTooSmall)) << pty->ScreenText();
    pty->Send(key);
    int status = -1;
    ASSERT_TRUE(pty->WaitExit(status)) << int(key[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << int(key[0]) << ": " << status;
    EXPECT_NE(pty->Output().find(kLeaveAltScreen), std::string::npos) << int(key[0]);
  }
}

// Growing from the message brings back the screen the program is in.
TEST_F(WindowSizes, EveryScreenFollowsTheWindowBetweenSizes) {
  auto pty = Start(80, 25);
  ASSERT_TRUE(pty->WaitForText(kMenuReady));
  pty->SendKey("Enter");
  ASSERT_TRUE(pty->WaitForText("Record # 1/1"));
  const std::size_t title = pty->RowText(8).find("Record # 1/1");
  struct Size {
    int Columns, Rows;
    int Left, Top;  // where row 8 of the screen, the editor's title, then is
  };
  for (Size size :
       {Size{120, 40, 20, 15}, {80, 24, 0, 7}, {60, 20, 0, 0}, {100, 30, 10, 10}, {80, 25, 0, 8}}) {
    pty->Resize(size.Columns, size.Rows);
    if (size.Columns < 80) {
      ASSERT_TRUE(pty->WaitForText(kTooSmall)) << pty->ScreenText();
      continue;
    }
    ASSERT_TRUE(pty->WaitFor([&](const PtySession& s) {
      return s.RowText(size.Top).find("Record # 1/1") != std::string::npos;
    })) << size.Columns
        << " x " << size.Rows << "\n"
        << pty->ScreenText();
    EXPECT_EQ(pty->RowText(size.Top).find("Record # 1/1"), title + size.Left);
  }
  pty->Send("Kept");  // the editor's field still takes keys
  EXPECT_TRUE(pty->WaitForText("Kept"));
}

// A record whose texts are all of length 255: the list draws them to column 80 and
// not a character further.
TEST_F(WindowSizes, TextsToTheScreensEdgeStayOnTheirRow) {
  LanguageObject full;
  full.Bytes.fill('x');
  for (std::size_t at : {0, 81, 162, 953}) full.Bytes[at] = 255;
  WriteFileBytes(folder_.Path() / "langfile.dat", RecordBytes({full}));
  for (auto [term, locale] :
       {std::pair{"xterm-256color", "C.UTF-8"}, {"xterm", "C"}, {"xterm-256color", "C"}}) {
    PtySession pty({LANGFILER_BINARY}, folder_.Path().string(), {{"TERM", term}, {"LANG", locale}});
    ASSERT_TRUE(pty.Start());
    ASSERT_TRUE(pty.WaitForText("selects desired option.")) << term;
    pty.Send("l");
    ASSERT_TRUE(pty.WaitFor([](const PtySession& s) { return s.CellAt(80, 8).Codepoint == 'x'; }))
        << term << " " << locale << "\n"
        << pty.ScreenText();
    pty.Settle();
    EXPECT_EQ(pty.CellAt(1, 9).Codepoint, U'▒') << term << " " << locale << "\n"
                                                << pty.ScreenText();
    EXPECT_NE(pty.CellAt(79, 8).Codepoint, 0u);
  }
}

}  // namespace

}  // namespace manager
