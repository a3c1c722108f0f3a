#include "menuset/ansi_preview.h"

#include <vterm.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace menuset {

namespace {

constexpr uint8_t kEscape = 0x1B;
// Ctrl-Z ends the drawing: what follows it in ANSI art is a description, not a picture.
constexpr uint8_t kEndOfDrawing = 0x1A;

using Row = std::vector<VTermScreenCell>;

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
std::string KnownControlSequence(const std::vector<uint8_t>& body, std::size_t& i) {
  std::string sequence = "\x1b[";
  int parameters = 1;
  std::size_t digits = 0;
  bool known = true;
  for (i += 2; i < body.size() && !IsFinal(body[i]); ++i) {
    const uint8_t byte = body[i];
    if (byte == ';') {
      ++parameters;
      digits = 0;
    } else if (byte < '0' || byte > '9' || ++digits > kMaxDigits) {
      known = false;
    }
    sequence.push_back(static_cast<char>(byte));
  }
  if (i == body.size()) {
    --i;
    return {};  // cut off by the end of the body
  }
  if (!known || parameters > kMaxParameters ||
      kKnownFinals.find(static_cast<char>(body[i])) == std::string_view::npos)
    return {};
  sequence.push_back(static_cast<char>(body[i]));
  return sequence;
}

// Any other escape sequence is skipped whole, i left on its last byte: a string (a
// title, a device control) up to BEL or ESC \, else intermediates and a final byte.
void SkipEscapeSequence(const std::vector<uint8_t>& body, std::size_t& i) {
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

// The bytes for the emulator: glyphs in UTF-8, the controls of a line and the
// driver's escape sequences, and the cursor taken home after a clear screen, as the
// PC's ANSI driver does. Nothing else reaches libvterm.
std::string EmulatorInput(const std::vector<uint8_t>& body, bool utf8) {
  std::string input;
  for (std::size_t i = 0; i < body.size() && body[i] != kEndOfDrawing; ++i) {
    const uint8_t byte = body[i];
    if (byte == kEscape && i + 1 < body.size() && body[i + 1] == '[') {
      std::string sequence = KnownControlSequence(body, i);
      input += sequence;
      if (sequence == "\x1b[2J") input += "\x1b[H";
    } else if (byte == kEscape) {
      SkipEscapeSequence(body, i);
    } else if (IsTerminalControl(byte)) {
      input.push_back(static_cast<char>(byte));
    } else {
      AppendGlyph(input, byte, utf8);
    }
  }
  return input;
}

struct Emulator {
  std::unique_ptr<VTerm, decltype(&vterm_free)> Vt{vterm_new(kPreviewRows, kPreviewColumns),
                                                   vterm_free};
  VTermScreen* Screen = nullptr;
  VTermScreenCallbacks Callbacks{};
  std::vector<Row> Scrolled;
};

int KeepScrolledLine(int columns, const VTermScreenCell* cells, void* user) {
  static_cast<Emulator*>(user)->Scrolled.emplace_back(cells, cells + columns);
  return 1;
}

Row ScreenRow(VTermScreen* screen, int row) {
  Row cells(kPreviewColumns);
  for (int column = 0; column < kPreviewColumns; ++column)
    vterm_screen_get_cell(screen, VTermPos{row, column}, &cells[column]);
  return cells;
}

bool IsBlank(const VTermScreenCell& cell) {
  return (cell.chars[0] == 0 || cell.chars[0] == ' ') && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) &&
         !cell.attrs.reverse && !cell.attrs.underline;
}

// What a run of cells looks like, as one SGR sequence from the reset state.
std::string Style(const VTermScreenCell& cell) {
  std::string sgr;
  auto add = [&sgr](const std::string& part) { sgr += ";" + part; };
  auto colour = [&add](const VTermColor& c, int base, int brightBase, int extended) {
    if (VTERM_COLOR_IS_RGB(&c)) {
      add(std::to_string(extended) + ";2;" + std::to_string(c.rgb.red) + ";" +
          std::to_string(c.rgb.green) + ";" + std::to_string(c.rgb.blue));
    } else if (c.indexed.idx < 8) {
      add(std::to_string(base + c.indexed.idx));
    } else if (c.indexed.idx < 16) {
      add(std::to_string(brightBase + c.indexed.idx - 8));
    } else {
      add(std::to_string(extended) + ";5;" + std::to_string(c.indexed.idx));
    }
  };
  if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg))
    colour(cell.fg, 30, 90, 38);
  else if (cell.attrs.bold)
    add("1");
  if (!VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) colour(cell.bg, 40, 100, 48);
  if (cell.attrs.underline) add("4");
  if (cell.attrs.reverse) add("7");
  return "\x1b[0" + sgr + "m";
}

// Only printable characters leave: the emulator keeps no controls, and this makes
// sure of it.
void AppendCharacter(std::string& out, const VTermScreenCell& cell, bool utf8) {
  if (cell.chars[0] == 0) {
    out.push_back(' ');
    return;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    char32_t ch = cell.chars[i];
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (!utf8 && ch >= 0x80)) ch = i == 0 ? '?' : 0;
    if (ch != 0) utf8::Append(out, ch);
  }
}

void AppendRow(std::string& out, const Row& cells, bool utf8) {
  std::size_t end = cells.size();
  while (end > 0 && IsBlank(cells[end - 1])) --end;
  const std::string plain = "\x1b[0m";
  std::string current = plain;
  for (std::size_t column = 0; column < end; column += std::max<int>(cells[column].width, 1)) {
    std::string style = Style(cells[column]);
    if (style != current) out += current = style;
    AppendCharacter(out, cells[column], utf8);
  }
  if (current != plain) out += plain;
  out.push_back('\n');
}

}  // namespace

std::string PreviewAnsi(const std::vector<uint8_t>& body, bool utf8) {
  Emulator emulator;
  VTerm* vt = emulator.Vt.get();
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(
      vt, [](const char*, std::size_t, void*) {}, nullptr);  // answers to queries go nowhere
  vterm_state_set_bold_highbright(vterm_obtain_state(vt), 1);
  emulator.Screen = vterm_obtain_screen(vt);
  emulator.Callbacks.sb_pushline = KeepScrolledLine;
  vterm_screen_set_callbacks(emulator.Screen, &emulator.Callbacks, &emulator);
  vterm_screen_reset(emulator.Screen, 1);

  const std::string input = EmulatorInput(body, utf8);
  vterm_input_write(vt, input.data(), input.size());
  vterm_screen_flush_damage(emulator.Screen);

  std::vector<Row> rows = std::move(emulator.Scrolled);
  for (int row = 0; row < kPreviewRows; ++row) rows.push_back(ScreenRow(emulator.Screen, row));
  std::size_t last = rows.size();
  auto empty = [](const Row& cells) { return std::all_of(cells.begin(), cells.end(), IsBlank); };
  while (last > 0 && empty(rows[last - 1])) --last;
  std::string out;
  for (std::size_t i = 0; i < last; ++i) AppendRow(out, rows[i], utf8);
  return out;
}

}  // namespace menuset
