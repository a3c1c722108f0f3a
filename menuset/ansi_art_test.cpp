// A piece of ANSI art as real art is drawn, previewed by the real tamzorin in a
// terminal: every cell's character and PC colours as the terminal shows them, on each
// kind of terminal. The art uses cursor-forward runs, a saved and restored place, bold
// and background changes mid-line, the pictures of codes 1-31, lines that fill column
// 80 exactly (no line end after them: the PC's cursor is on the next row already) and
// one that wraps, text hidden black on black, and a SAUCE record behind Ctrl-Z, whose
// title and author are shown below the art.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "menuset/ansi_preview.h"
#include "platform/utf8.h"
#include "terminal/colour_map.h"
#include "testing/menu_sets.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using terminal::CellLook;
using terminal::ColourDepth;
using terminal::CursesColour;
using terminal::LookOf;

namespace menuset {
namespace {

// Characters from a column on, in one attribute (background * 16 + foreground).
struct Run {
  int Column;
  std::u32string Text;
  uint8_t Attr;
  bool Blink = false;
};
using ArtRows = std::vector<std::vector<Run>>;

std::u32string Repeated(char32_t ch, int count) {
  return std::u32string(static_cast<std::size_t>(count), ch);
}

// What the art draws, worked out from its bytes by hand: later runs of a row cover
// earlier ones, and every other cell is a blank in light grey on black.
const std::vector<std::vector<Run>> kWelcome = {
    {{1, U"╔" + Repeated(U'═', 78) + U"╗", 0x0B}},
    {{1, U"║", 0x0B}, {29, U"Welcome to ", 0x0E}, {40, U"Brivanta", 0x0F}, {80, U"║", 0x0B}},
    {{1, U"║", 0x0B},
     {2, Repeated(U' ', 79), 0x17},  // an erase to the line's end in blue
     {4, U"Sysop:", 0x1F},
     {10, U" Mira", 0x17},
     {18, U" node 1 ", 0x30},
     {26, U" 2 callers today", 0x16},
     {80, U"║", 0x0B}},
    {{1, U"║", 0x0B},
     {5, U"♥♥", 0x04},
     {7, U"♥ ", 0x0C},
     {9, U"♣♠", 0x02},
     {11, U"☼", 0x0E},
     {12, U"♫♂♀", 0x05},
     {15, U"☺☻♦", 0x09},
     {18, U"►◄↕‼¶§▬↨↑↓", 0x03},
     {28, U"∟↔▲▼", 0x0A},
     {80, U"║", 0x0B}},
    {{1, U"║", 0x0B},
     {5, U"Menu", 0x02},
     {9, U" files, [M]essages", 0x0D},  // back at the saved place, in the colours in force
     {49, U"[Q]uit", 0x0D},
     {80, U"║", 0x0B}},
    {{1, U"║", 0x0B},
     {4, U"the sysop was here", 0x00},
     {22, U"░▒▓", 0x08},
     {25, U"▓▒░", 0x07},
     {28, U"█", 0x0F},
     {80, U"║", 0x0B}},
    {{1, U"║", 0x0B}, {2, U" press a key ", 0x70}, {80, U"║", 0x0B}},
    {{1, U"╚" + Repeated(U'═', 78) + U"╝", 0x0B}},
    {{1, Repeated(U'▄', 40), 0x09}, {41, Repeated(U'▀', 40), 0x1B}},
    {{1, Repeated(U'▀', 5), 0x1B}},
    {{1, U"X", 0x2C}, {2, U"back to grey", 0x07}},
};

// The record's title and author as the line below the art gives them.
constexpr const char* kWelcomeSauce = "Welcome by Brivanta";

struct ExpectedCell {
  char32_t Ch = U' ';
  uint8_t Attr = 0x07;
  bool Blink = false;
};

// Rows of columns cells; a run past them is cut.
std::vector<std::vector<ExpectedCell>> Cells(const std::vector<std::vector<Run>>& rows,
                                             std::size_t columns = 80) {
  std::vector<std::vector<ExpectedCell>> cells;
  for (const std::vector<Run>& runs : rows) {
    std::vector<ExpectedCell>& row = cells.emplace_back(columns);
    for (const Run& run : runs)
      for (std::size_t i = 0; i < run.Text.size() && run.Column - 1 + i < columns; ++i)
        row[run.Column - 1 + i] = {run.Text[i], run.Attr, run.Blink};
  }
  return cells;
}

// How a terminal kind shows the PC colours: whether the form a colour came in is that
// kind's. With 8 colours the bright foregrounds come as bold, the backgrounds dark.
struct TerminalKind {
  const char* Name;
  std::map<std::string, std::string> Env;
  std::vector<std::string> Args;
  std::function<bool(const PtyColour&)> FormOk;
  bool EightColours = false;
};

bool Eight(const PtyColour& c) {
  return c.Entry >= 0 && c.Entry < 8;
}

// The nearest an 8-colour terminal has to each PC colour: its colour number, and bold
// for the bright foregrounds. It has no brown: red is nearer than its light yellow.
struct EightLook {
  int Colour;
  bool Bold;
};
constexpr EightLook kOnEight[16] = {
    {0, false}, {4, false}, {2, false}, {6, false}, {1, false}, {5, false}, {1, false}, {7, false},
    {0, true},  {4, true},  {2, true},  {6, true},  {1, true},  {5, true},  {3, true},  {7, true}};

// Every cell of the art's rows as the terminal shows it, then the lines below them.
void ExpectCells(const PtySession& pty, const std::string& name,
                 const std::vector<std::vector<ExpectedCell>>& expected,
                 const std::vector<std::string>& below,
                 const std::function<bool(const PtyColour&)>& formOk, bool eightColours) {
  EXPECT_EQ(pty.Output().find("SAUCE"), std::string::npos) << name;
  for (std::size_t line = 0; line < below.size(); ++line)
    EXPECT_EQ(pty.RowText(int(expected.size() + line) + 1), below[line]) << name;
  for (std::size_t y = 0; y < expected.size(); ++y) {
    for (std::size_t x = 0; x < expected[y].size(); ++x) {
      const PtyCell cell = pty.CellAt(int(x) + 1, int(y) + 1);
      const ExpectedCell& want = expected[y][x];
      const std::string where =
          name + " at column " + std::to_string(x + 1) + ", row " + std::to_string(y + 1);
      ASSERT_FALSE(cell.Fg.Default || cell.Bg.Default) << where;
      ASSERT_TRUE(formOk(cell.Fg) && formOk(cell.Bg)) << where;
      EXPECT_EQ(cell.Codepoint == 0 ? U' ' : cell.Codepoint, want.Ch) << where;
      EXPECT_EQ(cell.Blink, want.Blink) << where;
      if (eightColours) {
        EXPECT_EQ(cell.FgIndex, kOnEight[want.Attr & 15].Colour) << where;
        EXPECT_EQ(cell.Bold, kOnEight[want.Attr & 15].Bold) << where;
        EXPECT_EQ(cell.BgIndex, kOnEight[want.Attr >> 4].Colour) << where;
        continue;
      }
      EXPECT_EQ(CursesColour(cell.FgIndex), want.Attr & 15) << where;
      EXPECT_EQ(CursesColour(cell.BgIndex), want.Attr >> 4) << where;
    }
  }
}

void ExpectArt(const PtySession& pty, const std::string& name,
               const std::function<bool(const PtyColour&)>& formOk, bool eightColours = false) {
  ExpectCells(pty, name, Cells(kWelcome), {kWelcomeSauce, ""}, formOk, eightColours);
}

std::string ArtBytes(const std::string& path = ANSI_ART) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The kinds of terminal every piece is checked on.
std::vector<TerminalKind> TerminalKinds() {
  return {
      {"xterm-256color",
       {},
       {},
       [](const PtyColour& c) { return c.Entry >= 16 && c.Entry <= 255; }},
      {"COLORTERM=truecolor",
       {{"COLORTERM", "truecolor"}},
       {},
       [](const PtyColour& c) { return c.Entry == -1; }},
      {"--terminal-palette",
       {{"COLORTERM", "truecolor"}},
       {"--terminal-palette"},
       [](const PtyColour& c) { return c.Entry >= 0 && c.Entry < 16; }},
      {"TERM=xterm", {{"TERM", "xterm"}}, {}, Eight, true},
  };
}

TEST(AnsiArt, EveryCellInItsCharacterAndPcColoursOnEachTerminal) {
  TempFolder folder;
  const std::string art = ArtBytes();
  ASSERT_NE(art.find("\x1aSAUCE00"), std::string::npos);
  BuildMenuSet("ART", {{3, art}});
  for (const TerminalKind& kind : TerminalKinds()) {
    std::vector<std::string> argv = {TAMZORIN_BINARY, "--show", "ART", "3"};
    argv.insert(argv.end(), kind.Args.begin(), kind.Args.end());
    PtySession pty(argv, folder.Path().string(), kind.Env);
    ASSERT_TRUE(pty.Start());
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status)) << kind.Name;
    pty.Settle();
    EXPECT_EQ(WEXITSTATUS(status), 0) << kind.Name;
    ExpectArt(pty, kind.Name, kind.FormOk, kind.EightColours);
  }
}

