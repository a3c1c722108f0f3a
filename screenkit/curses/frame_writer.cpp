#include "screenkit/curses/frame_writer.h"

#include <curses.h>

#include <algorithm>
#include <utility>

namespace {

std::string Expand(const std::string& cap, int a, int b = 0) {
  const char* bytes = cap.empty() ? nullptr : tiparm(cap.c_str(), a, b);
  return bytes ? bytes : "";
}

bool Changed(const CellScreen* shown, const CellScreen& screen, int x, int y) {
  return shown == nullptr || shown->At(x, y) != screen.At(x, y);
}

}  // namespace

FrameWriter::FrameWriter(ColourDepth depth, FrameCaps caps,
                         const std::array<WrittenGlyph, 256>& glyphs)
    : depth_(depth), caps_(std::move(caps)), glyphs_(glyphs) {}

// A whole screen row by row, so that it fills from the top as a screen does. Changes
// row by row too, or one colour after the other where that is shorter: a window's
// shadow beside its frame would otherwise change the colours twice a row.
std::string FrameWriter::Frame(const CellScreen* shown, const CellScreen& screen) {
  if (shown == nullptr) held_ = Held{};
  const Held start = held_;
  out_.clear();
  WriteCells(shown, screen, nullptr);
  if (shown != nullptr) {
    std::string byRows = std::move(out_);
    const Held afterRows = held_;
    held_ = start;
    out_.clear();
    for (const CellLook& look : ChangedLooks(*shown, screen)) WriteCells(shown, screen, &look);
    if (out_.size() >= byRows.size()) {
      out_ = std::move(byRows);
      held_ = afterRows;
    }
  }
  if (held_.X != screen.Cursor.X || held_.Y != screen.Cursor.Y) {
    out_ += Expand(caps_.Cup, screen.Cursor.Y - 1, screen.Cursor.X - 1);
    held_.X = screen.Cursor.X;
    held_.Y = screen.Cursor.Y;
  }
  return std::move(out_);
}

void FrameWriter::WriteCells(const CellScreen* shown, const CellScreen& screen,
                             const CellLook* only) {
  auto wanted = [&](int x, int y) {
    return Changed(shown, screen, x, y) &&
           (only == nullptr || LookOf(screen.At(x, y).Attr, depth_) == *only);
  };
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns;) {
      if (!wanted(x, y)) {
        ++x;
        continue;
      }
      const Cell& cell = screen.At(x, y);
      int count = 1;
      while (x + count <= kScreenColumns && wanted(x + count, y) && screen.At(x + count, y) == cell)
        ++count;
      MoveTo(x, y, screen);
      Write(cell, count);
      x += count;
    }
  }
}

// The looks of the changed cells in the order they come, the one set now first.
std::vector<CellLook> FrameWriter::ChangedLooks(const CellScreen& shown,
                                                const CellScreen& screen) const {
  std::vector<CellLook> looks;
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      if (!Changed(&shown, screen, x, y)) continue;
      CellLook look = LookOf(screen.At(x, y).Attr, depth_);
      if (std::find(looks.begin(), looks.end(), look) == looks.end()) looks.push_back(look);
    }
  }
  auto now = std::find(looks.begin(), looks.end(), held_.Look);
  if (held_.LookKnown && now != looks.end()) std::rotate(looks.begin(), now, now + 1);
  return looks;
}

// Along a row, a few unchanged cells already in the colours set are written again
// when that is shorter than a move over them.
void FrameWriter::MoveTo(int x, int y, const CellScreen& screen) {
  if (held_.X == x && held_.Y == y) return;
  bool along = held_.X > 0 && held_.Y == y && x > held_.X;
  std::string move = along && !caps_.Cuf.empty() ? Expand(caps_.Cuf, x - held_.X)
                                                 : Expand(caps_.Cup, y - 1, x - 1);
  if (along && held_.LookKnown) {
    std::string cells;
    for (int at = held_.X; at < x && cells.size() <= move.size(); ++at) {
      const Cell& cell = screen.At(at, y);
      const WrittenGlyph& glyph = glyphs_[cell.Ch];
      if (LookOf(cell.Attr, depth_) != held_.Look || glyph.LineDrawing != held_.LineDrawing) break;
      cells += glyph.Bytes;
      if (at + 1 == x && cells.size() <= move.size()) move = cells;
    }
  }
  out_ += move;
  held_.X = x;
  held_.Y = y;
}

void FrameWriter::Write(const Cell& cell, int count) {
  const WrittenGlyph& glyph = glyphs_[cell.Ch];
  SetLook(LookOf(cell.Attr, depth_));
  if (glyph.LineDrawing != held_.LineDrawing) {
    out_ += glyph.LineDrawing ? caps_.Smacs : caps_.Rmacs;
    held_.LineDrawing = glyph.LineDrawing;
  }
  if (Erase(glyph, count)) return;
  out_ += glyph.Bytes;
  // Only single bytes are repeated: tmux, for one, repeats no UTF-8 character. A
  // repeat that leaves the cursor in the last column makes libvterm (the terminal of
  // vim and neovim) wrap the next character, so the last copy is written out there.
  int repeated = held_.X + count - 1 == kScreenColumns - 1 ? count - 2 : count - 1;
  std::string repeat = "\x1b[" + std::to_string(repeated) + "b";
  if (caps_.Repeat && glyph.Bytes.size() == 1 && repeat.size() < std::size_t(repeated)) {
    out_ += repeat;
    for (int i = 1 + repeated; i < count; ++i) out_ += glyph.Bytes;
  } else {
    for (int i = 1; i < count; ++i) out_ += glyph.Bytes;
  }
  held_.X += count;
  if (held_.X > kScreenColumns) held_.X = 0;  // at the margin the terminals differ
}

// A run of blanks without a repeat: erased, and the cursor moved over it unless the
// run ends the row.
bool FrameWriter::Erase(const WrittenGlyph& glyph, int count) {
  if (caps_.Repeat || caps_.Ech.empty() || glyph.Bytes != " " || glyph.LineDrawing) return false;
  bool endsRow = held_.X + count > kScreenColumns;
  std::string erase = Expand(caps_.Ech, count) + (endsRow ? "" : Expand(caps_.Cuf, count));
  if (caps_.Cuf.empty() || erase.size() >= std::size_t(count)) return false;
  out_ += erase;
  held_.X = endsRow ? 0 : held_.X + count;
  return true;
}

void FrameWriter::SetLook(const CellLook& look) {
  if (held_.LookKnown && look == held_.Look) return;
  std::string params;
  if (!held_.LookKnown || look.Fg != held_.Look.Fg) params = Colour(38, look.Fg);
  if (!held_.LookKnown || look.Bg != held_.Look.Bg)
    params += (params.empty() ? "" : ";") + Colour(48, look.Bg);
  out_ += "\x1b[" + params + "m";
  held_.Look = look;
  held_.LookKnown = true;
}

std::string FrameWriter::Colour(int selector, int colour) const {
  if (depth_ != ColourDepth::Direct)
    return std::to_string(selector) + ";5;" + std::to_string(colour);
  return std::to_string(selector) + ";2;" + std::to_string((colour >> 16) & 255) + ";" +
         std::to_string((colour >> 8) & 255) + ";" + std::to_string(colour & 255);
}
