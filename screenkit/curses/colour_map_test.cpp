/*
 * Checks by table how PC colours and attribute bytes turn into curses colours and text styles: one
 * test covers the colour order, the other whole CellLook values at each depth.
 */
#include "screenkit/curses/colour_map.h"

#include <gtest/gtest.h>

#include "screenkit/cell_screen.h"

TEST(ColourMap, PcOrderOntoCursesOrder) {
  // The low three bits go through the swap and bit 3 is kept: PC colour 9 is 1 + 8 and gives 4 + 8
  // = 12.
  const int kCurses[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(CursesColour(pc), kCurses[pc]) << pc;
}

TEST(ColourMap, LooksAtEachDepth) {
  struct Case {
    uint8_t Attr;
    ColourDepth Depth;
    CellLook Look;
  };
  // At eight colours bit 3 of the background is dropped: 12 & 7 = 4 gives curses 1, and foreground
  // 3 is below 8, so not bold.
  const Case kCases[] = {
      {Attribute(15, 1), ColourDepth::Sixteen, {15, 4, false, false}},
      {Attribute(14, 9), ColourDepth::Sixteen, {11, 12, false, false}},
      {Attribute(15, 1), ColourDepth::Eight, {7, 4, true, false}},
      {Attribute(3, 12), ColourDepth::Eight, {6, 1, false, false}},  // bright background: dark
      {Attribute(15, 1), ColourDepth::Mono, {7, 0, true, false}},    // background pattern
      {Attribute(7, 1), ColourDepth::Mono, {7, 0, false, false}},    // menu topics
      {Attribute(15, 7), ColourDepth::Mono, {7, 0, true, true}},     // the lit bar
      {Attribute(0, 7), ColourDepth::Mono, {7, 0, false, true}},
      {Attribute(15, 0), ColourDepth::Mono, {7, 0, true, false, true}},  // a field being edited
      {Attribute(8, 0), ColourDepth::Mono, {7, 0, false, false}},        // shadow
      {Attribute(7, 0), ColourDepth::Mono, {7, 0, false, false}},
      {Attribute(15, 3), ColourDepth::Mono, {7, 0, true, false}},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(LookOf(c.Attr, c.Depth), c.Look) << int(c.Attr) << " depth " << int(c.Depth);
}
