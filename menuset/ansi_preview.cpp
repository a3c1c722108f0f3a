#include "menuset/ansi_preview.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <string>

#include "menuset/ansi_driver.h"
#include "platform/utf8.h"

namespace menuset {

namespace {

// A cell as the PC holds it, but with the character already in Unicode.
constexpr uint8_t kPlain = DriverPen{}.Attribute();

struct PreviewCell {
  char32_t Ch = ' ';
  uint8_t Attr = kPlain;
};
using PreviewRow = std::array<PreviewCell, kPreviewColumns>;

// The emulator's palette entries 0-15 are PC colours (the driver sends them so); a
// cell it never drew on has its defaults, the PC's light grey on black.
int PcColour(const VTermColor& colour, int whenDefault) {
  return VTERM_COLOR_IS_INDEXED(&colour) && !VTERM_COLOR_IS_DEFAULT_FG(&colour) &&
                 !VTERM_COLOR_IS_DEFAULT_BG(&colour)
             ? colour.indexed.idx & 15
             : whenDefault;
}

PreviewCell CellOf(const VTermScreenCell& cell) {
  return {
      cell.chars[0] == 0 ? PreviewCell{}.Ch : cell.chars[0],
      static_cast<uint8_t>(PcColour(cell.bg, kPlain >> 4) * 16 + PcColour(cell.fg, kPlain & 15))};
}

struct Emulator {
  std::unique_ptr<VTerm, decltype(&vterm_free)> Vt{vterm_new(kPreviewRows, kPreviewColumns),
                                                   vterm_free};
  VTermScreen* Screen = nullptr;
  VTermScreenCallbacks Callbacks{};
  std::deque<PreviewRow> Scrolled;  // the newest kKeptScrolledLines
  std::size_t Dropped = 0;

  Emulator();
  PreviewRow ScreenRow(int row) const;
};

PreviewRow& NewScrolledLine(Emulator& emulator) {
  if (emulator.Scrolled.size() == kKeptScrolledLines) {
    emulator.Scrolled.pop_front();
    ++emulator.Dropped;
  }
  return emulator.Scrolled.emplace_back();
}

int KeepScrolledLine(int columns, const VTermScreenCell* cells, void* user) {
  PreviewRow& row = NewScrolledLine(*static_cast<Emulator*>(user));
  for (int column = 0; column < std::min(columns, kPreviewColumns); ++column)
    row[column] = CellOf(cells[column]);
  return 1;
}

void KeepBlankLines(Emulator& emulator, std::size_t count, uint8_t attr) {
  const std::size_t kept = std::min(count, kKeptScrolledLines);
  emulator.Dropped += count - kept;
  for (std::size_t line = 0; line < kept; ++line)
    NewScrolledLine(emulator).fill(PreviewCell{PreviewCell{}.Ch, attr});
}

Emulator::Emulator() {
  VTerm* vt = Vt.get();
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(
      vt, [](const char*, std::size_t, void*) {}, nullptr);  // answers to queries go nowhere
  Screen = vterm_obtain_screen(vt);
  Callbacks.sb_pushline = KeepScrolledLine;
  vterm_screen_set_callbacks(Screen, &Callbacks, this);
  vterm_screen_reset(Screen, 1);
}

PreviewRow Emulator::ScreenRow(int row) const {
  PreviewRow cells;
  for (int column = 0; column < kPreviewColumns; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(Screen, VTermPos{row, column}, &cell);
    cells[column] = CellOf(cell);
  }
  return cells;
}

bool IsBlank(const PreviewRow& row) {
  return std::all_of(row.begin(), row.end(), [](const PreviewCell& cell) {
    return cell.Ch == ' ' && (cell.Attr >> 4) == 0;
  });
}

std::string BasicColour(int base, int brightBase, int colour) {
  return std::to_string(colour < 8 ? base + colour : brightBase + colour - 8);
}

std::string DirectColour(int selector, int rgb) {
  return std::to_string(selector) + ";2;" + std::to_string((rgb >> 16) & 255) + ";" +
         std::to_string((rgb >> 8) & 255) + ";" + std::to_string(rgb & 255);
}

// An attribute in the terminal's form, from the reset state. LangFiler's underline
// in mono marks its input fields, which art has none of.
std::string Style(uint8_t attr, ColourDepth depth) {
  const CellLook look = LookOf(attr, depth);
  std::string sgr = "\x1b[0";
  if (look.Bold) sgr += ";1";
  if (look.Reverse) sgr += ";7";
  switch (depth) {
    case ColourDepth::Mono:
      break;
    case ColourDepth::Eight:
    case ColourDepth::Sixteen:
      sgr += ";" + BasicColour(30, 90, look.Fg) + ";" + BasicColour(40, 100, look.Bg);
      break;
    case ColourDepth::Palette256:
      sgr += ";38;5;" + std::to_string(look.Fg) + ";48;5;" + std::to_string(look.Bg);
      break;
    case ColourDepth::Direct:
      sgr += ";" + DirectColour(38, look.Fg) + ";" + DirectColour(48, look.Bg);
      break;
  }
  return sgr + "m";
}

// Only printable characters leave: the emulator keeps no controls, and this makes
// sure of it.
void AppendCharacter(std::string& out, char32_t ch, bool utf8) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (!utf8 && ch >= 0x80)) ch = '?';
  utf8::Append(out, ch);
}

void WriteRow(std::ostream& out, const PreviewRow& row, const PreviewLook& look) {
  std::string line;
  int attr = -1;
  for (const PreviewCell& cell : row) {
    if (look.Depth && cell.Attr != attr) line += Style(cell.Attr, *look.Depth);
    attr = cell.Attr;
    AppendCharacter(line, cell.Ch, look.Utf8);
  }
  if (look.Depth) line += "\x1b[0m";  // a scroll clears the next line in the default colours
  out << line << '\n';
}

}  // namespace

void PreviewAnsi(std::span<const uint8_t> start, int64_t bodySize, const PreviewLook& look,
                 std::ostream& out) {
  Emulator emulator;
  const std::span<const uint8_t> played = start.first(std::min(start.size(), kPreviewedBytes));
  const Emulation emulation{
      [&emulator](std::string_view input) {
        vterm_input_write(emulator.Vt.get(), input.data(), input.size());
      },
      [&emulator](std::size_t count, uint8_t attr) { KeepBlankLines(emulator, count, attr); }};
  const bool ended = PlayDrawing(played, look.Utf8, emulation);
  vterm_screen_flush_damage(emulator.Screen);

  std::vector<PreviewRow> screen;
  for (int row = 0; row < kPreviewRows; ++row) screen.push_back(emulator.ScreenRow(row));
  while (!screen.empty() && IsBlank(screen.back())) screen.pop_back();
  if (screen.empty())
    while (!emulator.Scrolled.empty() && IsBlank(emulator.Scrolled.back()))
      emulator.Scrolled.pop_back();

  if (emulator.Dropped > 0)
    out << "[" << emulator.Dropped << " earlier lines scrolled away: the preview keeps the last "
        << kKeptScrolledLines << "]\n";
  for (const PreviewRow& row : emulator.Scrolled) WriteRow(out, row, look);
  for (const PreviewRow& row : screen) WriteRow(out, row, look);
  const int64_t leftOut = bodySize - static_cast<int64_t>(played.size());
  if (!ended && leftOut > 0)
    out << "[the preview ends after " << played.size() << " bytes: the other " << leftOut
        << " bytes of the entry were left out]\n";
}

}  // namespace menuset
