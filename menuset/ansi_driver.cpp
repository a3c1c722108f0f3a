#include "menuset/ansi_driver.h"

#include <string>

#include "platform/colour_map.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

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

// The pen as the emulator takes it: both colours explicit, nothing else.
std::string PenSequence(const DriverPen& pen) {
  const uint8_t attr = pen.Attribute();
  return "\x1b[0;38;5;" + std::to_string(attr & 15) + ";48;5;" + std::to_string(attr >> 4) + "m";
}

// "\x1b[1;31m": each parameter in turn; an empty one is 0.
void ApplyColours(std::string_view sequence, DriverPen& pen) {
  int parameter = 0;
  for (char c : sequence.substr(2)) {
    if (c >= '0' && c <= '9') {
      parameter = parameter * 10 + (c - '0');
    } else {
      pen.Apply(parameter);
      parameter = 0;
    }
  }
}

}  // namespace

void DriverPen::Apply(int parameter) {
  if (parameter == 0) {
    *this = DriverPen{};
  } else if (parameter == 1) {
    Bold = true;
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

bool PlayDrawing(Bytes bytes, bool utf8, const std::function<void(std::string_view)>& feed) {
  DriverPen pen;
  std::string input = PenSequence(pen);
  bool ended = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t byte = bytes[i];
    if (byte == kEndOfDrawing) {
      ended = true;
      break;
    }
    if (byte == kEscape && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      const std::string sequence = KnownControlSequence(bytes, i);
      if (sequence.ends_with('m')) {
        ApplyColours(sequence, pen);
        input += PenSequence(pen);
      } else if (sequence.ends_with('s')) {
        input += kSaveCursor;
      } else if (sequence.ends_with('u')) {
        input += kRestoreCursor;
        input += PenSequence(pen);  // the colours in force stay
      } else {
        input += sequence;
      }
      if (sequence == "\x1b[2J") input += "\x1b[H";  // the driver clears to the home position
    } else if (byte == kEscape) {
      SkipEscapeSequence(bytes, i);
    } else if (IsTerminalControl(byte)) {
      input.push_back(static_cast<char>(byte));
    } else {
      AppendGlyph(input, byte, utf8);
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
