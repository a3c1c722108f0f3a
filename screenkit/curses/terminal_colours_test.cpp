/*
 * Runs the probe program in a pseudo-terminal once for each kind of terminal, with all 256 colour
 * pairs on screen. Each run is judged twice: ColoursSent picks the colours out of the raw output
 * to check the form they were sent in, and the cells read back from the session show whether they
 * came out as the right PC colours.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screenkit/cell_screen.h"
#include "terminal/colour_map.h"
#include "testing/pty_session.h"

using terminal::CursesColour;

namespace screenkit::curses {

namespace {

// Indexed by PC colour number, where 1 is blue and 4 is red. Terminal palettes number these two
// the other way round, so entries are compared through CursesColour.
constexpr uint32_t kVgaColours[16] = {0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa,
                                      0xaa5500, 0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55, 0x55ffff,
                                      0xff5555, 0xff55ff, 0xffff55, 0xffffff};

bool IsVga(uint32_t rgb) {
  return std::find(std::begin(kVgaColours), std::end(kVgaColours), rgb) != std::end(kVgaColours);
}

// A colour in an SGR sequence: a palette entry (30-37 and the like as 0-15), or 24-bit.
struct SentColour {
  bool Rgb = false;
  uint32_t Value = 0;  // the entry, or 0xRRGGBB
};

std::vector<SentColour> ColoursSent(const std::string& output) {
  std::vector<SentColour> sent;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 2)) {
    // Stops at the first byte that is neither digit nor semicolon, so a private sequence such as
    // ESC [ ? 25 l ends at the question mark and is passed over, as is one cut off by the end of
    // the output.
    std::size_t end = output.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || output[end] != 'm') continue;
    std::vector<uint32_t> p;
    // The bound includes the final m, so an empty last parameter counts as 0: ESC [ m gives a
    // single 0. The loop's own increment steps over the separator.
    for (std::size_t from = at + 2; from <= end; ++from) {
      std::size_t next = output.find_first_of(";m", from);
      p.push_back(next == from ? 0 : std::stoul(output.substr(from, next - from)));
      from = next;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
      uint32_t n = p[i];
      if ((n >= 30 && n <= 37) || (n >= 40 && n <= 47)) {
        // Foreground and background are not told apart: 34 and 44 both give entry 4.
        sent.push_back({false, n % 10});
      } else if ((n >= 90 && n <= 97) || (n >= 100 && n <= 107)) {
        // The bright ranges follow on from the first eight: 94 and 104 both give 12.
        sent.push_back({false, 8 + n % 10});
      } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
        sent.push_back({false, p[i + 2]});
        // Steps over the operands, or the entry in 38;5;34 would be read again as a colour code of
        // its own.
        i += 2;
      } else if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == 2) {
        // 38;2;255;85;85 becomes 0xff5555.
        sent.push_back({true, p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]});
        i += 4;
      }
    }
  }
  return sent;
}

struct TerminalKind {
  const char* Name;
  std::map<std::string, std::string> Env;
  std::vector<std::string> Args;
  // Asked about each colour in the whole output, the ready line's included, and not just those of
  // the test cells.
  std::function<bool(const SentColour&)> Allowed;       // what may be sent
  std::function<bool(const PtyColour&, int pc)> Shows;  // how PC colour pc shows
};

// Compares channel by channel with a tolerance of 10, so 0x55 (85) still matches 95 and 0xaa (170)
// matches 175. The casts to int keep a negative difference from wrapping round.
bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 10) return false;
  return true;
}

}  // namespace

// Every attribute, fg along a row and bg down the rows; the lit bar is white on grey.
TEST(TerminalColours, EachTerminalGetsItsOwnForm) {
  // Cells count from 1, so fg 15 on bg 1 goes to column 16, row 2; the 41 is the letter A in hex.
  std::vector<std::string> cells;
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg)
      cells.insert(cells.end(), {"--cells", std::to_string(fg + 1) + "," + std::to_string(bg + 1) +
                                                "," + std::to_string(Attribute(fg, bg)) + ",41"});
  // The last two kinds set COLORTERM as well, yet must not send 24-bit colours: the palette option
  // and plain xterm each take precedence. On plain xterm the bright colours fold onto the first
  // eight by pc & 7, so 12 shows as 4, and only 6 itself, not 14, turns to red.
  const TerminalKind kKinds[] = {
      {"xterm-256color",
       {},
       {},
       [](const SentColour& c) { return !c.Rgb && c.Value >= 16 && c.Value <= 255; },
       [](const PtyColour& c, int pc) { return c.Entry >= 16 && Near(c.Rgb, kVgaColours[pc]); }},
      {"COLORTERM=truecolor",
       {{"COLORTERM", "truecolor"}},
       {},
       [](const SentColour& c) { return c.Rgb && IsVga(c.Value); },
       [](const PtyColour& c, int pc) { return c.Entry == -1 && c.Rgb == kVgaColours[pc]; }},
      {"COLORTERM=24bit --terminal-palette",
       {{"COLORTERM", "24bit"}},
       {"--terminal-palette"},
       [](const SentColour& c) { return !c.Rgb && c.Value < 16; },
       [](const PtyColour& c, int pc) { return c.Entry == CursesColour(pc); }},
      {"TERM=xterm",
       {{"TERM", "xterm"}, {"COLORTERM", "truecolor"}},
       {},
       [](const SentColour& c) { return !c.Rgb && c.Value < 8; },
       // Its colour 3 is a yellow: brown comes as the nearer red.
       [](const PtyColour& c, int pc) { return c.Entry == (pc == 6 ? 1 : CursesColour(pc & 7)); }},
  };
  for (const TerminalKind& kind : kKinds) {
    std::vector<std::string> argv = {TERMINAL_PROBE};
    argv.insert(argv.end(), kind.Args.begin(), kind.Args.end());
    argv.insert(argv.end(), cells.begin(), cells.end());
    PtySession pty(argv, "/tmp", kind.Env);
    ASSERT_TRUE(pty.Start());
    // The probe puts this word on row 25 together with the test cells, before it waits for its
    // first key.
    ASSERT_TRUE(pty.WaitFor([](const PtySession& s) { return s.RowText(25).starts_with("ready"); }))
        << kind.Name;
    pty.Settle();
    std::vector<SentColour> sent = ColoursSent(pty.Output());
    // With no colours found, the loop below would pass without checking anything.
    EXPECT_FALSE(sent.empty()) << kind.Name;
    for (const SentColour& colour : sent)
      ASSERT_TRUE(kind.Allowed(colour))
          << kind.Name << " sent " << (colour.Rgb ? "24-bit " : "entry ") << std::hex
          << colour.Value;
    for (int bg = 0; bg < 16; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        PtyCell cell = pty.CellAt(fg + 1, bg + 1);
        // The letter is checked first, so that a cell never drawn is not judged by its colours.
        ASSERT_EQ(cell.Codepoint, U'A') << kind.Name;
        EXPECT_TRUE(kind.Shows(cell.Fg, fg)) << kind.Name << " fg " << fg << " on " << bg;
        EXPECT_TRUE(kind.Shows(cell.Bg, bg)) << kind.Name << " bg " << bg << " under " << fg;
      }
    }
    PtyCell bar = pty.CellAt(16, 8);  // the lit bar: white on light grey
    // Entries 0 to 15 take their shade from the terminal's palette, so RGB values are compared
    // only for 24-bit colours, whose entry is -1, and for entries from 16 up.
    if (bar.Bg.Entry < 0 || bar.Bg.Entry >= 16) {
      EXPECT_TRUE(Near(bar.Bg.Rgb, 0xaaaaaa)) << kind.Name << std::hex << bar.Bg.Rgb;
      EXPECT_EQ(bar.Fg.Rgb, 0xffffffu) << kind.Name;
    }
    // Ctrl-X, code 24, takes the probe out of its key loop so that it ends the terminal session
    // and exits by itself.
    pty.Send("\x18");
    int status = 0;
    EXPECT_TRUE(pty.WaitExit(status)) << kind.Name;
  }
}

}  // namespace screenkit::curses
