/*
 * Pins the mapping from PC attribute bytes to terminal looks, and the choice of colour depth, to
 * expected values spelled out as literals. Two tests walk all sixteen PC colours and two run
 * tables of cases; the text streamed after each check names the colour or row that failed.
 */
#include "terminal/colour_map.h"

#include <gtest/gtest.h>

namespace terminal {

namespace {

// Packs the byte as LookOf unpacks it, background in the high four bits: 15 on 1 gives 1 * 16 + 15
// = 31. A foreground above 15 would spill into the background.
constexpr uint8_t Attribute(int fg, int bg) {
  return static_cast<uint8_t>(bg * 16 + fg);
}

}  // namespace

TEST(ColourMap, PcOrderOntoCursesOrder) {
  // The swap exchanges bits 0 and 2 and keeps the bright bit: PC colour 9 becomes 4 + 8 = 12.
  const int kCurses[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(CursesColour(pc), kCurses[pc]) << pc;
}

TEST(ColourMap, LooksAtEachDepth) {
  struct Case {
    uint8_t Attr;
    ColourDepth Depth;
    CellLook Look;
  };
  // Members a row leaves out keep CellLook's defaults, so Underline is expected false unless
  // given. In Mono, background 7 has lightness 6 and reaches the limit for reverse video, while 3
  // has only 4; foreground 8 stays plain because bold starts at 9.
  const Case kCases[] = {
      {Attribute(15, 1), ColourDepth::Sixteen, {15, 4, false, false}},
      {Attribute(14, 9), ColourDepth::Sixteen, {11, 12, false, false}},
      {Attribute(15, 1), ColourDepth::Eight, {7, 4, true, false}},
      {Attribute(3, 12), ColourDepth::Eight, {6, 1, false, false}},  // bright background: dark
      {Attribute(6, 6), ColourDepth::Eight, {1, 1, false, false}},   // no brown: red
      {Attribute(14, 14), ColourDepth::Eight, {3, 3, true, false}},  // yellow is the terminal's
      {Attribute(8, 8), ColourDepth::Eight, {0, 0, true, false}},
      {Attribute(15, 1), ColourDepth::Mono, {7, 0, true, false}},  // background pattern
      {Attribute(7, 1), ColourDepth::Mono, {7, 0, false, false}},  // menu topics
      {Attribute(15, 7), ColourDepth::Mono, {7, 0, true, true}},   // the lit bar
      {Attribute(0, 7), ColourDepth::Mono, {7, 0, false, true}},
      {Attribute(15, 0), ColourDepth::Mono, {7, 0, true, false, true}},  // a field being edited
      {Attribute(8, 0), ColourDepth::Mono, {7, 0, false, false}},        // shadow
      {Attribute(7, 0), ColourDepth::Mono, {7, 0, false, false}},
      {Attribute(15, 3), ColourDepth::Mono, {7, 0, true, false}},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(LookOf(c.Attr, c.Depth), c.Look) << int(c.Attr) << " depth " << int(c.Depth);
}

TEST(ColourMap, TheVgaColoursWhereTheTerminalHasThem) {
  // The nearest entries 16-255: light grey is the ramp's #a8a8a8, dark grey #585858.
  const int kEntries[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  const int kVga[16] = {0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa,
                        0xaa5500, 0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55, 0x55ffff,
                        0xff5555, 0xff55ff, 0xffff55, 0xffffff};
  for (int pc = 0; pc < 16; ++pc) {
    uint8_t onBlue = Attribute(pc, 1);
    EXPECT_EQ(LookOf(onBlue, ColourDepth::Palette256), (CellLook{kEntries[pc], 19})) << pc;
    EXPECT_EQ(LookOf(onBlue, ColourDepth::Direct), (CellLook{kVga[pc], 0x0000aa})) << pc;
  }
}

TEST(ColourMap, DepthByTheTerminalAndTheUsersChoice) {
  struct Case {
    int Colours;
    bool Direct;
    bool TerminalPalette;
    ColourDepth Depth;
  };
  // The user's own palette outranks direct colour, and below 256 colours the direct flag changes
  // nothing, as the row with 88 shows.
  const Case kCases[] = {
      {256, false, false, ColourDepth::Palette256},
      {256, true, false, ColourDepth::Direct},
      {256, true, true, ColourDepth::Sixteen},
      {0x1000000, false, false, ColourDepth::Palette256},
      {88, true, false, ColourDepth::Sixteen},
      {16, false, false, ColourDepth::Sixteen},
      {8, true, false, ColourDepth::Eight},
      {8, false, true, ColourDepth::Eight},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(DepthFor(c.Colours, c.Direct, c.TerminalPalette), c.Depth)
        << c.Colours << " direct " << c.Direct << " own " << c.TerminalPalette;
}

}  // namespace terminal