// Blink on each of the eight backgrounds, white or black text, then steady text: in iCE
// colours the bright backgrounds, else blinking where the terminal shows it.
ArtRows BlinkRows(bool ice, bool blinking) {
  std::vector<Run> row;
  for (int pc = 0; pc < 8; ++pc) {
    const int background = pc | (ice ? 8 : 0);
    const int text = pc == 2 || pc == 3 || pc == 7 ? 0 : 7;
    row.push_back({1 + 10 * pc, U" blink " + std::u32string(1, U'0' + pc) + U"  ",
                   uint8_t(background << 4 | text), !ice && blinking});
  }
  return {row, {{1, U"steady", 0x07}}};
}

// Each PC colour as text on light grey, each dark one as a background.
ArtRows ColourRows() {
  std::vector<Run> texts, backgrounds;
  for (int pc = 0; pc < 16; ++pc) {
    const std::u32string number = {U'0' + pc / 10, U'0' + pc % 10};
    texts.push_back({1 + 5 * pc, U"fg" + number + U" ", uint8_t(0x70 | pc)});
  }
  for (int pc = 0; pc < 8; ++pc)
    backgrounds.push_back(
        {1 + 6 * pc, U" bg" + std::u32string(1, U'0' + pc) + U"  ", uint8_t(pc << 4 | 7)});
  return {texts, backgrounds};
}

