#include "menuset/ansi_preview.h"

#include <gtest/gtest.h>

namespace menuset {
namespace {

std::string Preview(const std::string& body, bool utf8 = true) {
  return PreviewAnsi(std::vector<uint8_t>(body.begin(), body.end()), utf8);
}

TEST(AnsiPreview, DrawsWhatTheBodyDrawsWithOnlyItsOwnSequences) {
  struct Case {
    const char* What;
    std::string Body;
    std::string Shown;
  };
  const Case kCases[] = {
      {"plain text, line ends", "one\r\ntwo", "one\ntwo\n"},
      {"code page 437", "\xC4\xCD\x01\xB1|W@TIMELEFT@", "─═☺▒|W@TIMELEFT@\n"},
      {"bold is bright", "\x1b[1;31mR\x1b[0;32mg\x1b[0mx", "\x1b[0;91mR\x1b[0;32mg\x1b[0mx\n"},
      {"backgrounds and reverse", "\x1b[44;33mb\x1b[7mr\x1b[0m",
       "\x1b[0;33;44mb\x1b[0;33;44;7mr\x1b[0m\n"},
      {"a coloured blank keeps its place", "\x1b[41m \x1b[0m", "\x1b[0;41m \x1b[0m\n"},
      {"cursor moves", "\x1b[3;5Hx\x1b[1;1Hy", "y\n\n    x\n"},
      {"a clear screen goes home", "old\r\n\x1b[2Jnew", "new\n"},
      {"title, bell and queries vanish", "\x1b]0;owned\x07\x1b[6n\x1b[cok\a", "ok\n"},
      {"a wide line wraps at 80", std::string(81, 'w'), std::string(80, 'w') + "\nw\n"},
      {"Ctrl-Z ends the drawing", "art\x1aSAUCE00", "art\n"},
      {"a repeat before any character is dropped", "\x1b[5bok", "ok\n"},
      {"sequences the PC never knew are dropped", "\x1b[3W\x1b[?25l\x1b[2 qok", "ok\n"},
      {"overlong parameter lists are dropped", "\x1b[4" + std::string(40, ';') + "3mok\x1b[1000Cx",
       "okx\n"},
      {"a sequence cut off by the end", "ok\x1b[1;3", "ok\n"},
      {"other escapes are skipped whole",
       "\x1b(0\x1b c\x1bPq#0\x1b\\\x1b]0;t\x1b\\\x1b#8o\x1b\x01k", "o\xE2\x98\xBAk\n"},
      {"nothing", "", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(Preview(c.Body), c.Shown) << c.What;
}

TEST(AnsiPreview, LinesThatScrollOffStayInThePreview) {
  std::string body;
  for (int line = 1; line <= 30; ++line) body += "line " + std::to_string(line) + "\r\n";
  std::string shown = Preview(body);
  EXPECT_EQ(shown.substr(0, 14), "line 1\nline 2\n");
  EXPECT_EQ(shown.substr(shown.size() - 8), "line 30\n");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 30);
}

TEST(AnsiPreview, OutsideUtf8TheGlyphsAreAsciiLookAlikes) {
  std::string shown = Preview("\xC4\xCD\x01\xB1\x82", false);
  EXPECT_EQ(shown, "-=o#e\n");
}

}  // namespace
}  // namespace menuset
