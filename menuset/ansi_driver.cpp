#include "menuset/ansi_driver.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "terminal/colour_writer.h"

using terminal::ColourDepth;
using terminal::CursesColour;
using terminal::SgrOf;

namespace menuset {

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kEndOfDrawing = 0x1A;

using Bytes = std::span<const uint8_t>;

// The controls an ANSI terminal acts on; every other byte is a glyph of code page 437.
bool IsTerminalControl(uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == '\b' || byte == '\t' || byte == '\a';
}

void AppendGlyph(std::string& out, uint8_t code, bool utf8) {
  if (utf8)
    utf8::Append(out, cp437::ToUnicode(code));
  else
    out.push_back(code >= 32 && code < 127 ? static_cast<char>(code) : cp437::AsciiLookAlike(code));
}

// The control sequences of the PC's ANSI driver: cursor moves and position, erase,
// colours, save and restore. Any other is dropped whole, as are parameters past what
// a screen of 80 x 25 needs: what the board's terminals never knew need not be drawn,
// and some of it (a repeat before any character, long parameter lists) makes libvterm
// loop or fault.
constexpr std::string_view kKnownFinals = "ABCDHfJKmsu";
constexpr int kMaxParameters = 16;
constexpr std::size_t kMaxDigits = 3;

bool IsFinal(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// From the introducer at i to the final byte, i left on the last byte taken. The
// sequence to hand on, or nothing when it is not one of the driver's.
std::string KnownControlSequence(Bytes body, std::size_t& i) {
  std::string sequence = "\x1b[";
  int parameters = 1;
  std::size_t digits = 0;
  bool known = true;
  for (i += 2; i < body.size() && !IsFinal(body[i]); ++i) {
    const uint8_t byte = body[i];
    if (byte == ';') {
      if (++parameters > kMaxParameters) known = false;
      digits = 0;
    } else if (byte < '0' || byte > '9' || ++digits > kMaxDigits) {
      known = false;
    }
    if (known) sequence.push_back(static_cast<char>(byte));
  }
  if (i == body.size()) {
    --i;
    return {};  // cut off by the end of the body
  }
  if (!known || kKnownFinals.find(static_cast<char>(body[i])) == std::string_view::npos) return {};
  sequence.push_back(static_cast<char>(body[i]));
  return sequence;
}

// Any other escape sequence is skipped whole, i left on its last byte: a string (a
// title, a device control) up to BEL or ESC \, else intermediates and a final byte.
void SkipEscapeSequence(Bytes body, std::size_t& i) {
  const auto at = [&body](std::size_t n) { return n < body.size() ? body[n] : uint8_t{0}; };
  const uint8_t kind = at(i + 1);
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^') {
    for (i += 2; i < body.size(); ++i) {
      if (body[i] == '\a') return;
      if (body[i] == kEscape && at(i + 1) == '\\') {
        ++i;
        return;
      }
    }
    i = body.size() - 1;
    return;
  }
  std::size_t next = i + 1;
  while (at(next) >= 0x20 && at(next) <= 0x2F) ++next;
  i = at(next) >= 0x30 && at(next) <= 0x7E ? next : next - 1;
}

// The VT100's save and restore of the cursor, which libvterm knows; it has not the
// PC driver's CSI s and CSI u.
constexpr std::string_view kSaveCursor = "\0337";
constexpr std::string_view kRestoreCursor = "\0338";

// The pen as the emulator takes it: both colours explicit, the PC's 0-15 as its palette
// entries, blink where it blinks.
std::string PenSequence(const DriverPen& pen, bool ice) {
  const uint8_t attr = pen.Attribute(ice);
  return SgrOf({.Fg = attr & 15, .Bg = attr >> 4}, ColourDepth::Palette256, pen.Blinks(ice));
}

// "\x1b[1;31m": each parameter in turn, an empty one 0, to fn.
template <typename Fn>
void ForEachParameter(std::string_view sequence, Fn fn) {
  int parameter = 0;
  for (char c : sequence.substr(2)) {
    if (c >= '0' && c <= '9') {
      parameter = parameter * 10 + (c - '0');
    } else {
      fn(parameter);
      parameter = 0;
    }
  }
}

// Parameter number index (from 0) of a sequence, or whenNone where it is absent or 0.
int Parameter(std::string_view sequence, int index, int whenNone) {
  int found = 0;
  ForEachParameter(sequence, [&](int parameter) {
    if (index-- == 0 && parameter != 0) found = parameter;
  });
  return found == 0 ? whenNone : found;
}

// The cursor's column as the PC's driver moves it, for its wrap: the emulator's own
// comes only with the next character. Rows need no count: the emulator's are the PC's.
class PcColumn {
 public:
  explicit PcColumn(int columns) : columns_(columns) {}

