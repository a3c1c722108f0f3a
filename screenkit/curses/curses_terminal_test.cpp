// The backend end to end: the probe program in a pseudo-terminal, libvterm as the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <memory>
#include <thread>

#include "screenkit/key_codes.h"
#include "testing/param_name.h"
#include "testing/pty_session.h"

namespace screenkit::curses {

namespace {

using namespace std::chrono_literals;

// The tests look for these sequences in the raw output, so they fit only terminal types whose
// entries use them.
constexpr char kEnterAltScreen[] = "\x1b[?1049h";
constexpr char kLeaveAltScreen[] = "\x1b[?1049l";
constexpr char kCursorShown[] = "\x1b[?25h";
constexpr char kXtermUnderline[] = "\x1b[4 q";
constexpr char kXtermOwnShape[] = "\x1b[2 q";  // xterm's terminfo Se

// SIGQUIT's death writes no core file from the tests.
void NoCoreFiles() {
  // The limits are read first so that only the soft one changes. Child processes inherit them, so
  // this has to run before the probe is started.
  rlimit limit{};
  getrlimit(RLIMIT_CORE, &limit);
  limit.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &limit);
}

class CursesTerminalTest : public ::testing::Test {
 protected:
  PtySession& Run(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                  int columns = 80, int rows = 25) {
    args.insert(args.begin(), TERMINAL_PROBE);
    return Launch(args, env, columns, rows);
  }
  PtySession& Launch(std::vector<std::string> argv, std::map<std::string, std::string> env = {},
                     int columns = 80, int rows = 25) {
    session_ = std::make_unique<PtySession>(argv, "/tmp", env, columns, rows);
    EXPECT_TRUE(session_->Start());
    return *session_;
  }
  // The probe has taken the terminal and waits for keys.
  bool Ready() {
    return session_->WaitFor(
        [](const PtySession& s) { return s.RowText(25).starts_with("ready"); });
  }
  bool Shows(int count, int code) { return Shows(count, std::to_string(code)); }
  // What the probe shows of an event: the code, " at X,Y" for a click, "char C".
  bool Shows(int count, const std::string& event) {
    std::string row = "key #" + std::to_string(count) + ": " + event;
    return session_->WaitFor(
        [&](const PtySession& s) {
          std::string shown = s.RowText(25).substr(0, 20);  // the probe's part of the row
          return shown.substr(0, shown.find_last_not_of(' ') + 1) == row;
        },
        2s);
  }
  // Sends Ctrl-Z: true once the output from then on holds back, and again after it.
  bool SuspendShows(std::string_view back, std::string_view again) {
    const std::size_t before = session_->Output().size();
    session_->Send("\x1a");
    return session_->WaitFor([&](const PtySession& s) {
      const std::size_t at = s.Output().find(back, before);
      return at != std::string::npos && s.Output().find(again, at) != std::string::npos;
    });
  }
  std::unique_ptr<PtySession> session_;
};

// The parameter is the value of TERM. The decoder is given key sequences from that type's terminfo
// entry, so the same table is tried under several types.
class KeysUnder : public CursesTerminalTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeysUnder, RealKeyBytesArriveAsTheirCodes) {
  struct Case {
    const char* Key;
    int Code;
  };
  // The two bare numbers are the keys that TerminfoKeys maps with key::FromScanCode: scan code 134
  // for F12 and 15 for Shift-Tab.
  const Case kCases[] = {
      {"F2", key::kF2},
      {"F10", key::kF10},
      {"PgUp", key::kPgUp},
      {"PgDn", key::kPgDn},
      {"Ctrl-PgUp", key::kCtrlPgUp},
      {"Ctrl-PgDn", key::kCtrlPgDn},
      {"Alt-D", key::kAltD},
      {"Up", key::kUp},
      {"Down", key::kDown},
      {"Left", key::kLeft},
      {"Right", key::kRight},
      {"Home", key::kHome},
      {"End", key::kEnd},
      {"Ins", key::kIns},
      {"Del", key::kDel},
      {"Backspace", key::kBackspace},
      {"Esc", key::kEsc},
      {"Enter", key::kEnter},
      {"Tab", key::kTab},
      {"F1", key::kF1},
      {"F12", 140},
      {"Shift-Tab", 143},
  };
  Run({}, {{"TERM", GetParam()}});
  ASSERT_TRUE(Ready());
  int count = 0;
  for (const Case& c : kCases) {
    session_->SendKey(c.Key);
    // Each key is waited for before the next is sent, so a lone Esc does not run into the bytes of
    // the key after it. A miss stops the test, since later counts would be out of step.
    ASSERT_TRUE(Shows(++count, c.Code))
        << c.Key << " under " << GetParam() << ": " << session_->RowText(25);
  }
  // A plain letter last shows that no sequence left bytes behind: after 22 keys it has to be key
  // 23, and a stray byte read as a key would shift the count.
  session_->Send("a");
  EXPECT_TRUE(Shows(++count, 'a'));
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysUnder,
                         ::testing::Values("xterm-256color", "screen", "tmux-256color", "linux"),
                         ParamName());

