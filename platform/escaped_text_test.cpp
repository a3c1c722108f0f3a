#include "platform/escaped_text.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapedTest, ControlsAndStrayBytesAreNamedAndTheRestIsKept) {
  const struct {
    std::string Text, Shown;
  } cases[] = {
      {"5002", "5002"},
      {"\x1b]0;owned\x07", "<U+001B>]0;owned<U+0007>"},      // OSC 0: the title
      {"\x1b]52;c;aGk=\x07", "<U+001B>]52;c;aGk=<U+0007>"},  // OSC 52: the clipboard
      {"a\x1b[2Jb", "a<U+001B>[2Jb"},                        // CSI 2J: clear
      {std::string("n\0l\x7f", 4), "n<U+0000>l<U+007F>"},
      {"\xc2\x9b"
       "2J",
       "<U+009B>2J"},  // C1 CSI in UTF-8
      {"\x9b"
       "2J",
       "<0x9B>2J"},  // and as a lone byte
      {"caf\xc3\xa9 \xe2\x95\x90 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x95\x90 \xf0\x9f\x98\x80"},
      {"\xe2\x95", "<0xE2><0x95>"},                      // cut short
      {"\xed\xb0\x80", "<0xED><0xB0><0x80>"},            // a surrogate half
      {"\xe0\x80\xaf", "<0xE0><0x80><0xAF>"},            // an overlong '/'
      {"\xf4\x90\x80\x80", "<0xF4><0x90><0x80><0x80>"},  // past U+10FFFF
      // Format characters that make a name read as another, or hide part of it.
      {"evil\xe2\x80\xaetxt.exe", "evil<U+202E>txt.exe"},  // right-to-left override
      {"50\xe2\x80\x8b"
       "02",
       "50<U+200B>02"},                                    // zero-width space
      {"\xe2\x81\xa6x\xe2\x81\xa9", "<U+2066>x<U+2069>"},  // isolates
      {"a\xc2\xad"
       "b\xef\xbb\xbf",
       "a<U+00AD>b<U+FEFF>"},                                    // soft hyphen, BOM
      {"\xe2\x80\xa8", "<U+2028>"},                              // line separator
      {"\xf3\xa0\x80\x81", "<U+E0001>"},                         // language tag
      {"\xe2\x80\x90\xe2\x80\xaf", "\xe2\x80\x90\xe2\x80\xaf"},  // a hyphen, a space
  };
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.Text), c.Shown) << c.Shown;
}

// A name is cut to what a line can show; a message of the program's own is kept whole.
TEST(EscapedTest, ANameIsCutTo200CharactersWithAnEllipsis) {
  const std::string ellipsis = "\xe2\x80\xa6";
  const std::string wide = "\xe2\x95\x90";  // one character of three bytes
  const struct {
    std::string Text, Shown;
  } cases[] = {
      {std::string(200, 'n'), std::string(200, 'n')},
      {std::string(201, 'n'), std::string(200, 'n') + ellipsis},
      {std::string(20'000'000, 'n'), std::string(200, 'n') + ellipsis},
      {std::string(199, 'n') + wide + wide, std::string(199, 'n') + wide + ellipsis},
      {std::string(199, 'n') + "\x1b\x1b", std::string(199, 'n') + "<U+001B>" + ellipsis},
  };
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.Text), c.Shown) << c.Text.size();
  EXPECT_EQ(EscapedWhole(std::string(300, 'w') + "\x07"), std::string(300, 'w') + "<U+0007>");
}

}  // namespace
