#include "menuset/ansi_preview.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "menuset/ansi_driver.h"
#include "menuset/preview_screen.h"
#include "platform/utf8.h"

namespace menuset {

namespace {

bool IsBlank(const PreviewRow& row) {
  return std::all_of(row.begin(), row.end(), [](const PreviewCell& cell) {
    return cell.Ch == ' ' && (cell.Attr >> 4) == 0;
  });
}

std::string BasicColour(int base, int brightBase, int colour) {
  return std::to_string(colour < 8 ? base + colour : brightBase + colour - 8);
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
    case ColourDepth::Direct:
      sgr += ";" + ExtendedColour(38, look.Fg, depth) + ";" + ExtendedColour(48, look.Bg, depth);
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

// Text in its own background's colour is hidden on the PC, as on a monochrome
// adapter; without colours it would show.
bool Hidden(uint8_t attr, const PreviewLook& look) {
  const bool colours = look.Depth && *look.Depth != ColourDepth::Mono;
  return !colours && (attr >> 4) == (attr & 15);
}

void WriteRow(std::ostream& out, const PreviewRow& row, const PreviewLook& look) {
  std::string line;
  int attr = -1;
  for (const PreviewCell& cell : row) {
    if (look.Depth && cell.Attr != attr) line += Style(cell.Attr, *look.Depth);
    attr = cell.Attr;
    AppendCharacter(line, Hidden(cell.Attr, look) ? U' ' : cell.Ch, look.Utf8);
  }
  if (look.Depth) line += "\x1b[0m";  // a scroll clears the next line in the default colours
  if (!look.RowWraps) line += '\n';
  out << line;
}

}  // namespace

void PreviewAnsi(std::span<const uint8_t> start, int64_t bodySize, const PreviewLook& look,
                 std::ostream& out) {
  PreviewScreen screen;
  const std::span<const uint8_t> played = start.first(std::min(start.size(), kPreviewedBytes));
  const bool ended =
      PlayDrawing(played, look.Utf8, [&screen](std::string_view input) { screen.Feed(input); });

  const std::deque<PreviewRow>& scrolled = screen.Scrolled();
  std::vector<PreviewRow> rows = screen.Rows();
  while (!rows.empty() && IsBlank(rows.back())) rows.pop_back();
  std::size_t shownScrolled = scrolled.size();
  if (rows.empty())
    while (shownScrolled > 0 && IsBlank(scrolled[shownScrolled - 1])) --shownScrolled;

  if (screen.Dropped() > 0)
    out << "[" << screen.Dropped() << " earlier lines scrolled away: the preview keeps the last "
        << kKeptScrolledLines << "]\n";
  for (std::size_t line = 0; line < shownScrolled; ++line) WriteRow(out, scrolled[line], look);
  for (const PreviewRow& row : rows) WriteRow(out, row, look);
  const int64_t leftOut = bodySize - static_cast<int64_t>(played.size());
  if (!ended && leftOut > 0)
    out << "[the preview ends after " << played.size() << " bytes: the other " << leftOut
        << " bytes of the entry were left out]\n";
}

}  // namespace menuset