// A click gives the screen's cell under it; movement gives nothing.
TEST_F(CursesTerminalTest, MouseClicksCarryTheirCellAndMovementGivesNothing) {
  PtySession& pty = Run({});
  ASSERT_TRUE(Ready());
  EXPECT_TRUE(pty.WaitFor([](const PtySession& s) {  // clicks only
    return s.Output().find("\x1b[?1000h") != std::string::npos;
  }));
  EXPECT_EQ(pty.Output().find("\x1b[?1003h"), std::string::npos);
  pty.SendMouseClick(10, 5);
  EXPECT_TRUE(Shows(1, "133 at 10,5"));
  pty.SendMouseClick(80, 25, true);
  EXPECT_TRUE(Shows(2, "132 at 80,25"));
  pty.Send("\x1b[<35;20;6M\x1b[<35;21;6M\x1b[<35;21;9M\x1b[<64;20;7M");
  EXPECT_TRUE(Shows(3, key::kMouseUp));  // the wheel, after nothing from the movement
}

TEST_F(CursesTerminalTest, MouseMotionGivesTheMovementCodesWhenAskedFor) {
  PtySession& pty = Run({"--mouse-motion"});
  ASSERT_TRUE(Ready());
  EXPECT_TRUE(pty.WaitFor([](const PtySession& s) {  // any-event tracking
    return s.Output().find("\x1b[?1003h") != std::string::npos;
  }));
  pty.SendMouseClick(10, 5);
  EXPECT_TRUE(Shows(1, "133 at 10,5"));
  pty.Send("\x1b[<35;10;4M");
  EXPECT_TRUE(Shows(2, key::kMouseUp));
  pty.Send("\x1b[<35;11;4M");
  EXPECT_TRUE(Shows(3, key::kMouseRight));
}

TEST_F(CursesTerminalTest, TypedLettersArriveAsCharactersNeverAsKeyCodes) {
  PtySession& pty = Run({});
  ASSERT_TRUE(Ready());
  pty.Send("\xc3\xa4");  // ä, code page 437's 132: the right button's code
  EXPECT_TRUE(Shows(1, "char 132"));
  pty.Send("\xe2\x82\xac");  // €, which code page 437 lacks
  EXPECT_TRUE(Shows(2, "char 0"));
  pty.Send("\x1b\r");  // Esc and Enter in one read: two keys, the second Enter
  EXPECT_TRUE(Shows(4, key::kEnter));
}