// Pieces of our own making, one for each thing the PC draws in its own way, through
// the real tamzorin on each kind of terminal.
TEST(AnsiArt, EachPieceAsThePcDrewIt) {
  const ArtRows kWide = {
      {{1, Repeated(U'▒', 132), 0x9E}}, {{122, U"0123456789X", 0x03}}, {{1, U"end", 0x07}}};
  const std::string kWideSauce = "Harbour at Dusk by Mira (Brivanta Art)";
  struct Piece {
    const char* What;
    int Entry;
    std::vector<std::string> Args;  // after --show ART ENTRY
    int Columns;                    // the window's
    ArtRows Rows;
    std::vector<std::string> Below;
  };
  const Piece kPieces[] = {
      {"a full row, then CR LF: a blank row",
       10,
       {},
       80,
       {{{1, Repeated(U'▀', 80), 0x1E}}, {}, {{1, U"after the blank row", 0x07}}},
       {""}},
      {"blink", 11, {}, 80, BlinkRows(false, true), {""}},
      {"blink shown steady", 11, {"--no-blink"}, 80, BlinkRows(false, false), {""}},
      {"--ice", 11, {"--ice"}, 80, BlinkRows(true, false), {""}},
      {"132 columns in iCE colours by the record", 12, {}, 132, kWide, {kWideSauce, ""}},
      {"132 columns in a window of 80",
       12,
       {},
       80,
       kWide,
       {kWideSauce, "[the art is 132 columns wide: the first 80 are shown]", ""}},
      {"the record's line hidden", 12, {"--no-sauce"}, 132, kWide, {""}},
      {"all 16 colours", 13, {}, 80, ColourRows(), {""}},
  };
  TempFolder folder;
  BuildMenuSet("ART", {{10, ArtBytes(ART_FOLDER "/full_row.ans")},
                       {11, ArtBytes(ART_FOLDER "/blink.ans")},
                       {12, ArtBytes(ART_FOLDER "/wide_ice.ans")},
                       {13, ArtBytes(ART_FOLDER "/colours.ans")}});
  for (const Piece& piece : kPieces) {
    for (const TerminalKind& kind : TerminalKinds()) {
      const std::string what = std::string(piece.What) + " on " + kind.Name;
      std::vector<std::string> argv = {TAMZORIN_BINARY, "--show", "ART",
                                       std::to_string(piece.Entry)};
      argv.insert(argv.end(), piece.Args.begin(), piece.Args.end());
      argv.insert(argv.end(), kind.Args.begin(), kind.Args.end());
      PtySession pty(argv, folder.Path().string(), kind.Env, piece.Columns);
      ASSERT_TRUE(pty.Start());
      int status = 0;
      ASSERT_TRUE(pty.WaitExit(status)) << what;
      pty.Settle();
      EXPECT_EQ(WEXITSTATUS(status), 0) << what;
      ExpectCells(pty, what, Cells(piece.Rows, std::size_t(piece.Columns)), piece.Below,
                  kind.FormOk, kind.EightColours);
    }
  }
}

