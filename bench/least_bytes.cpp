#include "bench/least_bytes.h"

#include <algorithm>
#include <limits>
#include <optional>

using terminal::CellLook;
using terminal::ColourDepth;
using terminal::Expand;
using terminal::LookOf;

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// A run split where blanks start and end: blanks have choices, text has none.
struct Piece {
  int X = 0;
  int Y = 0;
  std::string Text;
  int Cells = 0;
  bool Blank = false;
  CellLook Look;
};

struct Place {
  int X = 0;  // 0 where not known
  int Y = 0;
  std::optional<CellLook> Look;
};

std::size_t Shorter(std::size_t best, const std::string& way) {
  return way.empty() ? best : std::min(best, way.size());
}

std::size_t Times(const std::string& bytes, int count) {
  return bytes.empty() ? kNone : bytes.size() * count;
}

// Along the row from column x to column to (both from 1); 0 where already there.
std::size_t AlongRow(const terminal::TerminalCaps& caps, int x, int to) {
  if (x == to) return 0;
  std::size_t best = Shorter(kNone, Expand(caps.Hpa, to - 1));
  if (to > x) return Shorter(best, Expand(caps.Cuf, to - x));
  return std::min(Shorter(best, Expand(caps.Cub, x - to)), Times(caps.Cub1, x - to));
}

// Down or up from row y to row to, the column kept.
std::size_t AcrossRows(const terminal::TerminalCaps& caps, int y, int to) {
  if (y == to) return 0;
  std::size_t best = Shorter(kNone, Expand(caps.Vpa, to - 1));
  if (to > y) return std::min(Shorter(best, Expand(caps.Cud, to - y)), Times(caps.Cud1, to - y));
  return std::min(Shorter(best, Expand(caps.Cuu, y - to)), Times(caps.Cuu1, y - to));
}

std::size_t Sum(std::size_t a, std::size_t b) {
  return a == kNone || b == kNone ? kNone : a + b;
}

// The terminal's row of a screen row; one above those shown is the cursor's on the first.
int TerminalRow(int y, const TerminalKind& kind) {
  return std::max(y, kind.FirstRow) + 1 - kind.FirstRow;
}

// To column x of the terminal's row y.
std::size_t Move(const terminal::TerminalCaps& caps, const Place& from, int x, int y) {
  if (from.X == x && from.Y == y) return 0;
  std::size_t best = Shorter(kNone, Expand(caps.Cup, y - 1, x - 1));
  if (from.X == 0) return best;
  best = std::min(best, Sum(AcrossRows(caps, from.Y, y), AlongRow(caps, from.X, x)));
  if (!caps.Cr.empty())
    best =
        std::min(best, Sum(caps.Cr.size(), Sum(AcrossRows(caps, from.Y, y), AlongRow(caps, 1, x))));
  return best;
}

std::string DirectColour(int base, int rgb) {
  return "\x1b[" + std::to_string(base) + ";2;" + std::to_string(rgb >> 16) + ";" +
         std::to_string((rgb >> 8) & 255) + ";" + std::to_string(rgb & 255) + "m";
}

std::string Colour(const TerminalKind& kind, bool foreground, int colour) {
  if (kind.Depth == ColourDepth::Direct) return DirectColour(foreground ? 38 : 48, colour);
  return Expand(foreground ? kind.Caps.Setaf : kind.Caps.Setab, colour);
}

// Sequences that end in an SGR join into one: "\e[1m\e[4m" is "\e[1;4m".
std::size_t Joined(const std::vector<std::string>& parts) {
  std::size_t bytes = 0;
  std::vector<std::string> parameters;
  for (const std::string& part : parts) {
    const std::size_t csi = part.rfind("\x1b[");
    const bool sgr = csi != std::string::npos && part.back() == 'm' &&
                     part.find_first_not_of("0123456789;", csi + 2) == part.size() - 1;
    if (!sgr) {
      bytes += part.size();
      continue;
    }
    bytes += csi;
    const std::string parameter = part.substr(csi + 2, part.size() - csi - 3);
    parameters.push_back(parameter.empty() ? "0" : parameter);
  }
  if (parameters.empty()) return bytes;
  bytes += 3 + parameters.size() - 1;
  for (const std::string& parameter : parameters) bytes += parameter.size();
  // All attributes off alone needs no 0.
  return parameters.size() == 1 && parameters[0] == "0" ? bytes - 1 : bytes;
}

