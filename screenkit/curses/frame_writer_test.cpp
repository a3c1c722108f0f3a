// The frame writer's bytes at its edges, fed to libvterm in-process: the margin, the
// repeat, the erase and the last cell. The fuzz target covers the rest.
#include "screenkit/curses/frame_writer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "testing/vterm_screen.h"

using terminal::ColourDepth;
using terminal::TerminalCaps;
using terminal::TerminalCapsOf;

namespace screenkit::curses {

namespace {

TerminalCaps Caps(const char* term) {
  auto caps = TerminalCapsOf(term);
  EXPECT_TRUE(caps.has_value()) << term;
  return caps.value_or(TerminalCaps{});
}

GlyphTable Utf8Glyphs(const TerminalCaps& caps) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  GlyphTable glyphs = MakeGlyphTable(caps.Acsc);
  std::setlocale(LC_CTYPE, "C");
  return glyphs;
}

bool HasSequence(const std::string& bytes, char final) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 2)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == final) return true;
  }
  return false;
}

void Fill(CellScreen& screen, int x1, int y1, int x2, int y2, Cell cell) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) screen.At(x, y) = cell;
}

// Two screens through a writer into a terminal of 80 x 25; the bytes of the change.
struct Drawn {
  std::string Change;
  std::unique_ptr<VtermScreen> Terminal;
};

Drawn Draw(const FrameWriter& prototype, const CellScreen& first, const CellScreen& second,
           bool utf8 = true) {
  FrameWriter writer = prototype;
  writer.Place({80, 25}, PlaceFor({80, 25}));
  Drawn drawn{"", std::make_unique<VtermScreen>(80, 25, utf8)};
  drawn.Terminal->Feed(writer.Frame(nullptr, first));
  drawn.Change = writer.Frame(&first, second);
  drawn.Terminal->Feed(drawn.Change);
  return drawn;
}

}  // namespace

// The list of a record whose texts reach column 80: one changed cell there, after a
// run that a repeat could draw, leaves the next row alone.
TEST(FrameWriter, ACellInColumn80StaysOnItsRow) {
  TerminalCaps caps = Caps("xterm-256color");
  std::setlocale(LC_CTYPE, "C");
  FrameWriter writer(ColourDepth::Palette256, caps, MakeGlyphTable(caps.Acsc), true);
  CellScreen first;
  Fill(first, 1, 1, 80, 25, {177, 0x1f});
  Fill(first, 1, 7, 79, 7, {'A', 0x1f});
  first.At(80, 7) = {' ', 0x1f};
  CellScreen second = first;
  second.At(80, 7) = {'A', 0x1f};
  Drawn drawn = Draw(writer, first, second, false);
  EXPECT_EQ(drawn.Change.find("\x1b[-"), std::string::npos);
  for (int x : {1, 78, 79, 80}) EXPECT_EQ(drawn.Terminal->CellAt(x, 7).Codepoint, U'A') << x;
  EXPECT_EQ(drawn.Terminal->CellAt(1, 8).Codepoint, U'▒');  // the shade, as line drawing
}

TEST(FrameWriter, RepeatsOnlyWhereAllowedAndNeverIntoTheLastColumns) {
  TerminalCaps caps = Caps("xterm-256color");
  CellScreen first, second;
  Fill(second, 1, 3, 80, 3, {'-', 0x1f});
  for (bool allowed : {false, true}) {
    FrameWriter writer(ColourDepth::Palette256, caps, Utf8Glyphs(caps), allowed);
    Drawn drawn = Draw(writer, first, second);
    EXPECT_EQ(HasSequence(drawn.Change, 'b'), allowed);
    // 79 and 80 written out after the repeat
    if (allowed) {
      EXPECT_EQ(drawn.Change.substr(drawn.Change.find('b') + 1, 3), "--\r") << drawn.Change;
    }
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(drawn.Terminal->CellAt(x, 3).Codepoint, '-') << x;
    EXPECT_EQ(drawn.Terminal->CellAt(1, 4).Codepoint, 0u);
  }
}