// Modes a few terminal kinds get while the program runs, and what puts them back.
TEST_F(CursesTerminalTest, TerminalKindsGetTheirModesAndHaveThemPutBack) {
  struct Case {
    const char* Term;
    std::string On, Off;
    std::string NotOn;
  };
  const Case cases[] = {
      // metaSendsEscape, so that Alt-D comes as Esc d; saved and restored.
      {"xterm-256color", "\x1b[?1036s\x1b[?1036h", "\x1b[?1036r", "\x1b]12;"},
      // The field's cursor in a colour that shows on black.
      {"rxvt-unicode-256color", "\x1b]12;white\x07", "\x1b]112\x07", "\x1b[?1036"},
      // Cleared before leaving, so that a screen without altscreen keeps nothing.
      {"screen", "", "\x1b[H\x1b[J\x1b[?1049l", "\x1b[?1036"},
  };
  for (const Case& c : cases) {
    PtySession& pty = Run({}, {{"TERM", c.Term}});
    ASSERT_TRUE(Ready()) << c.Term;
    const std::size_t started = pty.Output().size();
    EXPECT_NE(pty.Output().find(c.On), std::string::npos) << c.Term;
    EXPECT_EQ(pty.Output().find(c.NotOn), std::string::npos) << c.Term;
    pty.Send("\x18");
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status)) << c.Term;
    EXPECT_NE(pty.Output().find(c.Off, started), std::string::npos) << c.Term;
  }
}

// A --cells argument is column, row, attribute and the characters in hex. Attribute 31 is 1 * 16 +
// 15, and 116 is 7 * 16 + 4, red on light grey.
TEST_F(CursesTerminalTest, Cp437GlyphsAndColours) {
  // 177 219 196 251 in white on blue, on a background of 177 in white on blue.
  PtySession& pty =
      Run({"--fill", "177,31", "--cells", "1,3,31,B1DBC4FB", "--cells", "1,4,116,4142"});  // 4 on 7
  ASSERT_TRUE(Ready());
  // Each of these glyphs takes three bytes in UTF-8, so 12 bytes are four cells.
  EXPECT_EQ(pty.RowText(3).substr(0, 12), "▒█─√");
  PtyCell shade = pty.CellAt(1, 3);
  EXPECT_EQ(shade.Codepoint, U'▒');
  // The indexes are in curses order: PC blue 1 is 4 here and PC red 4 is 1. With sixteen colours
  // the brightness is in the number, so bold stays off.
  EXPECT_EQ(shade.FgIndex, 15);
  EXPECT_EQ(shade.BgIndex, 4);
  EXPECT_FALSE(shade.Bold);
  PtyCell red = pty.CellAt(1, 4);
  EXPECT_EQ(red.FgIndex, 1);
  EXPECT_EQ(red.BgIndex, 7);
  EXPECT_EQ(pty.CellAt(80, 24).Codepoint, U'▒');
}

TEST_F(CursesTerminalTest, EightColoursUseBoldForBright) {
  PtySession& pty = Run({"--fill", "177,31"}, {{"TERM", "screen"}});
  ASSERT_TRUE(Ready());
  PtyCell shade = pty.CellAt(40, 10);
  EXPECT_EQ(shade.Codepoint, U'▒');
  // White 15 is cut to 15 & 7 = 7, and its brightness is carried by bold instead.
  EXPECT_EQ(shade.FgIndex, 7);
  EXPECT_EQ(shade.BgIndex, 4);
  EXPECT_TRUE(shade.Bold);
}

TEST_F(CursesTerminalTest, NoColoursGiveAReadableMonochrome) {
  // Attribute 112 is 7 * 16 + 0 and becomes reverse video; 31 keeps only its bright foreground, as
  // bold.
  PtySession& pty =
      Run({"--cells", "1,1,112,4D454E55", "--cells", "1,2,31,54455854"}, {{"TERM", "vt100"}});
  ASSERT_TRUE(Ready());
  EXPECT_EQ(pty.RowText(1), "MENU");
  EXPECT_TRUE(pty.CellAt(1, 1).Reverse);  // black on light grey
  EXPECT_FALSE(pty.CellAt(1, 2).Reverse);
  EXPECT_TRUE(pty.CellAt(1, 2).Bold);  // white on blue
}

TEST_F(CursesTerminalTest, OutsideUtf8LineDrawingAndLookAlikes) {
  // C4, B3 and DA have line-drawing forms even without UTF-8; 82 (é), 01 (a face) and 1B (a left
  // arrow) fall back to e, o and <.
  PtySession& pty = Run({"--cells", "1,1,7,C4B3DA82011B"}, {{"LANG", "C"}});
  ASSERT_TRUE(Ready());
  EXPECT_EQ(pty.RowText(1), "─│┌eo<");
}

