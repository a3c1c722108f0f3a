// Writes the frames of the cell screen itself, in the VGA's colours (256-colour
// entries or 24-bit values). Curses has no call for 24-bit colour, and it sends both
// colours at every change and resets them after every frame: with these long
// sequences that is too many bytes for a window opened over a slow link.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/colour_map.h"
#include "screenkit/cell_screen.h"

// The terminal's own sequences the writer needs (terminfo strings, unexpanded).
struct FrameCaps {
  std::string Cup;    // move to a row and column
  std::string Cuf;    // move right a number of columns; may be empty
  std::string Smacs;  // line-drawing characters on and off
  std::string Rmacs;
  bool Repeat = false;  // CSI n b repeats the (single-byte) character before it n times
  std::string Ech;      // blank a number of cells in the colours set; empty without bce
};

// How a code page 437 character goes out: its bytes in the locale, or the terminal's
// line-drawing letter.
struct WrittenGlyph {
  std::string Bytes = " ";
  bool LineDrawing = false;
};

class FrameWriter {
 public:
  FrameWriter() = default;
  FrameWriter(ColourDepth depth, FrameCaps caps, const std::array<WrittenGlyph, 256>& glyphs);

  // The bytes that take the terminal from shown to screen and leave the cursor at
  // screen's cursor. Without shown every cell is written, and the terminal is taken
  // to have normal attributes and the cursor anywhere.
  std::string Frame(const CellScreen* shown, const CellScreen& screen);

 private:
  // What the terminal has now.
  struct Held {
    int X = 0;  // 0 when the cursor's place is not known
    int Y = 0;
    bool LookKnown = false;
    CellLook Look;
    bool LineDrawing = false;
  };

  // The changed cells row by row, all of them or those of one look only.
  void WriteCells(const CellScreen* shown, const CellScreen& screen, const CellLook* only);
  std::vector<CellLook> ChangedLooks(const CellScreen& shown, const CellScreen& screen) const;
  void MoveTo(int x, int y, const CellScreen& screen);
  void Write(const Cell& cell, int count);
  bool Erase(const WrittenGlyph& glyph, int count);
  void SetLook(const CellLook& look);
  std::string Colour(int selector, int colour) const;

  ColourDepth depth_ = ColourDepth::Palette256;
  FrameCaps caps_;
  std::array<WrittenGlyph, 256> glyphs_;
  std::string out_;
  Held held_;
};
