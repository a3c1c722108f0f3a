/*
 * Checks PreviewAnsi from the outside: each test builds a body as a string, has it drawn and
 * compares the printed result. Preview runs the call, and Lines, Text and Attributes read its
 * output back as raw lines, as trimmed characters or as PC attributes cell by cell. Sauce builds
 * the record that some bodies carry at their end. Most tests walk a table of cases whose What
 * names the one that failed. The expected strings fix the line ends, the padding and the wording
 * of the notices, so a change to any of these shows here.
 */
#include "menuset/ansi_preview.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/utf8.h"

using terminal::ColourDepth;
using terminal::CursesColour;

namespace menuset {
namespace {

// The span only borrows the string's storage, so text must outlive every use of it.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A negative bodySize means that body is the whole entry. A larger size than body's own stands for
// an entry of which only the beginning was handed over; the record is then looked for in bodyEnd
// instead.
std::string Preview(const std::string& body, const PreviewLook& look, int64_t bodySize = -1,
                    const std::string& bodyEnd = "") {
  std::ostringstream out;
  PreviewAnsi(Bytes(body), bodySize < 0 ? int64_t(body.size()) : bodySize, look, out,
              Bytes(bodyEnd));
  return out.str();
}

// The record an art editor appends to an ANSI piece.
std::string Sauce(const std::string& title, const std::string& author, const std::string& group,
                  int columns = 80, uint8_t flags = 0, uint8_t comments = 0) {
  // The fields add up to the 128 bytes of a SAUCE record: 7 + 35 + 20 + 20 + 8 + 4 + 2 + 2 + 6 + 2
  // + 22. Their order and sizes must stay as they are, since fields are found by offset.
  std::string record = "SAUCE00";
  for (const auto& [text, size] : {std::pair{title, 35}, {author, 20}, {group, 20}}) {
    record += text;
    // Each text must fit its field: the subtraction is unsigned, so a longer one would ask for a
    // huge padding.
    record.append(std::size_t(size) - text.size(), ' ');
  }
  record += "20270102";
  record.append(4, '\0');  // the file's size, which nothing here reads
  record += "\x01\x01";    // characters, ANSI
  // The width goes low byte first: 1000 is stored as 232, then 3.
  record += {char(columns & 255), char(columns >> 8)};
  record.append(6, '\0');
  record += {char(comments), char(flags)};
  record.append(22, '\0');
  return record;
}

// An empty text gives no lines, and a last line counts with or without its line end, so a missing
// final newline goes unnoticed here.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The characters alone, each line without the blanks that fill it to column 80.
std::string Text(const std::string& body, bool utf8 = true) {
  std::string text;
  for (std::string line : Lines(Preview(body, {std::nullopt, utf8}))) {
    // On a line of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // line is erased and an empty one remains.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the three bytes of a
// box-drawing character count as one cell.
int CodepointCount(const std::string& line) {
  int count = 0;
  for (char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The PC attribute of every cell, read back from the terminal's 16 colours.
std::vector<std::vector<uint8_t>> Attributes(const std::string& body,
                                             const PreviewLook& look = {}) {
  // Reads only the 30-37, 40-47, 90-97 and 100-107 forms, so look must keep the 16-colour depth.
  // The body must not bring up a notice or a record's line either: those carry no colours and
  // would fail the check on each cell.
  std::vector<std::vector<uint8_t>> rows;
  for (const std::string& line : Lines(Preview(body, look))) {
    std::vector<uint8_t>& row = rows.emplace_back();
    // Both colours are unknown again at the start of each line, so a row that relied on the
    // colours of the row before it would fail.
    int fg = -1, bg = -1;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\x1b') {
        std::size_t end = line.find('m', i);
        std::istringstream parameters(line.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(parameters, p, ';');) {
          int n = std::stoi(p);
          if (n == 0) fg = bg = -1;
          if (n >= 30 && n <= 37) fg = CursesColour(n - 30);
          // The terminal's order becomes the PC's: 91 is colour 1 there, which is 4 on the PC, and
          // the bright half makes it 12.
          if (n >= 90 && n <= 97) fg = CursesColour(n - 90) + 8;
          if (n >= 40 && n <= 47) bg = CursesColour(n - 40);
          if (n >= 100 && n <= 107) bg = CursesColour(n - 100) + 8;
        }
        // Leaves i on the final m, which the loop's own step then passes.
        i = end;
      } else if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
        EXPECT_TRUE(fg >= 0 && bg >= 0) << "a cell in the terminal's own colours in " << line;
        row.push_back(static_cast<uint8_t>(bg * 16 + fg));
      }
    }
  }
  return rows;
}

TEST(AnsiPreview, DrawsWhatTheBodyDrawsWithOnlyItsOwnSequences) {
  struct Case {
    const char* What;
    std::string Body;
    std::string Shown;
  };
  // The wrap cases follow the PC's column count. In "a line filled after a move", x in column 80
  // moves on to row 2 at once and the line end to row 3, where y and z go. The w in column 80 of
  // row 2 brings the cursor back to the start of row 3, and the tab takes it to column 9 for the
  // exclamation mark. In the last case a lone escape before byte 1 drops only itself, so the byte
  // is still drawn as a glyph.
  const Case kCases[] = {
      {"plain text, line ends", "one\r\ntwo", "one\ntwo\n"},
      {"code page 437", "\xC4\xCD\x01\xB1|W@TIMELEFT@", "─═☺▒|W@TIMELEFT@\n"},
      {"cursor moves", "\x1b[3;5Hx\x1b[1;1Hy", "y\n\n    x\n"},
      {"a clear screen goes home", "old\r\n\x1b[2Jnew", "new\n"},
      {"title, bell and queries vanish", "\x1b]0;owned\x07\x1b[6n\x1b[cok\a", "ok\n"},
      {"a wide line wraps at 80", std::string(81, 'w'), std::string(80, 'w') + "\nw\n"},
      {"a full line and its line end leave a blank row", std::string(80, 'f') + "\r\nx",
       std::string(80, 'f') + "\n\nx\n"},
      {"after a full line the cursor is on the next row", std::string(80, 'f') + "\x1b[2Dx",
       std::string(80, 'f') + "\nx\n"},
      {"a line filled after a move wraps as well", "\x1b[1;80Hx\r\ny\x1b[5Cz\x1b[2;80Hw\t!",
       std::string(79, ' ') + "x\n" + std::string(79, ' ') + "w\ny     z !\n"},
      {"after a full line a restored place is the next row's",
       std::string(78, 'f') + "\x1b[sgh\x1b[uij", std::string(78, 'f') + "ij\n"},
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
  for (const Case& c : kCases) {
    EXPECT_EQ(Text(c.Body), c.Shown) << c.What;
    // Text trims the blanks, so the body is drawn again to see that each line is filled to the
    // full width.
    for (const std::string& line : Lines(Preview(c.Body, {std::nullopt, true})))
      EXPECT_EQ(CodepointCount(line), kPreviewColumns) << c.What;
  }
}

TEST(AnsiPreview, EveryCellInThePcColoursTheDriverDrawsIn) {
  struct Cell {
    // Column and Row count from 1, as in the cursor sequences.
    int Column;
    int Row;
    uint8_t Attr;  // background * 16 + foreground
  };
  struct Case {
    const char* What;
    std::string Body;
    std::vector<Cell> Cells;
  };
  // Worked for "reverse swaps the colours": SGR 7 on grey over black gives 0x70. Then 44 and 33
  // set background 1 and foreground 6, which are still swapped when shown, giving 0x61. An erase
  // paints the cells it clears, while a cursor move leaves those it passes at 0x07. In the last
  // case the place was saved while red was in force, and c must still come out green after the
  // restore.
  const Case kCases[] = {
      {"light grey on black, blanks to column 80", "x", {{1, 1, 0x07}, {80, 1, 0x07}}},
      {"bold with the default colour is white", "\x1b[1mB", {{1, 1, 0x0F}}},
      {"bold lifts a dark colour, and outlasts a colour change",
       "\x1b[1;31mR\x1b[34mb\x1b[0;32mg",
       {{1, 1, 0x0C}, {2, 1, 0x09}, {3, 1, 0x02}}},
      {"SGR 0 goes back to grey on black", "\x1b[1;33;44mA\x1b[0mB", {{1, 1, 0x1E}, {2, 1, 0x07}}},
      {"empty parameters are 0",
       "\x1b[1;31mA\x1b[mB\x1b[;32mC",
       {{1, 1, 0x0C}, {2, 1, 0x07}, {3, 1, 0x02}}},
      {"reverse swaps the colours", "\x1b[7mr\x1b[44;33mR", {{1, 1, 0x70}, {2, 1, 0x61}}},
      {"concealed text takes the background's colour", "\x1b[31;44;8mh", {{1, 1, 0x11}}},
      {"an erase paints in the colours in force",
       "\x1b[41mx\x1b[K",
       {{1, 1, 0x47}, {2, 1, 0x47}, {80, 1, 0x47}}},
      {"a clear screen paints every row", "\x1b[44m\x1b[2Jx", {{1, 1, 0x17}, {80, 25, 0x17}}},
      {"cells moved over keep the screen's colours",
       "\x1b[44mA\x1b[3CB",
       {{1, 1, 0x17}, {2, 1, 0x07}, {4, 1, 0x07}, {5, 1, 0x17}}},
      {"a restored place keeps the colours in force",
       "\x1b[31ma\x1b[s\x1b[32m\x1b[5Cb\x1b[uc",
       {{1, 1, 0x04}, {2, 1, 0x02}, {7, 1, 0x02}}},
  };
  for (const Case& c : kCases) {
    const auto rows = Attributes(c.Body);
    for (const Cell& cell : c.Cells) {
      // The size checks must stop the test, not just note a failure, because the next lines index
      // with these numbers.
      ASSERT_GE(int(rows.size()), cell.Row) << c.What;
      ASSERT_EQ(int(rows[cell.Row - 1].size()), kPreviewColumns) << c.What;
      EXPECT_EQ(int(rows[cell.Row - 1][cell.Column - 1]), int(cell.Attr))
          << c.What << " at " << cell.Column << "," << cell.Row;
    }
  }
}

TEST(AnsiPreview, BlinkBrightensTheBackgroundInIceColoursElseBlinks) {
  // X blinks in grey on blue, R has the same two swapped, and h is bold but concealed. In iCE
  // colours the background is brightened before the concealed text copies it, so h becomes 8 on 8
  // (90;100); otherwise it is 0 on 0 and the bold is lost.
  const std::string art = "\x1b[5;44mX\x1b[7mR\x1b[0;5;1;8mh";
  // Flag bit 0 asks for iCE colours.
  const std::string iceRecord = Sauce("", "", "", 80, 1);
  struct Case {
    const char* What;
    std::string Body;
    PreviewLook Look;
    std::string Shown;
  };
  // Offset 94 is the first of the two type bytes (7 + 35 + 20 + 20 + 8 + 4). With another type
  // there the same flag bit must not count, so the text blinks.
  const Case kCases[] = {
      {"blinking", art, {.Blinks = true}, "\x1b[0;5;37;44mX\x1b[0;5;34;47mR\x1b[0;5;30;40mh"},
      {"steady where it does not blink", art, {}, "\x1b[0;37;44mX\x1b[0;34;47mR\x1b[0;30;40mh"},
      {"--ice",
       art,
       {.Blinks = true, .Ice = true},
       "\x1b[0;37;104mX\x1b[0;34;107mR\x1b[0;90;100mh"},
      {"the record's iCE flag",
       art + iceRecord,
       {.Blinks = true},
       "\x1b[0;37;104mX\x1b[0;34;107mR\x1b[0;90;100mh"},
      {"the flag of another kind of record",
       art + Sauce("", "", "", 80, 1).replace(94, 1, "\x05"),
       {.Blinks = true},
       "\x1b[0;5;37;44mX\x1b[0;5;34;47mR\x1b[0;5;30;40mh"},
  };
  // Only the beginning is compared; the rest of the row is blanks.
  for (const Case& c : kCases)
    EXPECT_EQ(Preview(c.Body, c.Look).substr(0, c.Shown.size()), c.Shown) << c.What;
}

TEST(AnsiPreview, ASauceRecordNamesThePieceBelowItAndIsNeverDrawn) {
  const std::string record = Sauce("Night Shift", "Mira", "Brivanta");
  const std::string named = "art\nNight Shift by Mira (Brivanta)\n";
  // One comment line is 64 bytes behind the 5-byte mark, and the record's comment count has to be
  // 1 for the block to be found.
  const std::string comment = "COMNT" + std::string(64, 'c');
  struct Case {
    const char* What;
    std::string Body;
    std::string Shown;
  };
  // Without a Ctrl-Z only the record's size, taken off the body's, keeps it from being drawn. A
  // count of 3 with no block in front must not take bytes away from "art".
  const Case kCases[] = {
      {"after Ctrl-Z", "art\x1a" + record, named},
      {"without Ctrl-Z", "art" + record, named},
      {"behind its comment block",
       "art" + comment + Sauce("Night Shift", "Mira", "Brivanta", 80, 0, 1), named},
      {"a count of comments without their block",
       "art" + Sauce("Night Shift", "Mira", "Brivanta", 80, 0, 3), named},
      {"only a group", "art" + Sauce("", "", "Brivanta"), "art\n(Brivanta)\n"},
      {"nothing to name", "art" + Sauce("", "", ""), "art\n"},
      {"controls escaped, code page 437", "art" + Sauce("\x1b]0;t\x07", "Jos\x82", ""),
       "art\n<U+001B>]0;t<U+0007> by José\n"},
      {"padded with NULs", "art" + Sauce(std::string("Tag\0\0", 5), "", ""), "art\nTag\n"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Text(c.Body), c.Shown) << c.What;

  PreviewLook hidden{std::nullopt};
  hidden.SauceLine = false;
  EXPECT_EQ(Lines(Preview("art" + record, hidden)).size(), 1u);

  // A long body's record is read from its end, which the first mebibyte does not reach.
  const std::string start(kPreviewedBytes, 'x');
  // The entry is 1 MiB plus 200 bytes, of which 128 are the record. Only the 72 others belong to
  // the drawing, so the notice counts 72 as left out.
  const std::string end = std::string(72, 'y') + record;
  const std::vector<std::string> lines =
      Lines(Preview(start, {std::nullopt}, int64_t(kPreviewedBytes + end.size()), end));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Night Shift by Mira (Brivanta)");
  EXPECT_EQ(
      lines.back(),
      "[the preview ends after 1048576 bytes: the other 72 bytes of the entry were left out]");
}

TEST(AnsiPreview, WideArtAtItsWidthWhereTheWindowHasRoom) {
  const std::string art = std::string(140, 'a') + "\r\nb";
  struct Case {
    const char* What;
    int ArtColumns;
    int WindowColumns;
    std::vector<std::string> Shown;
  };
  // The notice gives the record's width, not the width drawn.
  const std::string wide = "[the art is 132 columns wide: the first 80 are shown]";
  // The art wraps at its own width even where fewer columns are shown: at 132 the 140 letters
  // leave 8 for the second row, and a narrower window just cuts each row at 80. Below 80 the
  // record's width is ignored, so 60 letters wrap. At 1000 the drawing is 255 wide, so the letters
  // fit one row with 115 blanks.
  const Case kCases[] = {
      {"a window as wide",
       132,
       132,
       {std::string(132, 'a'), std::string(8, 'a') + std::string(124, ' '),
        "b" + std::string(131, ' '), "Wide"}},
      {"a narrower window",
       132,
       131,
       {std::string(80, 'a'), std::string(8, 'a') + std::string(72, ' '),
        "b" + std::string(79, ' '), "Wide", wide}},
      {"a window of unknown width",
       132,
       0,
       {std::string(80, 'a'), std::string(8, 'a') + std::string(72, ' '),
        "b" + std::string(79, ' '), "Wide", wide}},
      {"narrower art",
       40,
       132,
       {std::string(80, 'a'), std::string(60, 'a') + std::string(20, ' '),
        "b" + std::string(79, ' '), "Wide"}},
      {"art wider than is drawn",
       1000,
       1000,
       {std::string(140, 'a') + std::string(115, ' '), "b" + std::string(254, ' '), "Wide",
        "[the art is 1000 columns wide: the first 255 are shown]"}},
  };
  for (const Case& c : kCases) {
    PreviewLook look{std::nullopt};
    look.WindowColumns = c.WindowColumns;
    EXPECT_EQ(Lines(Preview(art + Sauce("Wide", "", "", c.ArtColumns), look)), c.Shown) << c.What;
  }
}

TEST(AnsiPreview, EachTerminalGetsItsOwnFormOfTheColours) {
  // Bright red (12) on blue (1), then light grey on black.
  const std::string body = "\x1b[1;31;44mr\x1b[0mg";
  struct Case {
    std::optional<ColourDepth> Depth;
    std::string Shown;
  };
  const Case kCases[] = {
      {ColourDepth::Sixteen, "\x1b[0;91;44mr\x1b[0;37;40mg"},
      {ColourDepth::Eight, "\x1b[0;1;31;44mr\x1b[0;37;40mg"},
      {ColourDepth::Palette256, "\x1b[0;38;5;203;48;5;19mr\x1b[0;38;5;248;48;5;16mg"},
      {ColourDepth::Direct,
       "\x1b[0;38;2;255;85;85;48;2;0;0;170mr\x1b[0;38;2;170;170;170;48;2;0;0;0mg"},
      {ColourDepth::Mono, "\x1b[0;1mr\x1b[0mg"},
      {std::nullopt, "rg"},
  };
  for (const Case& c : kCases) {
    const int depth = c.Depth ? int(*c.Depth) : -1;
    std::string shown = Preview(body, {c.Depth, true});
    const std::string end = c.Depth ? "\x1b[0m\n" : "\n";
    // The two letters leave 78 blanks. They share the colours of g, so no sequence stands between
    // them and the reset that closes the row.
    ASSERT_TRUE(shown.ends_with(std::string(78, ' ') + end)) << depth;
    EXPECT_EQ(shown.substr(0, shown.size() - 78 - end.size()), c.Shown) << depth;
  }
}

TEST(AnsiPreview, KeepsTheLastScrolledLinesAndSaysHowManyWentAway) {
  std::string body;
  for (int line = 1; line <= 10100; ++line) body += "line " + std::to_string(line) + "\r\n";
  // 10,076 lines scroll off the screen, whose last row stays empty.
  const std::vector<std::string> lines = Lines(Text(body));
  ASSERT_EQ(lines.size(), 1 + kKeptScrolledLines + 24);
  EXPECT_EQ(lines[0], "[76 earlier lines scrolled away: the preview keeps the last 10000]");
  EXPECT_EQ(lines[1], "line 77");
  EXPECT_EQ(lines.back(), "line 10100");

  const std::string few = Text("a\r\nb\r\n" + std::string(30, '\n'));
  EXPECT_EQ(few, "a\nb\n");  // blank lines at the end go, scrolled or not
}

// Lines scrolled in come blank in the colours in force, and go off the top in them;
// a carriage return anywhere in a run of line feeds takes the last line to its start.
TEST(AnsiPreview, ALongRunOfLineEndsScrollsAsEachWouldHave) {
  const std::string top = "\x1b[44mtop";
  const auto rows = Attributes(top + std::string(100, '\n') + "end");
  ASSERT_EQ(rows.size(), 76u + 25u);  // the first 24 line feeds only move down
  EXPECT_EQ(rows[0][0], 0x17);
  EXPECT_EQ(rows[0][3], 0x07);
  EXPECT_EQ(rows[24][79], 0x07);  // the screen before the run
  // Row 25 is the first blank line scrolled in, 75 the last to go off the top and 100 the bottom
  // of the screen.
  for (std::size_t row : {25, 50, 51, 75, 100})
    for (std::size_t column : {0, 79}) EXPECT_EQ(rows[row][column], 0x17) << row << "," << column;

  struct Case {
    std::string LineEnds;
    std::string LastLine;
  };
  // A line feed alone keeps the column, so "end" starts below the end of "top", in column 4,
  // unless a carriage return came somewhere in between.
  const Case kCases[] = {
      {std::string(100, '\n'), "   end"},
      {[] {
         std::string ends;
         for (int i = 0; i < 100; ++i) ends += "\r\n";
         return ends;
       }(),
       "end"},
      {std::string(60, '\n') + "\r" + std::string(40, '\n'), "end"},
  };
  for (const Case& c : kCases) {
    const auto lines = Lines(Text(top + c.LineEnds + "end"));
    EXPECT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.back(), c.LastLine);
  }
}

TEST(AnsiPreview, PlaysAtMostAMebibyteAndSaysWhatWasLeftOut) {
  const std::string notice =
      "[the preview ends after 1048576 bytes: the other 100 bytes of the entry were left out]";
  const std::string big(kPreviewedBytes + 100, 'x');
  // The whole body is handed over here, so the limit on bytes played is what cuts it.
  EXPECT_EQ(Lines(Text(big)).back(), notice);
  // The reader hands over only the first bytes of a body that runs on.
  EXPECT_EQ(Lines(Text(big.substr(0, kPreviewedBytes))).back().find("[the preview"),
            std::string::npos);
  EXPECT_EQ(
      Lines(Preview(big.substr(0, kPreviewedBytes), {std::nullopt, true}, kPreviewedBytes + 100))
          .back(),
      notice);
  // What follows a Ctrl-Z is no drawing, so nothing of the picture is missing.
  EXPECT_EQ(Text("art\x1a" + big), "art\n");
}

// libvterm takes a run of text on its stack, 4 bytes a character: the whole body at
// once would need megabytes of it.
TEST(AnsiPreview, AMebibyteOfTextNeedsLittleStack) {
  // The stack is an eighth of the 4 MiB that a single run of this text would take. Overrunning it
  // would end the test program rather than fail a check.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 512 * 1024);
  // Static, so that the lambda can reach it without a capture; one with a capture would not
  // convert to the function pointer pthread_create takes. It is read only after the join.
  static std::string shown;
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void*) -> void* {
                  shown = Text(std::string(kPreviewedBytes, 'A'));
                  return nullptr;
                },
                nullptr),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  // 1,048,576 characters fill 13,107 rows and 16 columns of one more, so no row of the screen is
  // blank. The extra line is the notice of the dropped ones; nothing was left unplayed.
  EXPECT_EQ(Lines(shown).size(), 1 + kKeptScrolledLines + 25);  // 13,108 lines drawn
}

TEST(AnsiPreview, OutsideUtf8TheGlyphsAreAsciiLookAlikes) {
  // The look-alikes are chosen before the emulator sees the text. A glyph that got past that step
  // would be printed as a question mark.
  EXPECT_EQ(Text("\xC4\xCD\x01\xB1\x82", false), "-=o#e\n");
}

}  // namespace
}  // namespace menuset
