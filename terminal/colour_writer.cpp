#include "terminal/colour_writer.h"

#include <optional>

namespace terminal {

namespace {

constexpr int kForeground = 38;  // the extended colours' selectors
constexpr int kBackground = 48;

bool Vga(ColourDepth depth) {
  return depth == ColourDepth::Palette256 || depth == ColourDepth::Direct;
}

// A colour of LookOf at Palette256 or Direct: "38;5;N" or "38;2;R;G;B".
std::string ExtendedColour(int selector, int colour, ColourDepth depth) {
  const std::string head = std::to_string(selector);
  if (depth != ColourDepth::Direct) return head + ";5;" + std::to_string(colour);
  const auto rgb = static_cast<uint32_t>(colour);
  return head + ";2;" + std::to_string(rgb >> 16 & 255) + ";" + std::to_string(rgb >> 8 & 255) +
         ";" + std::to_string(rgb & 255);
}

// A colour 0-15 of the terminal's own: 30-37, then the bright ones from 90 (or 40, 100).
std::string BasicColour(int base, int brightBase, int colour) {
  return std::to_string(colour < 8 ? base + colour : brightBase + colour - 8);
}

// The parameters of an SGR sequence that is all of bytes from at ("" for none).
std::optional<std::string> SgrParameters(const std::string& bytes, std::size_t at) {
  if (bytes.compare(at, 2, "\x1b[") != 0 || bytes.back() != 'm') return std::nullopt;
  std::string params = bytes.substr(at + 2, bytes.size() - at - 3);
  if (params.find_first_not_of("0123456789;") != std::string::npos) return std::nullopt;
  return params.empty() ? "0" : params;
}

// to with more appended, where both end and start in SGR sequences the one that does
// both: "\x1b[1m\x1b[34m" goes out as "\x1b[1;34m".
void AppendJoined(std::string& to, const std::string& more) {
  const std::size_t last = to.rfind("\x1b[");
  const auto first = more.find('m');
  if (last != std::string::npos && first != std::string::npos) {
    const auto tail = SgrParameters(to, last);
    const auto head = SgrParameters(more.substr(0, first + 1), 0);
    if (tail && head) {
      to.resize(last);
      to += "\x1b[" + *tail + ";" + *head + "m" + more.substr(first + 1);
      return;
    }
  }
  to += more;
}

}  // namespace

ColourWriter::ColourWriter(ColourDepth depth, const TerminalCaps& caps)
    : depth_(depth),
      sgr0_(caps.Sgr0),
      bold_(caps.Bold),
      rev_(caps.Rev),
      smul_(caps.Smul),
      setaf_(caps.Setaf),
      setab_(caps.Setab),
      setf_(caps.Setf),
      setb_(caps.Setb) {}

ColourChange ColourWriter::Change(const std::optional<CellLook>& held, bool reset,
                                  const CellLook& look) const {
  ColourChange change;
  if (held == look) return change;
  const bool vga = Vga(depth_);
  // Terminfo has no way to turn one attribute off: all off, then those wanted on.
  const bool keep =
      held && (vga || ((look.Bold || !held->Bold) && (look.Reverse || !held->Reverse) &&
                       (look.Underline || !held->Underline)));
  if (!keep && !reset) {
    change.Bytes = sgr0_;
    change.AllOff = true;
  }
  const CellLook was = keep ? *held : CellLook{};
  const bool fg = !keep || look.Fg != was.Fg;
  const bool bg = !keep || look.Bg != was.Bg;
  if (vga) {
    std::string params = fg ? ExtendedColour(kForeground, look.Fg, depth_) : "";
    if (bg) params += (params.empty() ? "" : ";") + ExtendedColour(kBackground, look.Bg, depth_);
    change.Bytes += "\x1b[" + params + "m";
    return change;
  }
  if (look.Bold && !was.Bold) AppendJoined(change.Bytes, bold_);
  if (look.Reverse && !was.Reverse) AppendJoined(change.Bytes, rev_);
  if (look.Underline && !was.Underline) AppendJoined(change.Bytes, smul_);
  if (depth_ == ColourDepth::Mono) return change;
  const bool ansi = !setaf_.empty();
  // setf and setb count in the PC's order, which is the same swap the other way.
  if (fg)
    AppendJoined(change.Bytes,
                 ansi ? Expand(setaf_, look.Fg) : Expand(setf_, CursesColour(look.Fg)));
  if (bg)
    AppendJoined(change.Bytes,
                 ansi ? Expand(setab_, look.Bg) : Expand(setb_, CursesColour(look.Bg)));
  return change;
}

std::string SgrOf(const CellLook& look, ColourDepth depth, bool blink) {
  std::string sgr = "\x1b[0";
  if (look.Bold) sgr += ";1";
  if (look.Underline) sgr += ";4";
  if (blink) sgr += ";5";
  if (look.Reverse) sgr += ";7";
  if (Vga(depth))
    sgr += ";" + ExtendedColour(kForeground, look.Fg, depth) + ";" +
           ExtendedColour(kBackground, look.Bg, depth);
  else if (depth != ColourDepth::Mono)
    sgr += ";" + BasicColour(30, 90, look.Fg) + ";" + BasicColour(40, 100, look.Bg);
  return sgr + "m";
}

}  // namespace terminal