// A blank run is erased only where erasing fills with the colours set, or the colours
// are the terminal's own; reverse video is never erased.
TEST(FrameWriter, ErasesOnlyWithBceOrTheDefaultBackground) {
  struct Case {
    const char* Name;
    ColourDepth Depth;
    bool Bce;
    uint8_t Attr;
    bool Erases;
  };
  const Case kCases[] = {
      {"256 colours with bce", ColourDepth::Palette256, true, 0x1f, true},
      {"256 colours without bce", ColourDepth::Palette256, false, 0x1f, false},
      {"8 colours without bce", ColourDepth::Eight, false, 0x1f, false},
      {"mono without bce", ColourDepth::Mono, false, 0x07, true},
      {"mono reverse", ColourDepth::Mono, true, 0x70, false},
  };
  CellScreen first;
  Fill(first, 1, 1, 80, 25, {'#', 0x07});
  for (const Case& c : kCases) {
    TerminalCaps caps = Caps("xterm-256color");
    caps.Bce = c.Bce;
    CellScreen second = first;
    Fill(second, 5, 5, 60, 5, {' ', c.Attr});
    Drawn drawn = Draw(FrameWriter(c.Depth, caps, Utf8Glyphs(caps), false), first, second);
    EXPECT_EQ(HasSequence(drawn.Change, 'X'), c.Erases) << c.Name;
    PtyCell blank = drawn.Terminal->CellAt(30, 5);
    EXPECT_TRUE(blank.Codepoint == 0 || blank.Codepoint == ' ') << c.Name;
    EXPECT_EQ(blank.Reverse, c.Attr == 0x70) << c.Name;
    EXPECT_EQ(drawn.Terminal->CellAt(61, 5).Codepoint, '#') << c.Name;
  }
}

// An erase leaves the cursor where it starts: where more changes follow on the row, a
// repeat of the blank, which moves past it, is the shorter; where none follow, the erase.
TEST(FrameWriter, ErasesARunOfBlanksOnlyWhereNoMoveMustFollowIt) {
  struct Case {
    const char* Name;
    bool MoreOnRow;
    char Final;
  };
  const Case kCases[] = {{"a change after the blanks", true, 'b'},
                         {"the blanks end the row's changes", false, 'X'}};
  const TerminalCaps caps = Caps("xterm-256color");
  CellScreen first;
  Fill(first, 1, 1, 80, 25, {'#', 0x1f});
  for (const Case& c : kCases) {
    CellScreen second = first;
    Fill(second, 5, 5, 40, 5, {' ', 0x1f});
    if (c.MoreOnRow) second.At(50, 5) = {'!', 0x1f};
    Drawn drawn = Draw(FrameWriter(ColourDepth::Palette256, caps, MakeGlyphTable(caps.Acsc), true),
                       first, second, false);
    EXPECT_TRUE(HasSequence(drawn.Change, c.Final)) << c.Name << ": " << drawn.Change;
    EXPECT_NE(drawn.Terminal->CellAt(20, 5).Codepoint, uint32_t{'#'}) << c.Name;
    EXPECT_EQ(drawn.Terminal->CellAt(50, 5).Codepoint, c.MoreOnRow ? '!' : '#') << c.Name;
  }
}