  // True when the character just written was the row's last.
  bool Written() {
    if (++at_ < columns_) return false;
    at_ = 0;
    return true;
  }
  void Control(uint8_t byte) {
    if (byte == '\r') at_ = 0;
    if (byte == '\b') at_ = std::max(0, at_ - 1);
    if (byte == '\t') At(at_ / 8 * 8 + 8);
  }
  void Sequence(std::string_view sequence) {
    switch (sequence.back()) {
      case 'C':
        return At(at_ + Parameter(sequence, 0, 1));
      case 'D':
        return At(at_ - Parameter(sequence, 0, 1));
      case 'H':
      case 'f':
        return At(Parameter(sequence, 1, 1) - 1);
      case 'J':
        if (Parameter(sequence, 0, 0) == 2) at_ = 0;
        return;
      case 's':
        saved_ = at_;
        return;
      case 'u':
        at_ = saved_;
        return;
    }
  }

 private:
  void At(int column) { at_ = std::clamp(column, 0, columns_ - 1); }

  int columns_;
  int at_ = 0;
  int saved_ = 0;
};

}  // namespace

void DriverPen::Apply(int parameter) {
  if (parameter == 0) {
    *this = DriverPen{};
  } else if (parameter == 1) {
    Bold = true;
  } else if (parameter == 5) {
    Blink = true;
  } else if (parameter == 7) {
    Reverse = true;
  } else if (parameter == 8) {
    Concealed = true;
  } else if (parameter >= 30 && parameter <= 37) {
    Fg = CursesColour(parameter - 30);  // the terminal's order onto the PC's, and back
  } else if (parameter >= 40 && parameter <= 47) {
    Bg = CursesColour(parameter - 40);
  } else if (parameter == 39) {
    Fg = DriverPen{}.Fg;
  } else if (parameter == 49) {
    Bg = DriverPen{}.Bg;
  }
}

bool PlayDrawing(Bytes bytes, const DrawingWay& way,
                 const std::function<void(std::string_view)>& feed) {
  DriverPen pen;
  PcColumn column(way.Columns);
  std::string input = PenSequence(pen, way.Ice);
  bool ended = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t byte = bytes[i];
    if (byte == kEndOfDrawing) {
      ended = true;
      break;
    }
    if (byte == kEscape && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      const std::string sequence = KnownControlSequence(bytes, i);
      if (!sequence.empty()) column.Sequence(sequence);
      if (sequence.ends_with('m')) {
        ForEachParameter(sequence, [&pen](int parameter) { pen.Apply(parameter); });
        input += PenSequence(pen, way.Ice);
      } else if (sequence.ends_with('s')) {
        input += kSaveCursor;
      } else if (sequence.ends_with('u')) {
        input += kRestoreCursor;
        input += PenSequence(pen, way.Ice);  // the colours in force stay
      } else {
        input += sequence;
      }
      if (sequence == "\x1b[2J") input += "\x1b[H";  // the driver clears to the home position
    } else if (byte == kEscape) {
      SkipEscapeSequence(bytes, i);
    } else if (IsTerminalControl(byte)) {
      input.push_back(static_cast<char>(byte));
      column.Control(byte);
    } else {
      AppendGlyph(input, byte, way.Utf8);
      if (column.Written()) input += "\r\n";
    }
    if (input.size() >= kEmulatorChunk) {
      feed(input);
      input.clear();
    }
  }
  if (!input.empty()) feed(input);
  return ended;
}

}  // namespace menuset
