// The frame writer against a terminal: two cell screens built from the input (fills,
// single cells and noise, every glyph and attribute, column 80 and row 25 included)
// are drawn on each kind of terminal at several sizes, the first whole and then the
// change to the second; libvterm, started blank at the same size, must show each
// screen cell for cell, centred or one row up, with the rest blank. Once more for a
// terminal without repeat and erase, where any such sequence is lost on the way.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/cp437.h"
#include "screenkit/cell_screen.h"
#include "screenkit/curses/frame_writer.h"
#include "screenkit/curses/glyph_table.h"
#include "screenkit/curses/screen_place.h"
#include "terminal/colour_map.h"
#include "terminal/terminal_caps.h"
#include "testing/vterm_screen.h"

using screenkit::Cell;
using screenkit::CellScreen;
using screenkit::CursorShape;
using screenkit::kScreenColumns;
using screenkit::kScreenRows;
using screenkit::curses::FrameWriter;
using screenkit::curses::GlyphTable;
using screenkit::curses::MakeGlyphTable;
using screenkit::curses::PlaceFor;
using screenkit::curses::ScreenPlace;
using screenkit::curses::WindowSize;
using screenkit::curses::WrittenGlyph;
using terminal::CellLook;
using terminal::ColourDepth;
using terminal::LookOf;
using terminal::TerminalCaps;
using terminal::TerminalCapsOf;

namespace {

struct KindRow {
  const char* Term;
  const char* Locale;
  ColourDepth Depth;
};

// The kinds the programs draw on: VGA colours, the terminal's 16 and 8, the console,
// monochrome; UTF-8 and not; with and without bce, rep, xenl.
constexpr KindRow kKindRows[] = {
    {"xterm-256color", "C.UTF-8", ColourDepth::Palette256},
    {"xterm-256color", "C.UTF-8", ColourDepth::Direct},
    {"xterm-256color", "C", ColourDepth::Palette256},
    {"xterm-256color", "C.UTF-8", ColourDepth::Sixteen},
    {"xterm", "C", ColourDepth::Eight},
    {"linux", "C.UTF-8", ColourDepth::Eight},
    {"linux", "C", ColourDepth::Eight},
    {"vt100", "C", ColourDepth::Mono},
    {"xterm-256color", "C.UTF-8", ColourDepth::Mono},
    {"screen", "C.UTF-8", ColourDepth::Eight},
    {"tmux-256color", "C", ColourDepth::Direct},
    {"konsole-256color", "C.UTF-8", ColourDepth::Palette256},
    {"ansi", "C", ColourDepth::Eight},
};

constexpr WindowSize kSizes[] = {{80, 25}, {80, 24}, {81, 26}, {120, 40}, {100, 24}};

struct Kind {
  KindRow Row;
  TerminalCaps Caps;
  GlyphTable Glyphs;
  bool Utf8;
  uint32_t Shown[256];  // what the terminal shows for each code alone
};

bool IsUtf8(const char* locale) {
  return std::string(locale).find("UTF-8") != std::string::npos;
}

std::vector<Kind> MakeKinds() {
  std::vector<Kind> kinds;
  for (const KindRow& row : kKindRows) {
    auto caps = TerminalCapsOf(row.Term);
    Require(caps.has_value(), "a terminal type of the fuzz target is not installed");
    Require(std::setlocale(LC_CTYPE, row.Locale) != nullptr, "a locale is missing");
    Kind kind{row, *caps, MakeGlyphTable(caps->Acsc), IsUtf8(row.Locale), {}};
    for (int code = 0; code < 256; ++code) {
      const WrittenGlyph& glyph = kind.Glyphs[code];
      VtermScreen alone(4, 1, kind.Utf8);
      alone.Feed(kind.Caps.Enacs + (glyph.LineDrawing ? kind.Caps.Smacs : "") + glyph.Bytes);
      kind.Shown[code] = alone.CellAt(1, 1).Codepoint;
    }
    kinds.push_back(std::move(kind));
  }
  std::setlocale(LC_CTYPE, "C");
  return kinds;
}

// Reads the input as drawing steps of seven bytes; a step of kind 4 ends the screen.
class Steps {
 public:
  Steps(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Draws on screen until the end of this screen's steps.
  void Draw(CellScreen& screen) {
    while (at_ + 7 <= size_) {
      const uint8_t* s = data_ + at_;
      at_ += 7;
      int x = 1 + s[1] % kScreenColumns, y = 1 + s[2] % kScreenRows;
      int x2 = std::min(kScreenColumns, x + s[3] % kScreenColumns);
      int y2 = std::min(kScreenRows, y + s[4] % kScreenRows);
      switch (s[0] % 5) {
        case 0:
          Fill(screen, x, y, x2, y2, [&](int, int) { return Cell{s[5], s[6]}; });
          break;
        case 1:
          screen.At(x, y) = {s[5], s[6]};
          break;
        case 2: {
          uint32_t seed = s[5] << 8 | s[6];
          Fill(screen, x, y, x2, y2, [&](int, int) {
            seed = seed * 1103515245u + 12345u;
            return Cell{uint8_t(seed >> 16), uint8_t(seed >> 24)};
          });
          break;
        }
        case 3:
          screen.Cursor = {x, y, s[5] & 1 ? CursorShape::Hidden : CursorShape::Normal};
          break;
        default:
          return;
      }
    }
  }

 private:
  template <typename Make>
  static void Fill(CellScreen& screen, int x1, int y1, int x2, int y2, Make make) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) screen.At(x, y) = make(x, y);
  }
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool Blank(uint32_t codepoint) {
  return codepoint == 0 || codepoint == U' ' || codepoint == 0xa0;
}

bool SameColour(const PtyColour& shown, int wanted, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct:
      return !shown.Default && shown.Entry < 0 && shown.Rgb == uint32_t(wanted);
    case ColourDepth::Mono:
      return shown.Default;
    default:
      return !shown.Default && shown.Entry == wanted;
  }
}

