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
      {"\xe2\x95", "<0xE2><0x95>"},  // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.Text), c.Shown) << c.Shown;
}

}  // namespace
