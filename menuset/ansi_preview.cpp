#include "menuset/ansi_preview.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "menuset/ansi_driver.h"
#include "menuset/preview_screen.h"
#include "menuset/sauce_record.h"
#include "platform/cp437.h"
#include "platform/escaped_text.h"
#include "platform/utf8.h"
#include "terminal/colour_writer.h"

using terminal::CellLook;
using terminal::ColourDepth;
using terminal::LookOf;
using terminal::SgrOf;

namespace menuset {

namespace {

bool IsBlank(const PreviewRow& row) {
  return std::all_of(row.begin(), row.end(), [](const PreviewCell& cell) {
    return cell.Ch == ' ' && (cell.Attr >> 4) == 0;
  });
}

// A cell's colours in the terminal's form, from the reset state. LangFiler's underline
// in mono marks its input fields, which art has none of.
std::string Style(const PreviewCell& cell, ColourDepth depth, bool blinks) {
  CellLook look = LookOf(cell.Attr, depth);
  look.Underline = false;
  return SgrOf(look, depth, cell.Blink && blinks);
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

// The first columns cells of a row.
void WriteRow(std::ostream& out, const PreviewRow& row, std::size_t columns,
              const PreviewLook& look) {
  std::string line;
  const PreviewCell* pen = nullptr;
  for (const PreviewCell& cell : std::span(row).first(columns)) {
    if (look.Depth && (!pen || cell.Attr != pen->Attr || cell.Blink != pen->Blink))
      line += Style(cell, *look.Depth, look.Blinks);
    pen = &cell;
    AppendCharacter(line, Hidden(cell.Attr, look) ? U' ' : cell.Ch, look.Utf8);
  }
  if (look.Depth) line += "\x1b[0m";  // a scroll clears the next line in the default colours
  const bool wraps = look.WrapsAtOnce && look.WindowColumns > 0 &&
                     static_cast<int>(columns) % look.WindowColumns == 0;
  if (!wraps) line += '\n';
  out << line;
}

// A field of the record as the terminal shows it: code page 437, controls escaped.
std::string ShownText(const std::string& field, bool utf8) {
  std::string text;
  for (const char c : field) {
    const auto code = static_cast<uint8_t>(c);
    if (code < 0x20 || code == 0x7F)
      text.push_back(c);
    else if (utf8)
      utf8::Append(text, cp437::ToUnicode(code));
    else
      text.push_back(code < 0x80 ? c : cp437::AsciiLookAlike(code));
  }
  return Escaped(text);
}

// "Title by Author (Group)", each part only where the record fills it.
std::string SauceLine(const SauceRecord& sauce, bool utf8) {
  std::string line = ShownText(sauce.Title, utf8);
  const auto add = [&line](const std::string& part) { line += (line.empty() ? "" : " ") + part; };
  if (!sauce.Author.empty()) add("by " + ShownText(sauce.Author, utf8));
  if (!sauce.Group.empty()) add("(" + ShownText(sauce.Group, utf8) + ")");
  return line;
}

// The width the art is drawn at: 80 columns unless the record gives more.
int ArtColumns(const std::optional<SauceRecord>& sauce) {
  return sauce && sauce->Columns > kPreviewColumns ? std::min(sauce->Columns, kWidestArt)
                                                   : kPreviewColumns;
}

}  // namespace

void PreviewAnsi(std::span<const uint8_t> start, int64_t bodySize, const PreviewLook& look,
                 std::ostream& out, std::span<const uint8_t> bodyEnd) {
  const bool whole = static_cast<int64_t>(start.size()) >= bodySize;
  const std::optional<SauceRecord> sauce = FindSauce(whole ? start : bodyEnd);
  const int64_t drawingSize = bodySize - static_cast<int64_t>(sauce ? sauce->Size : 0);
  const int columns = ArtColumns(sauce);
  const int shownColumns = look.WindowColumns >= columns ? columns : kPreviewColumns;

  PreviewScreen screen(columns);
  const std::span<const uint8_t> played =
      start.first(std::min({start.size(), kPreviewedBytes,
                            static_cast<std::size_t>(std::max<int64_t>(drawingSize, 0))}));
  const DrawingWay way{
      .Utf8 = look.Utf8, .Ice = look.Ice || (sauce && sauce->Ice), .Columns = columns};
  const bool ended =
      PlayDrawing(played, way, [&screen](std::string_view input) { screen.Feed(input); });

  const std::deque<PreviewRow>& scrolled = screen.Scrolled();
  std::vector<PreviewRow> rows = screen.Rows();
  while (!rows.empty() && IsBlank(rows.back())) rows.pop_back();
  std::size_t shownScrolled = scrolled.size();
  if (rows.empty())
    while (shownScrolled > 0 && IsBlank(scrolled[shownScrolled - 1])) --shownScrolled;

  if (screen.Dropped() > 0)
    out << "[" << screen.Dropped() << " earlier lines scrolled away: the preview keeps the last "
        << kKeptScrolledLines << "]\n";
  const auto shown = static_cast<std::size_t>(shownColumns);
  for (std::size_t line = 0; line < shownScrolled; ++line)
    WriteRow(out, scrolled[line], shown, look);
  for (const PreviewRow& row : rows) WriteRow(out, row, shown, look);
  if (sauce && look.SauceLine) {
    const std::string line = SauceLine(*sauce, look.Utf8);
    if (!line.empty()) out << line << '\n';
  }
  const int artColumns = sauce ? std::max(sauce->Columns, columns) : columns;
  if (shownColumns < artColumns)
    out << "[the art is " << artColumns << " columns wide: the first " << shownColumns
        << " are shown]\n";
  const int64_t leftOut = drawingSize - static_cast<int64_t>(played.size());
  if (!ended && leftOut > 0)
    out << "[the preview ends after " << played.size() << " bytes: the other " << leftOut
        << " bytes of the entry were left out]\n";
}

}  // namespace menuset
