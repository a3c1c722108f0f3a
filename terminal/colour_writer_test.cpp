/*
 * Compares the exact bytes sent for a change of look with literal strings, using capability sets
 * built here so that the results don't depend on the terminal running the tests. The first test
 * drives ColourWriter::Change from different held states; the second drives SgrOf, which needs no
 * capabilities because it writes the whole look from all off.
 */
#include "terminal/colour_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace terminal {

namespace {

// As xterm's entry has them, and a terminal that counts its colours in the PC's order.
TerminalCaps AnsiCaps() {
  TerminalCaps caps;
  caps.Sgr0 = "\x1b[m";
  caps.Bold = "\x1b[1m";
  caps.Rev = "\x1b[7m";
  caps.Smul = "\x1b[4m";
  caps.Setaf = "\x1b[3%p1%dm";
  caps.Setab = "\x1b[4%p1%dm";
  return caps;
}

// GNU screen's all off ends line drawing too, after the SGR.
TerminalCaps ScreenCaps() {
  TerminalCaps caps = AnsiCaps();
  // The byte after the "m" stops SgrParameters from taking this as a pure SGR sequence, so the
  // next capability starts a sequence of its own.
  caps.Sgr0 = "\x1b[m\x0f";
  return caps;
}

TerminalCaps PcOrderCaps() {
  TerminalCaps caps = AnsiCaps();
  // Change picks setf and setb when Setaf is empty. The bracketed forms are no SGR, so they stay
  // unjoined and show the number passed: look colour 12 goes out as 9, and 1 as 4.
  caps.Setaf.clear();
  caps.Setab.clear();
  caps.Setf = "<f%p1%d>";
  caps.Setb = "<b%p1%d>";
  return caps;
}

}  // namespace

TEST(ColourWriter, ChangesFromTheLookHeld) {
  const CellLook whiteOnBlue{7, 4, true};
  struct Case {
    const char* Name;
    TerminalCaps Caps;
    ColourDepth Depth;
    std::optional<CellLook> Held;
    bool Reset;
    CellLook Look;
    std::string Bytes;
    bool AllOff;
  };
  // In the first row the empty parameters of "\x1b[m" become "0", then bold and both colours join
  // it one by one. Dropping bold forces all off, so the unchanged colours must be sent again. In
  // the 24-bit row the colours are appended without joining, which leaves two sequences.
  const Case kCases[] = {
      {"from nothing known", AnsiCaps(), ColourDepth::Eight, std::nullopt, false, whiteOnBlue,
       "\x1b[0;1;37;44m", true},
      {"all off apart where more follows it", ScreenCaps(), ColourDepth::Eight, std::nullopt, false,
       whiteOnBlue, "\x1b[m\x0f\x1b[1;37;44m", true},
      {"from the reset state", AnsiCaps(), ColourDepth::Eight, std::nullopt, true, whiteOnBlue,
       "\x1b[1;37;44m", false},
      {"the foreground alone",
       AnsiCaps(),
       ColourDepth::Eight,
       whiteOnBlue,
       false,
       {2, 4, true},
       "\x1b[32m",
       false},
      {"bold off needs all off",
       AnsiCaps(),
       ColourDepth::Eight,
       whiteOnBlue,
       false,
       {7, 4},
       "\x1b[0;37;44m",
       true},
      {"the same look", AnsiCaps(), ColourDepth::Eight, whiteOnBlue, false, whiteOnBlue, "", false},
      {"in the PC's order",
       PcOrderCaps(),
       ColourDepth::Sixteen,
       std::nullopt,
       true,
       {12, 1},
       "<f9><b4>",
       false},
      {"monochrome: no colours",
       AnsiCaps(),
       ColourDepth::Mono,
       std::nullopt,
       false,
       {7, 0, true, true, false},
       "\x1b[0;1;7m",
       true},
      {"monochrome: underline",
       AnsiCaps(),
       ColourDepth::Mono,
       CellLook{7, 0},
       false,
       {7, 0, true, false, true},
       "\x1b[1;4m",
       false},
      {"the palette's background alone",
       AnsiCaps(),
       ColourDepth::Palette256,
       CellLook{231, 16},
       false,
       {231, 19},
       "\x1b[48;5;19m",
       false},
      {"the palette's both",
       AnsiCaps(),
       ColourDepth::Palette256,
       std::nullopt,
       true,
       {231, 19},
       "\x1b[38;5;231;48;5;19m",
       false},
      {"24-bit from nothing known",
       AnsiCaps(),
       ColourDepth::Direct,
       std::nullopt,
       false,
       {0xffff55, 0x0000aa},
       "\x1b[m\x1b[38;2;255;255;85;48;2;0;0;170m",
       true},
  };
  for (const Case& c : kCases) {
    // Each row gets a fresh writer, and the held look is passed in, so the rows don't depend on
    // their order.
    const ColourChange change = ColourWriter(c.Depth, c.Caps).Change(c.Held, c.Reset, c.Look);
    EXPECT_EQ(change.Bytes, c.Bytes) << c.Name;
    EXPECT_EQ(change.AllOff, c.AllOff) << c.Name;
  }
}

TEST(ColourWriter, OneSequenceFromAllOff) {
  struct Case {
    CellLook Look;
    ColourDepth Depth;
    bool Blink;
    std::string Sgr;
  };
  // Attributes come in the order bold, underline, blink, reverse, before the colours. Bright
  // colours count from 90 and 100: 11 gives 90 + 11 - 8 = 93, and 12 gives 104.
  const Case kCases[] = {
      {{7, 4, true}, ColourDepth::Eight, false, "\x1b[0;1;37;44m"},
      {{11, 12}, ColourDepth::Sixteen, true, "\x1b[0;5;93;104m"},
      {{203, 19}, ColourDepth::Palette256, false, "\x1b[0;38;5;203;48;5;19m"},
      {{0xff5555, 0x0000aa}, ColourDepth::Direct, false, "\x1b[0;38;2;255;85;85;48;2;0;0;170m"},
      {{7, 0, true, true}, ColourDepth::Mono, false, "\x1b[0;1;7m"},
      {{7, 0, false, false, true}, ColourDepth::Mono, true, "\x1b[0;4;5m"},
  };
  // The message drops the escape byte so that it prints as plain text.
  for (const Case& c : kCases) EXPECT_EQ(SgrOf(c.Look, c.Depth, c.Blink), c.Sgr) << c.Sgr.substr(1);
}

}  // namespace terminal