// From look held to look: an attribute turned off takes all of them off, and then
// the look's colours and attributes from the terminal's own.
std::size_t LookChange(const TerminalKind& kind, const std::optional<CellLook>& held,
                       const CellLook& look) {
  if (held == look) return 0;
  const terminal::TerminalCaps& caps = kind.Caps;
  const bool allOff = !held || (held->Bold && !look.Bold) || (held->Underline && !look.Underline) ||
                      (held->Reverse && !look.Reverse);
  std::vector<std::string> parts;
  if (allOff) parts.push_back(caps.Sgr0);
  auto on = [&](bool was, bool now, const std::string& bytes) {
    if (now && (allOff || !was)) parts.push_back(bytes);
  };
  on(held && held->Bold, look.Bold, caps.Bold);
  on(held && held->Underline, look.Underline, caps.Smul);
  on(held && held->Reverse, look.Reverse, caps.Rev);
  if (kind.Depth != ColourDepth::Mono) {
    if (allOff || held->Fg != look.Fg) parts.push_back(Colour(kind, true, look.Fg));
    if (allOff || held->Bg != look.Bg) parts.push_back(Colour(kind, false, look.Bg));
  }
  return Joined(parts);
}

// Erased cells take the colours set only with bce, else the terminal's own; neither
// an underline nor reverse video reaches them.
bool Erasable(const TerminalKind& kind, const CellLook& look) {
  return !kind.Caps.Ech.empty() && !look.Underline && !look.Reverse &&
         (kind.Caps.Bce || kind.Depth == ColourDepth::Mono);
}

bool BlanksAlike(const CellLook& a, const CellLook& b) {
  return a.Bg == b.Bg && a.Reverse == b.Reverse && a.Underline == b.Underline;
}

// The cheapest way through pieces from at on, then to the cursor's place.
std::size_t Cheapest(const std::vector<Piece>& pieces, std::size_t at, const Place& place,
                     const Change& change, const TerminalKind& kind) {
  if (at == pieces.size())
    return Move(kind.Caps, place, change.EndX, TerminalRow(change.EndY, kind));
  const Piece& piece = pieces[at];
  const bool heldShows = piece.Blank && place.Look && BlanksAlike(*place.Look, piece.Look);
  const CellLook look = heldShows ? *place.Look : piece.Look;
  const std::size_t before =
      Sum(Move(kind.Caps, place, piece.X, piece.Y), LookChange(kind, place.Look, look));
  const Place after{piece.X + piece.Cells, piece.Y, look};
  const std::size_t text = kind.Utf8 ? piece.Text.size() : static_cast<std::size_t>(piece.Cells);
  std::size_t best = Sum(text, Cheapest(pieces, at + 1, after, change, kind));
  if (!piece.Blank) return Sum(before, best);
  if (Erasable(kind, look)) {
    const Place stays{piece.X, piece.Y, look};
    best = std::min(best, Sum(Expand(kind.Caps.Ech, piece.Cells).size(),
                              Cheapest(pieces, at + 1, stays, change, kind)));
  }
  if (!kind.Utf8 && !kind.Caps.Rep.empty() && piece.Cells > 1)
    best = std::min(best, Sum(Expand(kind.Caps.Rep, ' ', piece.Cells).size(),
                              Cheapest(pieces, at + 1, after, change, kind)));
  return Sum(before, best);
}

std::vector<Piece> Pieces(const Change& change, const TerminalKind& kind) {
  std::vector<Piece> pieces;
  for (const Run& run : change.Runs) {
    int x = run.X;
    for (std::size_t at = 0; at < run.Text.size();) {
      const bool blank = run.Text[at] == ' ';
      Piece piece{x, TerminalRow(run.Y, kind), "", 0, blank, LookOf(run.Attr, kind.Depth)};
      for (; at < run.Text.size() && (run.Text[at] == ' ') == blank; ++at) {
        piece.Text += run.Text[at];
        if ((run.Text[at] & 0xC0) != 0x80) ++piece.Cells;  // not a UTF-8 continuation
      }
      x += piece.Cells;
      pieces.push_back(piece);
    }
  }
  return pieces;
}

}  // namespace

std::size_t LeastBytes(const Change& change, const TerminalKind& kind) {
  const Place start{change.StartX, TerminalRow(change.StartY, kind),
                    LookOf(change.StartAttr, kind.Depth)};
  return Cheapest(Pieces(change, kind), 0, start, change, kind);
}