// What the eye sees of a cell: a blank shows only its background and underline.
// Null when it shows cell, else what differs.
const char* Difference(const Kind& kind, const PtyCell& shown, const Cell& cell) {
  const ColourDepth depth = kind.Row.Depth;
  const CellLook look = LookOf(cell.Attr, depth);
  const uint32_t glyph = kind.Shown[cell.Ch];
  if (Blank(shown.Codepoint) != Blank(glyph)) return "a blank and a glyph differ";
  if (shown.Underline != look.Underline) return "the underline differs";
  if (shown.Reverse != look.Reverse) return "reverse video differs";
  if (!SameColour(shown.Bg, look.Bg, depth)) return "a background differs";
  if (Blank(glyph)) return nullptr;
  if (shown.Codepoint != glyph) return "a glyph differs";
  if (!SameColour(shown.Fg, look.Fg, depth)) return "a foreground differs";
  if (shown.Bold != look.Bold) return "bold differs";
  return nullptr;
}

// The screen shows screen where place puts it, and blank default cells around it.
void CheckShows(const Kind& kind, const VtermScreen& terminal, const CellScreen& screen,
                ScreenPlace place, bool lastCellLeft) {
  for (int row = 1; row <= terminal.Rows(); ++row) {
    for (int column = 1; column <= terminal.Columns(); ++column) {
      const PtyCell shown = terminal.CellAt(column, row);
      int x = column - place.Left, y = row - place.Top + place.FirstRow - 1;
      if (!CellScreen::Contains(x, y) || y < place.FirstRow) {
        Require(Blank(shown.Codepoint) && shown.Bg.Default && !shown.Reverse,
                "a cell outside the screen is not blank");
        continue;
      }
      if (lastCellLeft && x == kScreenColumns && y == kScreenRows) continue;
      if (const char* difference = Difference(kind, shown, screen.At(x, y))) {
        std::fprintf(stderr, "%s, %s: cell %d,%d (code %d, attribute %d) shows U+%04X\n",
                     kind.Row.Term, kind.Row.Locale, x, y, screen.At(x, y).Ch, screen.At(x, y).Attr,
                     unsigned(shown.Codepoint));
        Require(false, difference);
      }
    }
  }
  int cursorRow = std::max(screen.Cursor.Y, place.FirstRow);
  Require(terminal.CursorColumn() == place.Left + screen.Cursor.X &&
              terminal.CursorRow() == place.Top + cursorRow - place.FirstRow + 1,
          "the cursor is not where the screen has it");
}

// CSI parameters then final: the repeat (b) and the erase (X) taken out, as by a
// terminal that knows neither.
std::string WithoutRepeatAndErase(const std::string& bytes) {
  std::string kept;
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes.compare(at, 2, "\x1b[") == 0) {
      std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
      if (end != std::string::npos && (bytes[end] == 'b' || bytes[end] == 'X')) {
        at = end + 1;
        continue;
      }
    }
    kept.push_back(bytes[at++]);
  }
  return kept;
}

bool HasRepeat(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 2)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'b') return true;
  }
  return false;
}

void Run(const Kind& kind, WindowSize size, bool bare, const CellScreen& first,
         const CellScreen& second) {
  TerminalCaps caps = kind.Caps;
  if (bare) {
    caps.Rep.clear();
    caps.Ech.clear();
  }
  FrameWriter writer(kind.Row.Depth, caps, kind.Glyphs, !kind.Utf8);
  const ScreenPlace place = PlaceFor(size);
  writer.Place(size, place);
  const bool lastCellLeft = caps.Am && !caps.Xenl && caps.Rmam.empty() &&
                            place.Left + kScreenColumns == size.Columns &&
                            place.Top + kScreenRows - place.FirstRow + 1 == size.Rows;
  VtermScreen terminal(size.Columns, size.Rows, kind.Utf8);
  terminal.Feed(caps.Enacs);
  const CellScreen* shown = nullptr;
  for (const CellScreen* screen : {&first, &second}) {
    std::string bytes = writer.Frame(shown, *screen);
    if (kind.Utf8) Require(!HasRepeat(bytes), "a repeat in a UTF-8 locale");
    terminal.Feed(bare ? WithoutRepeatAndErase(bytes) : bytes);
    CheckShows(kind, terminal, *screen, place, lastCellLeft);
    shown = screen;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::vector<Kind> kInds = MakeKinds();
  if (size < 2) return 0;
  const Kind& kind = kInds[data[0] % kInds.size()];
  const WindowSize windowSize = kSizes[data[1] % std::size(kSizes)];
  Steps steps(data + 2, size - 2);
  CellScreen first;
  steps.Draw(first);
  CellScreen second = first;
  steps.Draw(second);
  for (bool bare : {false, true}) Run(kind, windowSize, bare, first, second);
  return 0;
}
