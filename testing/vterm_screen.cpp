/*
 * Bytes fed in pass through libvterm's parser, which updates its own screen; cell, row and cursor
 * reads query that screen afresh. Only the size and the cursor's visibility are kept here, the
 * latter set by a callback while libvterm handles input. Positions count from 1 for callers and
 * from 0 in libvterm. Colours are reduced to the 16 VGA ones as cells are read.
 */
#include "testing/vterm_screen.h"

#include <vterm.h>

#include <unordered_map>

#include "platform/utf8.h"
#include "terminal/colour_map.h"

using terminal::PaletteRgb;

namespace {

// The VGA's colours in the terminal's order (red before blue), as 0xRRGGBB.
constexpr uint32_t kVgaInTerminalOrder[16] = {
    0x000000, 0xaa0000, 0x00aa00, 0xaa5500, 0x0000aa, 0xaa00aa, 0x00aaaa, 0xaaaaaa,
    0x555555, 0xff5555, 0x55ff55, 0xffff55, 0x5555ff, 0xff55ff, 0x55ffff, 0xffffff};

// Smallest sum of squared channel differences; a tie keeps the lower index. For 0x0000ff, entry 4
// (0x0000aa) is 85 off in blue, sum 7225, and beats entry 12 (0x5555ff), 85 off in red and green,
// sum 14450.
int NearestVga(uint32_t rgb) {
  auto distance = [](uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift : {0, 8, 16}) {
      int d = int((a >> shift) & 255) - int((b >> shift) & 255);
      sum += d * d;
    }
    return sum;
  };
  int best = 0;
  for (int index = 1; index < 16; ++index)
    if (distance(kVgaInTerminalOrder[index], rgb) < distance(kVgaInTerminalOrder[best], rgb))
      best = index;
  return best;
}

PtyColour ColourOf(const VTermColor& colour, bool foreground) {
  PtyColour result;
  result.Default =
      foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    result.Entry = colour.indexed.idx;
    if (result.Entry >= 16) result.Rgb = PaletteRgb(result.Entry);
  } else {
    result.Rgb = uint32_t(colour.rgb.red) << 16 | uint32_t(colour.rgb.green) << 8 | colour.rgb.blue;
  }
  return result;
}

int SixteenIndex(const PtyColour& colour) {
  // Checked first, since ColourOf fills in an entry or Rgb for a default colour too.
  if (colour.Default) return -1;
  if (colour.Entry >= 0 && colour.Entry < 16) return colour.Entry;
  // Asked for every cell of every screen read: the fuzz target reads many.
  static std::unordered_map<uint32_t, int> nearest;
  auto [at, made] = nearest.try_emplace(colour.Rgb, 0);
  if (made) at->second = NearestVga(colour.Rgb);
  return at->second;
}

}  // namespace

struct VtermScreen::Impl {
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  // libvterm keeps a pointer to this table, so it must live as long as Vt.
  VTermScreenCallbacks Callbacks{};
  std::function<void(std::string_view)> Reply;
};

VtermScreen::VtermScreen(int columns, int rows, bool utf8,
                         std::function<void(std::string_view)> reply)
    : impl_(std::make_unique<Impl>()), columns_(columns), rows_(rows) {
  impl_->Reply = std::move(reply);
  impl_->Vt = vterm_new(rows, columns);
  vterm_set_utf8(impl_->Vt, utf8 ? 1 : 0);
  vterm_output_set_callback(
      impl_->Vt,
      [](const char* bytes, std::size_t size, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (self->Reply) self->Reply(std::string_view(bytes, size));
      },
      impl_.get());
  impl_->Screen = vterm_obtain_screen(impl_->Vt);
  impl_->Callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<VtermScreen*>(user)->cursorVisible_ = value->boolean;
    // 1 accepts the property; after 0 libvterm would not store the new value.
    return 1;
  };
  vterm_screen_set_callbacks(impl_->Screen, &impl_->Callbacks, this);
  vterm_screen_enable_altscreen(impl_->Screen, 1);
  vterm_screen_reset(impl_->Screen, 1);
}

VtermScreen::~VtermScreen() {
  // Frees the screen and state as well, while impl_, which the callbacks point to, still exists.
  vterm_free(impl_->Vt);
}

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(impl_->Vt, bytes.data(), bytes.size());
}

void VtermScreen::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(impl_->Vt, rows, columns);
}

PtyCell VtermScreen::CellAt(int column, int row) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(impl_->Screen, VTermPos{row - 1, column - 1}, &cell);
  PtyCell result;
  // Only the cell's first code point; RowText also appends the combining ones.
  result.Codepoint = cell.chars[0];
  result.Fg = ColourOf(cell.fg, true);
  result.Bg = ColourOf(cell.bg, false);
  result.FgIndex = SixteenIndex(result.Fg);
  result.BgIndex = SixteenIndex(result.Bg);
  result.Bold = cell.attrs.bold;
  result.Reverse = cell.attrs.reverse;
  result.Blink = cell.attrs.blink;
  result.Underline = cell.attrs.underline != 0;
  return result;
}

std::string VtermScreen::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(impl_->Screen, VTermPos{row - 1, column}, &cell);
    // An empty cell becomes a space, so the text after it keeps its distance.
    if (cell.chars[0] == 0) text.push_back(' ');
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
      utf8::Append(text, cell.chars[i]);
    // Skips the placeholder cell behind a wide character: at column 4 with width 2, column becomes
    // 5 and the loop goes on at 6.
    if (cell.width > 1) column += cell.width - 1;
  }
  // In a blank row nothing is found, and npos + 1 wraps to 0, which erases the whole text.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int VtermScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->Vt), &pos);
  return pos.col + 1;
}

int VtermScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->Vt), &pos);
  return pos.row + 1;
}
