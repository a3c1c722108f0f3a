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

int Index(int x, int y) {
  return (y - 1) * kScreenColumns + x - 1;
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

// The changed cells row by row, or one look after the other where that is shorter: a
// window's shadow beside its frame would otherwise change the colours twice a row.
// The shortest of these, with the move to the cursor, goes out.
std::string FrameWriter::Frame(const CellScreen* shown, const CellScreen& screen) {
  out_.clear();
  if (shown == nullptr) {
    // From any state: attributes and line drawing off, the whole terminal blank in its
    // own colours (also around a centred screen), the cursor home.
    out_ = caps_.Sgr0 + (Sgr0EndsLineDrawing() ? "" : caps_.Rmacs) + caps_.Clear;
    held_ = Held{};
    held_.Reset = true;
    held_.LineDrawing = false;
    if (place_.Left == 0 && place_.Top == 0) {
      held_.X = 1;
      held_.Y = place_.FirstRow;
    }
  }
  const Held start = held_;
  const std::string before = out_;
  WriteInOrder(shown, screen, nullptr, {});
  // A whole screen fills from the top, as a screen does, but where a repeat may run
  // under the cells of later looks.
  if (shown == nullptr && !repeat_) return std::move(out_);
  const std::optional<Passes> passes = ChangedPasses(shown, screen);
  if (!passes) return std::move(out_);
  for (const std::vector<int>& candidate : Orders(*passes, start, screen)) {
    std::string shortest = std::move(out_);
    const Held afterShortest = held_;
    held_ = start;
    out_ = before;
    WriteInOrder(shown, screen, &*passes, candidate);
    if (out_.size() >= shortest.size()) {
      out_ = std::move(shortest);
      held_ = afterShortest;
    }
  }
  return std::move(out_);
}

// The orders of the passes worth a try: the look held first, so that it needs no
// change; the cursor's last, so that the frame ends in its look; or both.
std::vector<std::vector<int>> FrameWriter::Orders(const Passes& passes, const Held& start,
                                                  const CellScreen& screen) const {
  std::vector<int> order(passes.Looks.size());
  for (std::size_t at = 0; at < order.size(); ++at) order[at] = static_cast<int>(at);
  const int cursorY = std::max(screen.Cursor.Y, place_.FirstRow);
  auto cursorLast = [&](std::vector<int> candidate) {
    auto cursor =
        std::find(candidate.begin(), candidate.end(), passes.Of[Index(screen.Cursor.X, cursorY)]);
    if (cursor != candidate.end()) std::rotate(cursor, cursor + 1, candidate.end());
    return candidate;
  };
  std::vector<std::vector<int>> orders = {cursorLast(order)};
  auto held = std::find_if(order.begin(), order.end(), [&](int at) {
    const Pass& pass = passes.Looks[at];
    return start.Look == pass.Look && start.LineDrawing == pass.LineDrawing;
  });
  if (held != order.end()) std::rotate(order.begin(), held, held + 1);
  for (const std::vector<int>& candidate : {order, cursorLast(order)})
    if (std::find(orders.begin(), orders.end(), candidate) == orders.end())
      orders.push_back(candidate);
  return orders;
}

void FrameWriter::WriteInOrder(const CellScreen* shown, const CellScreen& screen,
                               const Passes* passes, const std::vector<int>& order) {
  Written written{};
  for (int pass : order) WriteCells(shown, screen, passes, pass, written);
  WriteCells(shown, screen, nullptr, 0, written);  // all, or what the passes left
  int cursorY = std::max(screen.Cursor.Y, place_.FirstRow);
  MoveTo(screen.Cursor.X, cursorY, screen);
  // What is typed next goes under the cursor, mostly in the colours already there.
  if (screen.Cursor.Shape == CursorShape::Normal)
    SetLook(LookOf(screen.At(screen.Cursor.X, cursorY).Attr, depth_));
}

void FrameWriter::WriteCells(const CellScreen* shown, const CellScreen& screen,
                             const Passes* passes, int pass, Written& written) {
  auto wanted = [&](int x, int y) {
    const int at = Index(x, y);
    return !written[at] &&
           (passes == nullptr ? Changed(shown, screen, x, y) : passes->Of[at] == pass);
  };
  for (int y = place_.FirstRow; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns;) {
      if (!wanted(x, y)) {
        ++x;
        continue;
      }
      const Cell& cell = screen.At(x, y);
      // The run takes in cells that show the same already, and where a repeat costs
      // the same however long it is, cells a later pass writes: to more of the same.
      int count = 1;
      const bool bridges = passes != nullptr && Repeatable(glyphs_[cell.Ch]);
      for (int at = x + 1; at <= kScreenColumns; ++at) {
        const bool alike = ShowsAlike(screen.At(at, y), cell);
        if (wanted(at, y)) {
          if (!alike) break;
          count = at - x + 1;
          continue;
        }
        const int of = passes == nullptr ? -1 : passes->Of[Index(at, y)];
        const bool shows = !Changed(shown, screen, at, y) || written[Index(at, y)];
        if (!(shows && alike) && !(bridges && !shows && of != pass)) break;
      }
      bool last = IsLastCell(x + count - 1, y);
      if (count > 1 || !last) {
        MoveTo(x, y, screen);
        bool moreOnRow = false;
        for (int after = x + count; after <= kScreenColumns && !moreOnRow; ++after)
          moreOnRow = wanted(after, y);
        Write(cell, last ? count - 1 : count, moreOnRow);
      }
      if (last) WriteLastCell(cell);
      for (int at = x; at < x + count; ++at)
        if (passes == nullptr || passes->Of[Index(at, y)] == pass) written[Index(at, y)] = true;
      x += count;
    }
  }
}

