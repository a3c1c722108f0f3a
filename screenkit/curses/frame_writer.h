// The one renderer: writes the frames of the cell screen on every kind of terminal,
// sending only what changed, through the capabilities of one TerminalCaps. It never
// writes past the screen's column 80, never sends a repeat where the output is UTF-8,
// erases only where the terminal fills with the colours set or they are its default,
// and keeps out of a last cell that would scroll the terminal.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "screenkit/cell_screen.h"
#include "screenkit/curses/glyph_table.h"
#include "screenkit/curses/screen_place.h"
#include "terminal/colour_writer.h"
#include "terminal/terminal_caps.h"

namespace screenkit::curses {

class FrameWriter {
 public:
  FrameWriter() = default;
  // repeat: the repeat of terminfo's rep may be sent (never in a UTF-8 locale).
  FrameWriter(terminal::ColourDepth depth, terminal::TerminalCaps caps, const GlyphTable& glyphs,
              bool repeat);

  // The terminal's size and where the screen stands on it; the next frame is whole.
  void Place(WindowSize terminal, ScreenPlace place);

  // The bytes that take the terminal from shown to screen and leave the cursor at
  // screen's cursor. Without shown the terminal is cleared to its default colours
  // and every cell written, whatever state the terminal was in.
  std::string Frame(const CellScreen* shown, const CellScreen& screen);

 private:
  // What the terminal has now; nullopt where it is not known.
  struct Held {
    int X = 0;  // screen column, 0 when the cursor's place is not known
    int Y = 0;
    bool AtMargin = false;  // X is 0 as column 80 was written, but the row is Y
    std::optional<terminal::CellLook> Look;
    std::optional<bool> LineDrawing;
    bool Reset = false;  // attributes off and the terminal's own colours, as after sgr0
  };
  // The cells of one look in one character set; blanks go with a look that shows them
  // alike, outside line drawing.
  struct Pass {
    terminal::CellLook Look;
    bool LineDrawing = false;
    bool operator==(const Pass&) const = default;
  };
  struct Passes {
    std::vector<Pass> Looks;
    std::array<int, kScreenColumns * kScreenRows> Of;  // each cell's, -1 where unchanged
  };
  using Written = std::array<bool, kScreenColumns * kScreenRows>;

  // The changed cells by rows (without passes), or those of each pass of order in
  // turn; then the cursor put in place.
  void WriteInOrder(const CellScreen* shown, const CellScreen& screen, const Passes* passes,
                    const std::vector<int>& order);
  void WriteCells(const CellScreen* shown, const CellScreen& screen, const Passes* passes, int pass,
                  Written& written);
  std::vector<std::vector<int>> Orders(const Passes& passes, const Held& start,
                                       const CellScreen& screen) const;
  std::optional<Passes> ChangedPasses(const CellScreen* shown, const CellScreen& screen) const;
  bool Changed(const CellScreen* shown, const CellScreen& screen, int x, int y) const;
  // Equal, or both blanks that show alike (see Changed).
  bool ShowsAlike(const Cell& a, const Cell& b) const;
  bool IsBlank(uint8_t ch) const;
  void MoveTo(int x, int y, const CellScreen& screen);
  std::string Cup(int x, int y) const;
  std::string RowMove(int y) const;
  std::string ColumnMove(int x, const CellScreen& screen, int y) const;
  std::string FromRowStart(int x, const CellScreen& screen, int y) const;
  std::optional<std::string> Rewritten(int from, int x, int y, const CellScreen& screen) const;
  void Write(const Cell& cell, int count, bool moreOnRow);
  void WriteLastCell(const Cell& cell);
  std::string Copies(const WrittenGlyph& glyph, int count) const;
  bool Repeatable(const WrittenGlyph& glyph) const;
  bool Erasable(const terminal::CellLook& look, const WrittenGlyph& glyph) const;
  void SetLook(const terminal::CellLook& look);
  void SetLineDrawing(bool on);
  bool Sgr0EndsLineDrawing() const;
  bool IsLastCell(int x, int y) const;

  terminal::ColourDepth depth_ = terminal::ColourDepth::Palette256;
  terminal::TerminalCaps caps_;
  terminal::ColourWriter colours_;
  GlyphTable glyphs_;
  bool repeat_ = false;
  WindowSize terminal_{kScreenColumns, kScreenRows};
  ScreenPlace place_;
  std::string out_;
  Held held_;
};

}  // namespace screenkit::curses
