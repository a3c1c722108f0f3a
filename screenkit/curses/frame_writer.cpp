#include "screenkit/curses/frame_writer.h"

#include <algorithm>
#include <utility>

using terminal::CellLook;
using terminal::ColourChange;
using terminal::ColourDepth;
using terminal::Expand;
using terminal::LookOf;
using terminal::TerminalCaps;

namespace screenkit::curses {

namespace {

// A pass over the screen for each look pays only for a few of them (a window, its
// frame and shadow); a change in more looks goes row by row.
constexpr std::size_t kMaxLookPasses = 6;

// Two looks that show a blank alike: the same background, reverse video and underline.
bool BlanksAlike(const CellLook& a, const CellLook& b) {
  return a.Bg == b.Bg && a.Reverse == b.Reverse && a.Underline == b.Underline;
}

// The shortest of the ways that are possible (not empty).
void KeepShorter(std::string& best, const std::string& way) {
  if (!way.empty() && (best.empty() || way.size() < best.size())) best = way;
}

std::string Times(const std::string& bytes, int count) {
  std::string out;
  if (bytes.empty()) return out;
  for (int i = 0; i < count; ++i) out += bytes;
  return out;
}

}  // namespace

FrameWriter::FrameWriter(ColourDepth depth, TerminalCaps caps, const GlyphTable& glyphs,
                         bool repeat)
    : depth_(depth),
      caps_(std::move(caps)),
      colours_(depth, caps_),
      glyphs_(glyphs),
      repeat_(repeat && !caps_.Rep.empty()) {}

void FrameWriter::Place(WindowSize terminal, ScreenPlace place) {
  terminal_ = terminal;
  place_ = place;
  held_ = Held{};
}

// A whole screen row by row, so that it fills from the top as a screen does. Changes
// row by row too, or one colour after the other where that is shorter: a window's
// shadow beside its frame would otherwise change the colours twice a row.
std::string FrameWriter::Frame(const CellScreen* shown, const CellScreen& screen) {
  out_.clear();
  if (shown == nullptr) {
    // From any state: attributes and line drawing off, the whole terminal blank in its
    // own colours (also around a centred screen), the cursor's place unknown.
    out_ = caps_.Sgr0 + caps_.Rmacs + caps_.Clear;
    held_ = Held{};
    held_.Reset = true;
    held_.LineDrawing = false;
  }
  const Held start = held_;
  const std::string before = out_;
  WriteCells(shown, screen, nullptr);
  std::vector<CellLook> looks;
  if (shown != nullptr) looks = ChangedLooks(*shown, screen);
  if (looks.size() > 1 && looks.size() <= kMaxLookPasses) {
    std::string byRows = std::move(out_);
    const Held afterRows = held_;
    held_ = start;
    out_ = before;
    for (const CellLook& look : looks) WriteCells(shown, screen, &look);
    if (out_.size() >= byRows.size()) {
      out_ = std::move(byRows);
      held_ = afterRows;
    }
  }
  int cursorY = std::max(screen.Cursor.Y, place_.FirstRow);
  if (held_.X != screen.Cursor.X || held_.Y != cursorY) {
    out_ += Cup(screen.Cursor.X, cursorY);
    held_.X = screen.Cursor.X;
    held_.Y = cursorY;
  }
  // What is typed next goes under the cursor, mostly in the colours already there.
  if (screen.Cursor.Shape == CursorShape::Normal)
    SetLook(LookOf(screen.At(screen.Cursor.X, cursorY).Attr, depth_));
  return std::move(out_);
}

void FrameWriter::WriteCells(const CellScreen* shown, const CellScreen& screen,
                             const CellLook* only) {
  auto wanted = [&](int x, int y) {
    return Changed(shown, screen, x, y) &&
           (only == nullptr || LookOf(screen.At(x, y).Attr, depth_) == *only);
  };
  for (int y = place_.FirstRow; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns;) {
      if (!wanted(x, y)) {
        ++x;
        continue;
      }
      const Cell& cell = screen.At(x, y);
      int count = 1;
      while (x + count <= kScreenColumns && wanted(x + count, y) &&
             ShowsAlike(screen.At(x + count, y), cell))
        ++count;
      bool last = IsLastCell(x + count - 1, y);
      if (count > 1 || !last) {
        MoveTo(x, y, screen);
        bool moreOnRow = false;
        for (int after = x + count; after <= kScreenColumns && !moreOnRow; ++after)
          moreOnRow = wanted(after, y);
        Write(cell, last ? count - 1 : count, moreOnRow);
      }
      if (last) WriteLastCell(cell);
      x += count;
    }
  }
}