// Inside tmux and GNU screen as they start by default, in an xterm-256color that says
// it takes 24-bit colour: tmux hands the colours on in its own form, screen (its TERM
// screen.xterm-256color) in 256-colour entries, as it passes no 24-bit colour on.
TEST(AnsiArt, ThroughTmuxAndGnuScreen) {
  TempFolder folder;
  BuildMenuSet("ART", {{3, ArtBytes()}});
  const std::string show = std::string("'") + TAMZORIN_BINARY + "' --show ART 3; exec sleep 30";
  const std::string tmuxSocket = (folder.Path() / "tmux.sock").string();
  const std::filesystem::path screenDir = folder.Path() / "screens";
  std::filesystem::create_directory(screenDir);
  std::filesystem::permissions(screenDir, std::filesystem::perms::owner_all);
  WriteFileBytes(folder.Path() / "screenrc", "startup_message off\n");
  struct Multiplexer {
    const char* Name;
    std::vector<std::string> Argv;
    std::map<std::string, std::string> Env;
    std::function<bool(const PtyColour&)> FormOk;
    std::string Stop;  // ends the multiplexer's server, which outlives its client
  };
  const Multiplexer kMultiplexers[] = {
      {"tmux",
       {"/usr/bin/tmux", "-S", tmuxSocket, "-f", "/dev/null", "new-session", show},
       {{"COLORTERM", "truecolor"}},
       [](const PtyColour& c) { return !c.Default; },
       "tmux -S '" + tmuxSocket + "' kill-server"},
      {"screen",
       {"/usr/bin/screen", "-S", "preview", "-c", (folder.Path() / "screenrc").string(), "sh", "-c",
        show},
       {{"SCREENDIR", screenDir.string()}, {"COLORTERM", "truecolor"}},
       [](const PtyColour& c) { return c.Entry >= 16 && c.Entry <= 255; },
       "SCREENDIR='" + screenDir.string() + "' screen -S preview -X quit"},
  };
  for (const Multiplexer& multiplexer : kMultiplexers) {
    if (!std::filesystem::exists(multiplexer.Argv[0])) {
      std::printf("%s is not installed: not tried\n", multiplexer.Name);
      continue;
    }
    PtySession pty(multiplexer.Argv, folder.Path().string(), multiplexer.Env);
    ASSERT_TRUE(pty.Start());
    EXPECT_TRUE(pty.WaitForText("back to grey")) << multiplexer.Name << "\n" << pty.ScreenText();
    pty.Settle(std::chrono::milliseconds(500));
    ExpectArt(pty, multiplexer.Name, multiplexer.FormOk);
    EXPECT_EQ(std::system((multiplexer.Stop + " >/dev/null 2>&1").c_str()), 0) << multiplexer.Name;
  }
}

// Without colours LangFiler's monochrome look: bright text bold, light backgrounds in
// reverse; a terminal that cannot even reset its attributes gets the characters alone.
// Hidden text stays hidden either way.
TEST(AnsiArt, TerminalsWithoutColourGetTheMonochromeLookOrPlainCharacters) {
  TempFolder folder;
  BuildMenuSet("ART", {{3, ArtBytes()}});
  const auto expected = Cells(kWelcome);
  for (const char* term : {"vt100", "dumb"}) {
    PtySession pty({TAMZORIN_BINARY, "--show", "ART", "3"}, folder.Path().string(),
                   {{"TERM", term}});
    ASSERT_TRUE(pty.Start());
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status)) << term;
    pty.Settle();
    EXPECT_EQ(WEXITSTATUS(status), 0) << term;
    const bool plain = std::string(term) == "dumb";
    if (plain) {
      EXPECT_EQ(pty.Output().find('\x1b'), std::string::npos);
    }
    for (std::size_t y = 0; y < expected.size(); ++y) {
      for (std::size_t x = 0; x < expected[y].size(); ++x) {
        const PtyCell cell = pty.CellAt(int(x) + 1, int(y) + 1);
        const ExpectedCell& want = expected[y][x];
        const std::string where = std::string(term) + " at column " + std::to_string(x + 1) +
                                  ", row " + std::to_string(y + 1);
        const bool hidden = (want.Attr >> 4) == (want.Attr & 15);
        EXPECT_EQ(cell.Codepoint == 0 ? U' ' : cell.Codepoint, hidden ? U' ' : want.Ch) << where;
        const CellLook look = LookOf(want.Attr, ColourDepth::Mono);
        EXPECT_EQ(cell.Bold, look.Bold && !plain) << where;
        EXPECT_EQ(cell.Reverse, look.Reverse && !plain) << where;
        EXPECT_TRUE(cell.Fg.Default && cell.Bg.Default) << where;
      }
    }
  }
}