// The ansi entry draws some line-drawing letters with control bytes (0x9c, a C1
// control on most terminals): those glyphs get their look-alikes instead.
TEST_F(CursesTerminalTest, NoEntryMakesAGlyphAControlByte) {
  // The letters stand behind the glyphs 9C, 18 and 1B. Finding them in columns 2, 4 and 6 shows
  // that each glyph took exactly one cell.
  PtySession& pty = Run({"--cells", "1,1,7,9C4118421B43"}, {{"TERM", "ansi"}, {"LANG", "C"}});
  ASSERT_TRUE(Ready());
  EXPECT_EQ(pty.CellAt(2, 1).Codepoint, U'A');
  EXPECT_EQ(pty.CellAt(4, 1).Codepoint, U'B');
  EXPECT_EQ(pty.CellAt(6, 1).Codepoint, U'C');
  // Esc also opens the program's own sequences, so it counts here only with the cell's B right
  // behind it. The byte 0x9c must not occur at all.
  for (char control : {'\x9c', '\x18', '\x1b'})
    EXPECT_EQ(pty.Output().find(std::string(1, control) + "B"), std::string::npos);
  EXPECT_EQ(pty.Output().find('\x9c'), std::string::npos);
}

TEST_F(CursesTerminalTest, ScreenContentNeverReachesTheTerminalRaw) {
  // ESC [ 2 J would clear the screen, BEL would ring.
  PtySession& pty = Run({"--fill", "177,31", "--cells", "1,1,31,1B5B324A07"});
  ASSERT_TRUE(Ready());
  // Three bytes each for the arrow, the bullet and the shade, and three for "[2J", make 12.
  EXPECT_EQ(pty.RowText(1).substr(0, 12), "←[2J•▒");
  EXPECT_EQ(pty.CellAt(1, 2).Codepoint, U'▒');
  EXPECT_EQ(pty.Output().find('\a'), std::string::npos);
  // A full repaint sends ESC [ 2 J itself, so only the pair with BEL behind it would give away raw
  // cell bytes.
  EXPECT_EQ(pty.Output().find("\x1b[2J\a"), std::string::npos);
}

TEST_F(CursesTerminalTest, ToneIsTheBellOffTheConsole) {
  PtySession& pty = Run({});
  ASSERT_TRUE(Ready());
  // A pseudo-terminal is not a Linux console, so the KDGKBTYPE request in Start fails and Tone
  // writes the bell.
  pty.Send("\x02");
  EXPECT_TRUE(Shows(1, 2));
  EXPECT_NE(pty.Output().find('\a'), std::string::npos);
}

TEST_F(CursesTerminalTest, CursorShapeAndPlace) {
  PtySession& pty = Run({"--cursor", "7,3,normal"});
  ASSERT_TRUE(Ready());
  EXPECT_EQ(pty.CursorColumn(), 7);
  EXPECT_EQ(pty.CursorRow(), 3);
  EXPECT_TRUE(pty.CursorVisible());
  // This Run destroys the first session, so pty must not be used below.
  PtySession& hidden = Run({"--cursor", "7,3,hidden"});
  ASSERT_TRUE(Ready());
  EXPECT_FALSE(hidden.CursorVisible());
}

TEST_F(CursesTerminalTest, EndGivesTheTerminalBack) {
  PtySession& pty = Run({});
  ASSERT_TRUE(Ready());
  EXPECT_NE(pty.Output().find(kEnterAltScreen), std::string::npos);
  // Ctrl-X makes the probe leave, here with status 0.
  pty.Send("\x18");
  int status = 0;
  ASSERT_TRUE(pty.WaitExit(status, 2s));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(pty.Output().find(kLeaveAltScreen), std::string::npos);
}

