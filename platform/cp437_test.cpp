/*
 * Checks the code page 437 lookups against known codes, then sweeps whole ranges for properties
 * the screens rely on, such as one column per glyph.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

TEST(Cp437, GlyphsOfTheKnownCodes) {
  struct Known {
    int Code;
    char32_t Unicode;
  };
  const Known kKnown[] = {{0, U' '},   {1, U'☺'},   {7, U'•'},   {27, U'←'},      {65, U'A'},
                          {127, U'⌂'}, {130, U'é'}, {177, U'▒'}, {196, U'─'},     {205, U'═'},
                          {219, U'█'}, {225, U'ß'}, {251, U'√'}, {255, U'\u00A0'}};
  for (const Known& k : kKnown) EXPECT_EQ(cp437::ToUnicode(k.Code), k.Unicode) << k.Code;
}

TEST(Cp437, EveryGlyphIsOneColumnAndNoControl) {
  // wcwidth answers by the current locale, so without a UTF-8 one the width check below would fail
  // for glyphs beyond ASCII.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    char32_t ch = cp437::ToUnicode(code);
    EXPECT_GE(ch, 32u) << code;
    EXPECT_FALSE(ch >= 127 && ch < 160) << code;
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(ch)), 1) << code;
    char ascii = cp437::AsciiLookAlike(code);
    EXPECT_TRUE(ascii >= 32 && ascii < 127) << code;
  }
}

TEST(Cp437, FromUnicodeInvertsTheUpperHalf) {
  // This round trip also proves that no glyph occurs twice in the upper half, since the search
  // returns the first match.
  for (int code = 128; code < 256; ++code)
    EXPECT_EQ(cp437::FromUnicode(cp437::ToUnicode(code)), code) << code;
  EXPECT_EQ(cp437::FromUnicode(U'€'), 0);
}

TEST(Cp437, LineDrawingLettersForBoxes) {
  EXPECT_EQ(cp437::AcsLetter(196), 'q');
  EXPECT_EQ(cp437::AcsLetter(179), 'x');
  EXPECT_EQ(cp437::AcsLetter(218), 'l');
  EXPECT_EQ(cp437::AcsLetter(201), 'l');  // double corners fall back to single
  EXPECT_EQ(cp437::AcsLetter(177), 'a');
  EXPECT_EQ(cp437::AcsLetter(219), '0');
  // A code without a line-drawing letter gives 0.
  EXPECT_EQ(cp437::AcsLetter('A'), 0);
}