// The pass of each changed cell (but a whole screen's last row), the passes in the
// order they come; nullopt for fewer than two or more than kMaxLookPasses. A run of blanks goes
// with the text beside it where that shows it alike (the gaps between words), else with its own
// look or the first that shows it alike.
std::optional<FrameWriter::Passes> FrameWriter::ChangedPasses(const CellScreen* shown,
                                                              const CellScreen& screen) const {
  Passes passes;
  passes.Of.fill(-1);
  std::vector<Pass>& looks = passes.Looks;
  auto passOf = [&](const Cell& cell) {
    const Pass pass{LookOf(cell.Attr, depth_), glyphs_[cell.Ch].LineDrawing};
    auto found = std::find(looks.begin(), looks.end(), pass);
    if (found != looks.end()) return static_cast<int>(found - looks.begin());
    looks.push_back(pass);
    return static_cast<int>(looks.size()) - 1;
  };
  // A whole screen ends with its last row, as a screen fills: who waits for that row
  // sees all of it.
  const int lastRow = shown == nullptr ? kScreenRows - 1 : kScreenRows;
  for (int y = place_.FirstRow; y <= lastRow; ++y) {
    for (int x = 1; x <= kScreenColumns;) {
      const Cell& cell = screen.At(x, y);
      if (!Changed(shown, screen, x, y) || !IsBlank(cell.Ch)) {
        if (Changed(shown, screen, x, y)) passes.Of[Index(x, y)] = passOf(cell);
        ++x;
        continue;
      }
      int end = x + 1;
      while (end <= kScreenColumns && Changed(shown, screen, end, y) &&
             ShowsAlike(screen.At(end, y), cell))
        ++end;
      const CellLook look = LookOf(cell.Attr, depth_);
      auto beside = [&](int at) {
        if (at < 1 || at > kScreenColumns || !Changed(shown, screen, at, y)) return -1;
        const Cell& text = screen.At(at, y);
        if (IsBlank(text.Ch) || glyphs_[text.Ch].LineDrawing ||
            !BlanksAlike(LookOf(text.Attr, depth_), look))
          return -1;
        return passOf(text);
      };
      int pass = beside(x - 1);
      if (pass < 0) pass = beside(end);
      if (pass < 0) {
        auto alike = std::find_if(looks.begin(), looks.end(), [&](const Pass& other) {
          return !other.LineDrawing && BlanksAlike(other.Look, look);
        });
        pass = alike != looks.end() ? static_cast<int>(alike - looks.begin()) : passOf(cell);
      }
      for (int at = x; at < end; ++at) passes.Of[Index(at, y)] = pass;
      x = end;
    }
    if (looks.size() > kMaxLookPasses) return std::nullopt;
  }
  if (looks.size() < 2) return std::nullopt;
  return passes;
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
// place is known a move to the row and then along it. Past column 80 the column is
// not known, but a carriage return ends the wrap that terminals with xenl keep pending.
void FrameWriter::MoveTo(int x, int y, const CellScreen& screen) {
  if (held_.X == x && held_.Y == y) return;
  std::string move = Cup(x, y);
  if (held_.X > 0 || held_.AtMargin) {
    const std::string down = RowMove(y);
    if (held_.Y == y || !down.empty()) {
      const std::string along = held_.X > 0 ? ColumnMove(x, screen, y) : "";
      if (held_.X == x || !along.empty()) KeepShorter(move, down + along);
      if (!caps_.Cr.empty()) KeepShorter(move, caps_.Cr + down + FromRowStart(x, screen, y));
    }
    // A carriage return, then down a line at a time.
    if (y > held_.Y && !caps_.Cr.empty() && !caps_.Cud1.empty())
      KeepShorter(move, caps_.Cr + Times(caps_.Cud1, y - held_.Y) + FromRowStart(x, screen, y));
  }
  out_ += move;
  held_.X = x;
  held_.Y = y;
  held_.AtMargin = false;
}

// From the cursor's row to y, the column kept; empty where none is possible or needed.
std::string FrameWriter::RowMove(int y) const {
  std::string best;
  const int rows = y - held_.Y;
  if (rows == 0) return best;
  if (rows > 0) {
    KeepShorter(best, Expand(caps_.Cud, rows));
    if (held_.X > 0) KeepShorter(best, Times(caps_.Cud1, rows));
  } else {
    KeepShorter(best, Times(caps_.Cuu1, -rows));
    KeepShorter(best, Expand(caps_.Cuu, -rows));
  }
  KeepShorter(best, Expand(caps_.Vpa, place_.Top + y - place_.FirstRow));
  return best;
}

// From the cursor's column to x on row y: a move right or left, a backspace or a few,
// or the cells between written again where they already show what the screen has, in
// the look set.
std::string FrameWriter::ColumnMove(int x, const CellScreen& screen, int y) const {
  std::string best;
  const int columns = x - held_.X;
  if (columns == 0) return best;
  if (columns > 0) {
    KeepShorter(best, Expand(caps_.Cuf, columns));
    if (auto cells = Rewritten(held_.X, x, y, screen)) KeepShorter(best, *cells);
  } else {
    KeepShorter(best, Times(caps_.Cub1, -columns));
    KeepShorter(best, Expand(caps_.Cub, -columns));
  }
  KeepShorter(best, Expand(caps_.Hpa, place_.Left + x - 1));
  return best;
}

// From the terminal's first column to x on row y (after a carriage return): nothing, a
// move right, the cells between written again, or the move to the column.
std::string FrameWriter::FromRowStart(int x, const CellScreen& screen, int y) const {
  const int column = place_.Left + x - 1;  // the terminal's, from 0
  if (column == 0) return "";
  std::string best = Expand(caps_.Cuf, column);
  if (place_.Left == 0)
    if (auto cells = Rewritten(1, x, y, screen)) KeepShorter(best, *cells);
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
  held_.X += count;
  if (held_.X > kScreenColumns) {
    held_.X = 0;
    // Where writing column 80 wraps at once, the row is not known either.
    held_.AtMargin = caps_.Xenl || !caps_.Am;
  }
}

// A repeat needs a single-byte glyph (a line-drawing one is repeated in the line
// drawing set, as it was written) and stops short of the last two columns, which
// are written out: a terminal that repeats into the margin may wrap what follows
// (libvterm does once a repeat has reached column 80).
std::string FrameWriter::Copies(const WrittenGlyph& glyph, int count) const {
  std::string copies;
  for (int i = 0; i < count; ++i) copies += glyph.Bytes;
  if (!Repeatable(glyph)) return copies;
  const int tail = std::max(0, held_.X + count - (kScreenColumns - 1));
  const int repeated = count - tail;
  if (repeated < 2) return copies;
  std::string repeat = Expand(caps_.Rep, static_cast<unsigned char>(glyph.Bytes[0]), repeated);
  for (int i = 0; i < tail; ++i) repeat += glyph.Bytes;
  return !repeat.empty() && repeat.size() < copies.size() ? repeat : copies;
}

bool FrameWriter::Repeatable(const WrittenGlyph& glyph) const {
  return repeat_ && glyph.Bytes.size() == 1;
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
  held_.AtMargin = false;
  Write(cell, 1, false);
  out_ += caps_.Smam;
}

// Most entries' sgr0 holds their rmacs.
bool FrameWriter::Sgr0EndsLineDrawing() const {
  return !caps_.Rmacs.empty() && caps_.Sgr0.find(caps_.Rmacs) != std::string::npos;
}

void FrameWriter::SetLineDrawing(bool on) {
  if (held_.LineDrawing == on) return;
  out_ += on ? caps_.Smacs : caps_.Rmacs;
  held_.LineDrawing = on;
}

void FrameWriter::SetLook(const CellLook& look) {
  const ColourChange change = colours_.Change(held_.Look, held_.Reset, look);
  out_ += change.Bytes;
  if (change.AllOff)
    held_.LineDrawing = Sgr0EndsLineDrawing() ? std::optional(false) : std::nullopt;
  held_.Look = look;
  held_.Reset = false;
}

}  // namespace screenkit::curses