// The looks of the changed cells in the order they come, the one set now first; only
// the first few past kMaxLookPasses.
std::vector<CellLook> FrameWriter::ChangedLooks(const CellScreen& shown,
                                                const CellScreen& screen) const {
  std::vector<CellLook> looks;
  for (int y = place_.FirstRow; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      if (!Changed(&shown, screen, x, y)) continue;
      CellLook look = LookOf(screen.At(x, y).Attr, depth_);
      if (std::find(looks.begin(), looks.end(), look) != looks.end()) continue;
      looks.push_back(look);
      if (looks.size() > kMaxLookPasses) return looks;
    }
  }
  auto now = held_.Look ? std::find(looks.begin(), looks.end(), *held_.Look) : looks.end();
  if (now != looks.end()) std::rotate(looks.begin(), now, now + 1);
  return looks;
}

// A blank shows only its background, reverse video and underline, so a change of its
// foreground or boldness alone shows nothing and is not sent.
bool FrameWriter::Changed(const CellScreen* shown, const CellScreen& screen, int x, int y) const {
  return shown == nullptr || !ShowsAlike(shown->At(x, y), screen.At(x, y));
}

bool FrameWriter::ShowsAlike(const Cell& a, const Cell& b) const {
  return a == b || (IsBlank(a.Ch) && IsBlank(b.Ch) &&
                    BlanksAlike(LookOf(a.Attr, depth_), LookOf(b.Attr, depth_)));
}

bool FrameWriter::IsBlank(uint8_t ch) const {
  return glyphs_[ch].Bytes == " " && !glyphs_[ch].LineDrawing;
}

std::string FrameWriter::Cup(int x, int y) const {
  return Expand(caps_.Cup, place_.Top + y - place_.FirstRow, place_.Left + x - 1);
}

// The cheapest way from the cursor's place to x, y: the absolute move, or where the
// place is known a move to the row and then along it.
void FrameWriter::MoveTo(int x, int y, const CellScreen& screen) {
  if (held_.X == x && held_.Y == y) return;
  std::string move = Cup(x, y);
  if (held_.X > 0) {
    const std::string down = RowMove(y);
    const std::string along = ColumnMove(x, screen, y);
    if ((held_.Y == y || !down.empty()) && (held_.X == x || !along.empty()))
      KeepShorter(move, down + along);
  }
  out_ += move;
  held_.X = x;
  held_.Y = y;
}

// From the cursor's row to y, the column kept; empty where none is possible or needed.
std::string FrameWriter::RowMove(int y) const {
  std::string best;
  const int rows = y - held_.Y;
  if (rows == 0) return best;
  if (rows > 0) {
    KeepShorter(best, Expand(caps_.Cud, rows));
  } else {
    KeepShorter(best, Times(caps_.Cuu1, -rows));
    KeepShorter(best, Expand(caps_.Cuu, -rows));
  }
  KeepShorter(best, Expand(caps_.Vpa, place_.Top + y - place_.FirstRow));
  return best;
}

// From the cursor's column to x on row y: a move right or left, a backspace or a few,
// a carriage return, or the cells between written again where they already show what
// the screen has, in the look set.
std::string FrameWriter::ColumnMove(int x, const CellScreen& screen, int y) const {
  std::string best;
  const int columns = x - held_.X;
  if (columns == 0) return best;
  const int column = place_.Left + x - 1;  // the terminal's, from 0
  if (columns > 0) {
    KeepShorter(best, Expand(caps_.Cuf, columns));
    if (auto cells = Rewritten(held_.X, x, y, screen)) KeepShorter(best, *cells);
  } else {
    KeepShorter(best, Times(caps_.Cub1, -columns));
    KeepShorter(best, Expand(caps_.Cub, -columns));
  }
  if (!caps_.Cr.empty()) {
    if (column == 0) KeepShorter(best, caps_.Cr);
    if (column > 0 && !caps_.Cuf.empty()) KeepShorter(best, caps_.Cr + Expand(caps_.Cuf, column));
    if (place_.Left == 0)
      if (auto cells = Rewritten(1, x, y, screen)) KeepShorter(best, caps_.Cr + *cells);
  }
  KeepShorter(best, Expand(caps_.Hpa, column));
  return best;
}

