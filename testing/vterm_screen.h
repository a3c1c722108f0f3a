// libvterm as the terminal: bytes in, the emulated screen's cells out. The pty tests
// read it; the renderer's tests and fuzz target feed it in-process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A colour as the program sent it.
struct PtyColour {
  bool Default = true;  // the terminal's default colour
  int Entry = -1;       // the palette entry 0-255 sent, -1 for a 24-bit colour
  uint32_t Rgb = 0;     // 0xRRGGBB: the 24-bit colour, or that of an entry 16-255
  bool operator==(const PtyColour&) const = default;
};

struct PtyCell {
  uint32_t Codepoint = 0;  // 0 for an empty cell
  // The colour as one of the terminal's 16 (0-15, the terminal's order): an entry
  // 0-15 itself, an entry 16-255 or a 24-bit colour as the VGA colour nearest to it;
  // -1 for the default.
  int FgIndex = -1;
  int BgIndex = -1;
  PtyColour Fg;
  PtyColour Bg;
  bool Bold = false;
  bool Reverse = false;
  bool Underline = false;
  bool Blink = false;
};

class VtermScreen {
 public:
  // reply gets what the terminal answers to the program's queries.
  VtermScreen(int columns, int rows, bool utf8 = true,
              std::function<void(std::string_view)> reply = {});
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Columns and rows from 1.
  PtyCell CellAt(int column, int row) const;
  // UTF-8, without the blanks at the row's end.
  std::string RowText(int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int columns_;
  int rows_;
  bool cursorVisible_ = true;
};