// How a terminal's cursor goes on from a row's last column: to the next line at once
// (automatic margins alone), only at the next character (with xenl), or never (a text
// buffer such as Emacs' shell, where TERM=dumb).
enum class Margin { WrapsAtOnce, WrapsDeferred, NoWrap };

// The lines a terminal shows for output. Colour changes take no place.
std::vector<std::string> LinesShown(const std::string& output, int columns, Margin margin) {
  std::vector<std::string> lines(1);
  int column = 0;
  bool pastLastColumn = false;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char byte = output[i];
    if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80) {
      lines.back().push_back(byte);  // the rest of the character just placed
      continue;
    }
    const bool printable = byte != '\x1b' && byte != '\r' && byte != '\n';
    if (pastLastColumn && (margin == Margin::WrapsAtOnce || printable)) {
      lines.emplace_back();
      pastLastColumn = false;
    }
    if (byte == '\x1b') {
      i = output.find('m', i);
    } else if (!printable) {
      column = 0;
      pastLastColumn = false;
      if (byte == '\n') lines.emplace_back();
    } else {
      lines.back().push_back(byte);
      pastLastColumn = ++column == columns && margin != Margin::NoWrap;
      if (pastLastColumn) column = 0;
    }
  }
  return lines;
}

// On terminals with automatic margins but no deferred wrap ("ansi", the BSD console)
// a row that fills the window's width needs no line end, which would add a blank line.
TEST(AnsiArt, EachRowTakesItsOwnLinesWhateverTheTerminalsMargins) {
  TempFolder folder;
  BuildMenuSet("ART", {{3, ArtBytes()}});
  const auto expected = Cells(kWelcome);
  struct Case {
    const char* Term;
    int Columns;
    Margin Shown;
  };
  const Case kCases[] = {
      {"ansi", 80, Margin::WrapsAtOnce},    {"cons25", 80, Margin::WrapsAtOnce},
      {"ansi", 40, Margin::WrapsAtOnce},    {"ansi", 100, Margin::WrapsAtOnce},
      {"xterm", 80, Margin::WrapsDeferred}, {"dumb", 80, Margin::NoWrap},
  };
  for (const Case& c : kCases) {
    const std::string what = std::string(c.Term) + " at " + std::to_string(c.Columns);
    PtySession pty({TAMZORIN_BINARY, "--show", "ART", "3"}, folder.Path().string(),
                   {{"TERM", c.Term}}, c.Columns);
    ASSERT_TRUE(pty.Start());
    int status = 0;
    ASSERT_TRUE(pty.WaitExit(status)) << what;
    EXPECT_EQ(WEXITSTATUS(status), 0) << what;
    const std::vector<std::string> lines = LinesShown(pty.Output(), c.Columns, c.Shown);
    const std::size_t perRow =
        c.Shown == Margin::NoWrap ? 1 : (kPreviewColumns + c.Columns - 1) / c.Columns;
    ASSERT_GT(lines.size(), expected.size() * perRow) << what;
    EXPECT_EQ(lines[expected.size() * perRow], kWelcomeSauce) << what;
    for (std::size_t line = expected.size() * perRow + 1; line < lines.size(); ++line)
      EXPECT_EQ(lines[line], "") << what << ": line " << line + 1;
    const bool colours = c.Shown != Margin::NoWrap;  // dumb has none: hidden text stays so
    for (std::size_t y = 0; y < expected.size(); ++y) {
      std::string row;
      for (const ExpectedCell& cell : expected[y])
        utf8::Append(row, colours || (cell.Attr >> 4) != (cell.Attr & 15) ? cell.Ch : U' ');
      std::string shown;
      for (std::size_t part = 0; part < perRow; ++part) shown += lines[y * perRow + part];
      EXPECT_EQ(shown, row) << what << ": row " << y + 1;
    }
  }
}

}  // namespace
}  // namespace menuset