TEST_F(CursesTerminalTest, TerminalsThatCannotPlaceTheCursorAreRefusedWithALine) {
  for (const char* term : {"dumb", "glasstty"}) {
    PtySession& pty = Run({}, {{"TERM", term}});
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status, 2s)) << term;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << term << ": " << status;
    std::string line = "Terminal type \"" + std::string(term) + "\" has no cursor addressing.";
    EXPECT_NE(pty.Output().find(line), std::string::npos) << pty.Output();
    // Start refuses the type before it changes modes or writes to the screen, so not even an
    // escape byte may appear.
    EXPECT_EQ(pty.Output().find('\x1b'), std::string::npos) << term << ": nothing drawn";
  }
}

// TERM comes from outside: the line never carries its escape sequences, nor all of a
// huge one.
TEST_F(CursesTerminalTest, UnknownTerminalTypeIsRefusedWithALine) {
  const struct {
    std::string Term, Shown;
  } cases[] = {
      {"no-such-terminal", "no-such-terminal"},
      {"x\x1b]0;owned\x07\x1b[2J", "x<U+001B>]0;owned<U+0007><U+001B>[2J"},
      {std::string(5000, 't'), std::string(200, 't') + "\xe2\x80\xa6"},
  };
  for (const auto& c : cases) {
    PtySession& pty = Run({}, {{"TERM", c.Term}});
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status, 2s));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(pty.Output().find("Unknown terminal type \"" + c.Shown + "\"."), std::string::npos)
        << pty.Output();
    EXPECT_EQ(pty.Output().find('\x1b'), std::string::npos) << c.Shown;
  }
}

TEST_F(CursesTerminalTest, RunErrorReportComesAfterTheTerminalIsBack) {
  PtySession& pty = Run({});
  ASSERT_TRUE(Ready());
  // Ctrl-R makes the probe fail with run error 5. The cleanup that Start registers calls End
  // first; a report written before that would vanish with the alternate screen.
  pty.Send("\x12");
  int status = 0;
  ASSERT_TRUE(pty.WaitExit(status, 2s));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << status;
  std::size_t back = pty.Output().find(kLeaveAltScreen);
  std::size_t report = pty.Output().find("Runtime error 5 at terminal_probe.");
  ASSERT_NE(report, std::string::npos);
  // A missing leave sequence fails here too, as npos is greater than any position.
  EXPECT_LT(back, report);
}

TEST_F(CursesTerminalTest, SignalsRestoreTheTerminalAndEnd) {
  NoCoreFiles();
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    PtySession& pty = Run({"--cursor", "1,1,hidden"});
    ASSERT_TRUE(Ready());
    std::size_t before = pty.Output().size();
    pty.Signal(signal);
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status, 1s)) << signal;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    std::string tail = pty.Output().substr(before);
    EXPECT_NE(tail.find(kLeaveAltScreen), std::string::npos) << signal;
    EXPECT_NE(tail.find(kCursorShown), std::string::npos) << signal;
    EXPECT_NE(tail.find("\x1b[?1000l"), std::string::npos) << signal;  // mouse off
    EXPECT_NE(tail.find("\x1b[?1036r"), std::string::npos) << signal;  // Alt keys as before
    EXPECT_NE(tail.find(kXtermOwnShape), std::string::npos) << signal;
  }
}

TEST_F(CursesTerminalTest, SignalsEndTheProgramOnATerminalNobodyReads) {
  NoCoreFiles();
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    PtySession& pty = Run({"--fill", "177,31"});
    ASSERT_TRUE(Ready());
    pty.Freeze();
    pty.Resize(81, 25);  // a full repaint, which the frozen terminal does not take
    // A frozen terminal gives no output to wait for, so a pause lets the program get stuck in its
    // write before the signal comes.
    std::this_thread::sleep_for(100ms);
    pty.Signal(signal);
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status, 10s)) << signal;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
  }
}