// Without xenl, writing the last cell scrolls the screen: it is written with the
// margins off, or, where the terminal cannot turn them off, not at all.
TEST(FrameWriter, KeepsOutOfALastCellThatWouldScroll) {
  CellScreen first;
  Fill(first, 1, 1, 80, 25, {'.', 0x07});
  first.At(1, 1) = {'T', 0x07};
  CellScreen second = first;
  second.At(80, 25) = {'Z', 0x07};
  for (bool marginsOff : {true, false}) {
    TerminalCaps caps = Caps("xterm-256color");
    caps.Xenl = false;
    if (!marginsOff) caps.Rmam.clear();
    Drawn drawn =
        Draw(FrameWriter(ColourDepth::Mono, caps, Utf8Glyphs(caps), false), first, second);
    std::size_t off = drawn.Change.find(Caps("xterm-256color").Rmam);
    EXPECT_EQ(off != std::string::npos, marginsOff);
    EXPECT_EQ(drawn.Change.find('Z') != std::string::npos, marginsOff);
    if (marginsOff) {
      EXPECT_LT(off, drawn.Change.find('Z'));
    }
    EXPECT_EQ(drawn.Terminal->CellAt(1, 1).Codepoint, 'T');
  }
}

// From the cursor at column 10 of row 5, one changed cell is reached the cheapest way
// there is: a carriage return, backspaces, a relative move up or down, a move right,
// line feeds.
TEST(FrameWriter, ReachesAChangeByTheCheapestMove) {
  const TerminalCaps caps = Caps("xterm-256color");
  const FrameWriter writer(ColourDepth::Palette256, caps, Utf8Glyphs(caps), false);
  struct Case {
    int X, Y;
    const char* Move;
  } cases[] = {
      {1, 5, "\r"},       {8, 5, "\b\b"},      {10, 4, "\x1b[A"}, {10, 2, "\x1b[3A"},
      {10, 9, "\x1b[4B"}, {30, 5, "\x1b[20C"}, {12, 5, ".."},  // two cells written again
      {10, 6, "\n"},      {1, 8, "\r\n\n\n"},                  // line feeds, which keep the column
  };
  CellScreen first;
  Fill(first, 1, 1, 80, 25, {'.', 0x1f});
  first.Cursor = {10, 5, CursorShape::Hidden};
  // The cursor stands at column 10 of row 5 after a first change there.
  CellScreen start = first;
  start.At(9, 5) = {'S', 0x1f};
  for (const Case& c : cases) {
    CellScreen second = start;
    second.At(c.X, c.Y) = {'Z', 0x1f};
    const Drawn drawn = Draw(writer, first, start);
    FrameWriter moved = writer;  // the same writer's state after the same two frames
    moved.Place({80, 25}, PlaceFor({80, 25}));
    moved.Frame(nullptr, first);
    moved.Frame(&first, start);
    const std::string change = moved.Frame(&start, second);
    EXPECT_EQ(change.substr(0, std::string(c.Move).size()), c.Move) << c.X << "," << c.Y;
    drawn.Terminal->Feed(change);
    EXPECT_EQ(drawn.Terminal->CellAt(c.X, c.Y).Codepoint, U'Z') << c.X << "," << c.Y;
  }
}

// A blank shows its background, not its foreground: a change of the foreground alone
// sends nothing, one of the background sends the cell.
TEST(FrameWriter, ABlankWhoseForegroundAloneChangesIsLeft) {
  const TerminalCaps caps = Caps("xterm-256color");
  const FrameWriter writer(ColourDepth::Palette256, caps, Utf8Glyphs(caps), false);
  CellScreen first;
  Fill(first, 1, 1, 80, 25, {' ', 0x1f});
  first.Cursor = {1, 1, CursorShape::Hidden};
  CellScreen foreground = first, background = first;
  Fill(foreground, 5, 5, 40, 5, {' ', 0x1e});
  Fill(background, 5, 5, 40, 5, {' ', 0x2f});
  EXPECT_EQ(Draw(writer, first, foreground).Change, "");
  const Drawn drawn = Draw(writer, first, background);
  EXPECT_NE(drawn.Change, "");
  EXPECT_NE(drawn.Terminal->CellAt(40, 5).Bg.Entry, drawn.Terminal->CellAt(4, 5).Bg.Entry);
  EXPECT_EQ(drawn.Terminal->CellAt(5, 5).Bg.Entry, drawn.Terminal->CellAt(40, 5).Bg.Entry);
}

