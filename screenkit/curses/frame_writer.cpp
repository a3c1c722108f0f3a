#include "screenkit/curses/frame_writer.h"

#include <curses.h>

#include <utility>

namespace {

std::string Expand(const std::string& cap, int a, int b = 0) {
  const char* bytes = cap.empty() ? nullptr : tiparm(cap.c_str(), a, b);
  return bytes ? bytes : "";
}

}  // namespace

FrameWriter::FrameWriter(ColourDepth depth, FrameCaps caps,
                         const std::array<WrittenGlyph, 256>& glyphs)
    : depth_(depth), caps_(std::move(caps)), glyphs_(glyphs) {}

std::string FrameWriter::Frame(const CellScreen* shown, const CellScreen& screen) {
  out_.clear();
  if (shown == nullptr) {
    x_ = 0;
    lookKnown_ = false;
    lineDrawing_ = false;
  }
  auto changed = [&](int x, int y) {
    return shown == nullptr || shown->At(x, y) != screen.At(x, y);
  };
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns;) {
      if (!changed(x, y)) {
        ++x;
        continue;
      }
      const Cell& cell = screen.At(x, y);
      int count = 1;
      while (x + count <= kScreenColumns && changed(x + count, y) &&
             screen.At(x + count, y) == cell)
        ++count;
      MoveTo(x, y, screen);
      Write(cell, count);
      x += count;
    }
  }
  if (x_ != screen.Cursor.X || y_ != screen.Cursor.Y) {
    out_ += Expand(caps_.Cup, screen.Cursor.Y - 1, screen.Cursor.X - 1);
    x_ = screen.Cursor.X;
    y_ = screen.Cursor.Y;
  }
  return out_;
}

// Along a row, a few unchanged cells already in the colours set are written again
// when that is shorter than a move over them.
void FrameWriter::MoveTo(int x, int y, const CellScreen& screen) {
  if (x_ == x && y_ == y) return;
  bool along = x_ > 0 && y_ == y && x > x_;
  std::string move =
      along && !caps_.Cuf.empty() ? Expand(caps_.Cuf, x - x_) : Expand(caps_.Cup, y - 1, x - 1);
  if (along && lookKnown_) {
    std::string cells;
    for (int at = x_; at < x && cells.size() <= move.size(); ++at) {
      const Cell& cell = screen.At(at, y);
      const WrittenGlyph& glyph = glyphs_[cell.Ch];
      if (LookOf(cell.Attr, depth_) != look_ || glyph.LineDrawing != lineDrawing_) break;
      cells += glyph.Bytes;
      if (at + 1 == x && cells.size() <= move.size()) move = cells;
    }
  }
  out_ += move;
  x_ = x;
  y_ = y;
}

void FrameWriter::Write(const Cell& cell, int count) {
  const WrittenGlyph& glyph = glyphs_[cell.Ch];
  SetLook(LookOf(cell.Attr, depth_));
  if (glyph.LineDrawing != lineDrawing_) {
    out_ += glyph.LineDrawing ? caps_.Smacs : caps_.Rmacs;
    lineDrawing_ = glyph.LineDrawing;
  }
  out_ += glyph.Bytes;
  // A repeat that leaves the cursor in the last column makes libvterm (the terminal
  // of vim and neovim) wrap the next character: the last copy is written out there.
  int repeated = x_ + count - 1 == kScreenColumns - 1 ? count - 2 : count - 1;
  std::string repeat = "\x1b[" + std::to_string(repeated) + "b";
  if (caps_.Repeat && repeated > 0 && repeat.size() < glyph.Bytes.size() * repeated) {
    out_ += repeat;
    for (int i = 1 + repeated; i < count; ++i) out_ += glyph.Bytes;
  } else {
    for (int i = 1; i < count; ++i) out_ += glyph.Bytes;
  }
  x_ += count;
  if (x_ > kScreenColumns) x_ = 0;  // at the margin the terminals differ
}

void FrameWriter::SetLook(const CellLook& look) {
  if (lookKnown_ && look == look_) return;
  std::string params;
  if (!lookKnown_ || look.Fg != look_.Fg) params = Colour(38, look.Fg);
  if (!lookKnown_ || look.Bg != look_.Bg)
    params += (params.empty() ? "" : ";") + Colour(48, look.Bg);
  out_ += "\x1b[" + params + "m";
  look_ = look;
  lookKnown_ = true;
}

std::string FrameWriter::Colour(int selector, int colour) const {
  if (depth_ != ColourDepth::Direct)
    return std::to_string(selector) + ";5;" + std::to_string(colour);
  return std::to_string(selector) + ";2;" + std::to_string((colour >> 16) & 255) + ";" +
         std::to_string((colour >> 8) & 255) + ";" + std::to_string(colour & 255);
}