TEST_F(CursesTerminalTest, CtrlCAndCtrlBackslashAreKeysTypedOrPasted) {
  PtySession& pty = Run({});
  ASSERT_TRUE(Ready());
  pty.Send("\x03");
  EXPECT_TRUE(Shows(1, 3));
  pty.Send("\x1c");
  EXPECT_TRUE(Shows(2, 28));
  // The literal is split because b and c are hex digits and would be read as part of the escapes.
  // Five more keys after the first two make the last one number 7.
  pty.Send(
      "a\x03"
      "b\x1c"
      "c");
  EXPECT_TRUE(Shows(7, 'c'));
}

TEST_F(CursesTerminalTest, ClosingTheTerminalEndsTheProgram) {
  for (bool ignoreHangUp : {false, true}) {
    PtySession& pty =
        Run(ignoreHangUp ? std::vector<std::string>{"--ignore-hup"} : std::vector<std::string>{});
    ASSERT_TRUE(Ready());
    pty.CloseTerminal();
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status, 1s)) << ignoreHangUp;
    if (ignoreHangUp) {  // then the lost input ends it
      // 129 is 128 + 1, the shell's way of writing death by SIGHUP. With the signal ignored,
      // WaitForInput notices the lost terminal and ends the program.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 129) << status;
    }
  }
}

TEST_F(CursesTerminalTest, CtrlZGivesBackAndRepaintsOnResume) {
  // The probe's process group has no shell above it, so the stop itself is skipped by
  // the kernel; what is left to see is the hand-back and the full repaint.
  PtySession& pty = Run({"--fill", "177,31"});
  ASSERT_TRUE(Ready());
  ASSERT_TRUE(SuspendShows(kLeaveAltScreen, kEnterAltScreen));
  // F2 is key 1, so the Ctrl-Z before it was not counted as a key.
  pty.SendKey("F2");
  EXPECT_TRUE(Shows(1, key::kF2));
  EXPECT_EQ(pty.CellAt(40, 12).Codepoint, U'▒');
  EXPECT_EQ(pty.CellAt(40, 12).BgIndex, 4);
}

TEST_F(CursesTerminalTest, SmallTerminalShowsAMessageUntilItGrows) {
  PtySession& pty = Run({"--fill", "177,31"}, {}, 70, 20);
  ASSERT_TRUE(pty.WaitForText("at least 80 x 24"));
  EXPECT_TRUE(pty.WaitForText("70 x 20"));
  EXPECT_TRUE(pty.WaitForText("Press Q or Esc to leave, or make the window larger."));
  // No key is needed: the size change wakes ReadKey, and FollowSize places the screen anew and
  // forces a full repaint.
  pty.Resize(80, 25);
  ASSERT_TRUE(Ready());
  EXPECT_EQ(pty.CellAt(80, 24).Codepoint, U'▒');
  EXPECT_EQ(pty.CellAt(1, 1).Codepoint, U'▒');
}

// The cursor of a field is the PC's underline where the terminal can show one, and the
// terminal's own shape comes back when the program leaves.
TEST_F(CursesTerminalTest, NormalCursorIsAnUnderlineUntilTheProgramLeaves) {
  struct Case {
    const char* Term;
    std::string Underline;
    std::string Restore;
  };
  const Case kCases[] = {
      {"xterm-256color", kXtermUnderline, kXtermOwnShape},  // terminfo's Ss and Se
      {"screen", "\x1b[4 q", "\x1b[0 q"},
      {"linux", "\x1b[?2c", "\x1b[?0c"},
  };
  for (const Case& c : kCases) {
    PtySession& pty = Run({"--cursor", "7,3,normal"}, {{"TERM", c.Term}});
    ASSERT_TRUE(Ready()) << c.Term;
    ASSERT_TRUE(pty.WaitFor([&](const PtySession& s) {
      return s.Output().find(c.Underline) != std::string::npos;
    })) << c.Term;
    // The restoring sequence counts only behind the underline, so one sent earlier would not do.
    std::size_t underline = pty.Output().find(c.Underline);
    pty.Send("\x18");
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status, 2s)) << c.Term;
    EXPECT_NE(pty.Output().find(c.Restore, underline), std::string::npos) << c.Term;
  }
}