// The frame ends with the cursor where the screen has it, by the cheapest move too.
TEST(FrameWriter, EndsAtTheCursorByTheCheapestMove) {
  const TerminalCaps caps = Caps("xterm-256color");
  const FrameWriter writer(ColourDepth::Palette256, caps, Utf8Glyphs(caps), false);
  CellScreen first;
  Fill(first, 1, 1, 80, 25, {'.', 0x1f});
  first.Cursor = {10, 5, CursorShape::Hidden};
  CellScreen second = first;
  second.At(20, 5) = {'Z', 0x1f};
  FrameWriter moved = writer;
  moved.Place({80, 25}, PlaceFor({80, 25}));
  moved.Frame(nullptr, first);
  EXPECT_EQ(moved.Frame(&first, second), "\x1b[10CZ\x1b[11D");
}

// Past column 80 the column is not known, but a carriage return and a line feed reach
// the next row, on a terminal that keeps the wrap pending.
TEST(FrameWriter, LeavesColumn80ByCarriageReturn) {
  const TerminalCaps caps = Caps("xterm-256color");
  CellScreen first;
  Fill(first, 1, 1, 80, 25, {'.', 0x1f});
  CellScreen second = first;
  Fill(second, 70, 5, 80, 5, {'Z', 0x1f});
  second.At(1, 6) = {'Y', 0x1f};
  Drawn drawn =
      Draw(FrameWriter(ColourDepth::Palette256, caps, Utf8Glyphs(caps), false), first, second);
  EXPECT_NE(drawn.Change.find("Z\r\nY"), std::string::npos) << drawn.Change;
  EXPECT_EQ(drawn.Terminal->CellAt(80, 5).Codepoint, U'Z');
  EXPECT_EQ(drawn.Terminal->CellAt(1, 6).Codepoint, U'Y');
  EXPECT_EQ(drawn.Terminal->CellAt(1, 7).Codepoint, U'.');
}

// Outside UTF-8 a repeat of the background's shade runs on under a window drawn after
// it: one repeat a row, and every cell as the screen has it.
TEST(FrameWriter, RepeatsTheBackgroundUnderAWindow) {
  const TerminalCaps caps = Caps("xterm-256color");
  std::setlocale(LC_CTYPE, "C");
  FrameWriter writer(ColourDepth::Palette256, caps, MakeGlyphTable(caps.Acsc), true);
  CellScreen first, second;
  Fill(second, 1, 1, 80, 25, {177, 0x1f});
  Fill(second, 20, 8, 59, 16, {' ', 0x70});
  for (int x = 0; x < 5; ++x) second.At(25 + x, 10) = {uint8_t("Hello"[x]), 0x70};
  Fill(second, 21, 17, 60, 17, {219, 0x08});  // the shadow
  Drawn drawn = Draw(writer, first, second, false);
  const std::string frame = FrameWriter(writer).Frame(nullptr, second);
  std::size_t repeats = 0;
  for (std::size_t at = frame.find("\x1b[77b"); at != std::string::npos;
       at = frame.find("\x1b[77b", at + 1))
    ++repeats;
  EXPECT_EQ(repeats, 25u) << frame;
  drawn.Terminal->Feed("\x1b[H\x1b[2J" + frame);
  EXPECT_EQ(drawn.Terminal->CellAt(19, 10).Codepoint, U'▒');
  EXPECT_EQ(drawn.Terminal->CellAt(25, 10).Codepoint, U'H');
  EXPECT_EQ(drawn.Terminal->CellAt(40, 12).Bg.Entry, drawn.Terminal->CellAt(25, 10).Bg.Entry);
  EXPECT_NE(drawn.Terminal->CellAt(40, 12).Codepoint, U'▒');
  EXPECT_EQ(drawn.Terminal->CellAt(60, 10).Codepoint, U'▒');
  EXPECT_EQ(drawn.Terminal->CellAt(80, 25).Codepoint, U'▒');
}

}  // namespace screenkit::curses