// The cells from..x-1 of row y written again, when every one of them is shown in the
// look and character set now held; nothing otherwise.
std::optional<std::string> FrameWriter::Rewritten(int from, int x, int y,
                                                  const CellScreen& screen) const {
  if (!held_.Look || !held_.LineDrawing.has_value() || from >= x) return std::nullopt;
  std::string cells;
  for (int at = from; at < x; ++at) {
    const Cell& cell = screen.At(at, y);
    const WrittenGlyph& glyph = glyphs_[cell.Ch];
    if (LookOf(cell.Attr, depth_) != *held_.Look || glyph.LineDrawing != *held_.LineDrawing)
      return std::nullopt;
    cells += glyph.Bytes;
  }
  return cells;
}

// count copies of cell from the cursor, which is then right of them; at the screen's
// column 80 its place is taken as unknown, as terminals differ at the margin.
// Blanks are written in the look set where it shows them alike.
void FrameWriter::Write(const Cell& cell, int count, bool moreOnRow) {
  const WrittenGlyph& glyph = glyphs_[cell.Ch];
  CellLook look = LookOf(cell.Attr, depth_);
  if (IsBlank(cell.Ch) && held_.Look && BlanksAlike(*held_.Look, look)) look = *held_.Look;
  SetLook(look);
  SetLineDrawing(glyph.LineDrawing);
  std::string bytes = Copies(glyph, count);
  if (Erasable(look, glyph)) {
    // The cursor stays where the erase starts, so where more follows on the row the
    // erase pays for a move past the cells too, which a repeat of the blank saves.
    const std::string erase = Expand(caps_.Ech, count);
    const std::size_t past = moreOnRow ? Expand(caps_.Cuf, count).size() : 0;
    if (erase.size() + past < bytes.size()) {
      out_ += erase;
      return;
    }
  }
  out_ += bytes;
  held_.X = held_.X + count > kScreenColumns ? 0 : held_.X + count;
}

// A repeat needs a single-byte glyph (a line-drawing one is repeated in the line
// drawing set, as it was written) and stops short of the last two columns, which
// are written out: a terminal that repeats into the margin may wrap what follows
// (libvterm does once a repeat has reached column 80).
std::string FrameWriter::Copies(const WrittenGlyph& glyph, int count) const {
  std::string copies;
  for (int i = 0; i < count; ++i) copies += glyph.Bytes;
  if (!repeat_ || glyph.Bytes.size() != 1) return copies;
  const int tail = std::max(0, held_.X + count - (kScreenColumns - 1));
  const int repeated = count - tail;
  if (repeated < 2) return copies;
  std::string repeat = Expand(caps_.Rep, static_cast<unsigned char>(glyph.Bytes[0]), repeated);
  for (int i = 0; i < tail; ++i) repeat += glyph.Bytes;
  return !repeat.empty() && repeat.size() < copies.size() ? repeat : copies;
}

// Erased cells take the background set only where the terminal has bce; elsewhere
// they take its default, which is right only where nothing but the default is set.
// Neither an underline nor reverse video reaches an erased cell.
bool FrameWriter::Erasable(const CellLook& look, const WrittenGlyph& glyph) const {
  if (caps_.Ech.empty() || glyph.Bytes != " " || glyph.LineDrawing) return false;
  if (look.Underline || look.Reverse) return false;
  return caps_.Bce || depth_ == ColourDepth::Mono;
}

// The screen's last cell is the terminal's, which scrolls when written without xenl:
// written with the margins off where the terminal can, else left as it is.
bool FrameWriter::IsLastCell(int x, int y) const {
  return x == kScreenColumns && y == kScreenRows && caps_.Am && !caps_.Xenl &&
         place_.Left + kScreenColumns == terminal_.Columns &&
         place_.Top + kScreenRows - place_.FirstRow + 1 == terminal_.Rows;
}

void FrameWriter::WriteLastCell(const Cell& cell) {
  if (caps_.Rmam.empty() || caps_.Smam.empty()) return;
  out_ += Cup(kScreenColumns, kScreenRows) + caps_.Rmam;
  held_.X = kScreenColumns;
  held_.Y = kScreenRows;
  Write(cell, 1, false);
  out_ += caps_.Smam;
}

void FrameWriter::SetLineDrawing(bool on) {
  if (held_.LineDrawing == on) return;
  out_ += on ? caps_.Smacs : caps_.Rmacs;
  held_.LineDrawing = on;
}

void FrameWriter::SetLook(const CellLook& look) {
  const ColourChange change = colours_.Change(held_.Look, held_.Reset, look);
  out_ += change.Bytes;
  if (change.AllOff) held_.LineDrawing.reset();
  held_.Look = look;
  held_.Reset = false;
}

}  // namespace screenkit::curses