TEST_F(CursesTerminalTest, SuspendGivesTheCursorShapeBackAndResumeTakesItAgain) {
  Run({"--cursor", "7,3,normal"});
  ASSERT_TRUE(Ready());
  // A resume makes Present forget the cursor it has shown, so it sends the shape again although
  // the program's cursor is unchanged.
  EXPECT_TRUE(SuspendShows(kXtermOwnShape, kXtermUnderline));
}

TEST_F(CursesTerminalTest, HiddenCursorOrNoShapeSendsNoUnderline) {
  for (auto [cursor, term] : {std::pair{"7,3,hidden", "xterm-256color"}, {"7,3,normal", "vt100"}}) {
    PtySession& pty = Run({"--cursor", cursor}, {{"TERM", term}});
    ASSERT_TRUE(Ready()) << term;
    pty.Settle();
    // The xterm-style shape sequences end in " q" whatever the shape, so this one search covers
    // them.
    EXPECT_EQ(pty.Output().find(" q"), std::string::npos) << term;
    EXPECT_EQ(pty.Output().find("\x1b[?2c"), std::string::npos) << term;
  }
}

// An SSH client may report any size; each is survived, and the screen comes back
// whole once the size is 80 x 25 again.
TEST_F(CursesTerminalTest, AnyReportedSizeIsSurvived) {
  struct Case {
    int Columns, Rows;
    const char* TooSmall;  // the message's size line, or nullptr when the screen fits
  };
  // A zero keeps the known value for that direction. The size is 80 x 25 again before each case,
  // so {0, 23} is taken as 80 x 23 and {40000, 0} as 40000 x 25.
  const Case kCases[] = {
      {0, 0, nullptr},  // not known: the size it had
      {65535, 65535, nullptr},
      {32768, 25, nullptr},
      {80, 32768, nullptr},
      {40000, 0, nullptr},
      {0, 24, nullptr},
      {0, 23, "This one is 80 x 23"},
      {1001, 23, "This one is 1001 x 23"},
  };
  PtySession& pty = Run({"--fill", "177,31"});
  ASSERT_TRUE(Ready());
  int count = 0;
  for (const Case& c : kCases) {
    std::size_t before = pty.Output().size();
    pty.ReportSize(c.Columns, c.Rows);
    if (c.TooSmall != nullptr) {
      EXPECT_TRUE(pty.WaitForText(c.TooSmall)) << pty.ScreenText();
    } else {  // the full repaint at the new size
      EXPECT_TRUE(pty.WaitFor([&](const PtySession& s) {
        return s.Output().find("\x1b[2J", before) != std::string::npos;
      })) << c.Columns
          << " x " << c.Rows;
    }
    // The size goes back before the key is sent: while the screen does not fit, ReadKey drops keys
    // other than those that leave, and the count would fall behind.
    pty.Resize(80, 25);
    pty.Send("a");
    ASSERT_TRUE(Shows(++count, 'a')) << c.Columns << " x " << c.Rows << "\n" << pty.ScreenText();
    EXPECT_EQ(pty.CellAt(1, 1).Codepoint, U'▒');
    EXPECT_EQ(pty.CellAt(80, 24).Codepoint, U'▒');
  }
}

TEST_F(CursesTerminalTest, StartsAtAnAbsurdReportedSize) {
  std::string probe = TERMINAL_PROBE;
  // The shell sets the size before the probe starts, and exec puts the probe in the shell's own
  // process, so the session still deals with it directly.
  PtySession& pty =
      Launch({"/bin/sh", "-c", "stty cols 65535 rows 65535 && exec " + probe + " --fill 177,31"});
  // Centred on that size, the screen lies outside the emulated one.
  ASSERT_TRUE(pty.WaitFor(
      [](const PtySession& s) { return s.Output().find(kEnterAltScreen) != std::string::npos; }));
  pty.Resize(80, 25);
  pty.Send("a");
  ASSERT_TRUE(Shows(1, 'a'));
  EXPECT_EQ(pty.CellAt(80, 24).Codepoint, U'▒');
}

}  // namespace

}  // namespace screenkit::curses
