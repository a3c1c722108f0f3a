/*
 * Plays text and escape sequences into a grid of cells coloured as a PC's. Feed hands the bytes to
 * libvterm, whose state layer calls back into the static functions here, with the screen as their
 * user pointer, to draw, move, erase and set the pen. The rows form a ring starting at top_:
 * scrolling the whole screen turns the ring and files the leaving row in scrolled_. Callbacks
 * therefore reach cells through At, which maps a screen row to its place in the ring.
 */
#include "menuset/preview_screen.h"

#include <algorithm>

namespace menuset {

namespace {

// An RGB colour falls back to whenDefault just as a default one does; only a palette index yields
// its own low four bits.
int PcColour(const VTermColor& colour, int whenDefault) {
  const bool isDefault = VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour);
  return VTERM_COLOR_IS_INDEXED(&colour) && !isDefault ? colour.indexed.idx & 15 : whenDefault;
}

}  // namespace

PreviewScreen::PreviewScreen(int columns)
    : vt_(vterm_new(kPreviewRows, columns), vterm_free),
      columns_(columns),
      rows_(kPreviewRows, PreviewRow(static_cast<std::size_t>(columns))) {
  VTerm* vt = vt_.get();
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(
      vt, [](const char*, std::size_t, void*) {}, nullptr);  // answers to queries go nowhere
  VTermState* state = vterm_obtain_state(vt);
  callbacks_.putglyph = PutGlyph;
  callbacks_.scrollrect = ScrollRect;
  callbacks_.moverect = MoveRect;
  callbacks_.erase = Erase;
  callbacks_.setpenattr = SetPenAttr;
  // libvterm keeps these two pointers, not copies, so both must outlive the terminal. The reset
  // comes after, because it already erases and sets the pen through them.
  vterm_state_set_callbacks(state, &callbacks_, this);
  vterm_state_reset(state, 1);
}

void PreviewScreen::Feed(std::string_view input) {
  vterm_input_write(vt_.get(), input.data(), input.size());
}

std::vector<PreviewRow> PreviewScreen::Rows() const {
  std::vector<PreviewRow> rows;
  for (int row = 0; row < kPreviewRows; ++row) rows.push_back(rows_[(top_ + row) % kPreviewRows]);
  return rows;
}

PreviewCell& PreviewScreen::At(int row, int column) {
  // With 25 rows and top_ at 3, screen row 23 is rows_[1].
  return rows_[(top_ + row) % kPreviewRows][column];
}

void PreviewScreen::ScrollUp() {
  if (scrolled_.size() == kKeptScrolledLines) {
    scrolled_.pop_front();
    ++dropped_;
  }
  // Copied out before it is blanked, since the same storage becomes the bottom row once top_ moves
  // on.
  PreviewRow& leaving = rows_[top_];
  scrolled_.push_back(leaving);
  std::fill(leaving.begin(), leaving.end(), pen_);  // it comes back at the bottom, erased
  top_ = (top_ + 1) % kPreviewRows;
}

int PreviewScreen::PutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
  auto& screen = *static_cast<PreviewScreen*>(user);
  if (pos.row < 0 || pos.row >= kPreviewRows || pos.col < 0 || pos.col >= screen.columns_) return 1;
  PreviewCell& cell = screen.At(pos.row, pos.col);
  cell = screen.pen_;
  if (info->chars[0] != 0) cell.Ch = info->chars[0];
  return 1;
}

// The whole screen one line up, as a line feed or a wrap on the last row does; any
// other scroll is left to the state layer's moves and erases.
int PreviewScreen::ScrollRect(VTermRect rect, int downward, int rightward, void* user) {
  auto& screen = *static_cast<PreviewScreen*>(user);
  const bool wholeScreen = rect.start_row == 0 && rect.end_row == kPreviewRows &&
                           rect.start_col == 0 && rect.end_col == screen.columns_;
  // On 0 libvterm does the scroll itself through MoveRect and Erase, so those lines do not reach
  // scrolled_.
  if (!wholeScreen || rightward != 0 || downward <= 0 || downward > kPreviewRows) return 0;
  for (int line = 0; line < downward; ++line) screen.ScrollUp();
  return 1;
}

int PreviewScreen::MoveRect(VTermRect dest, VTermRect src, void* user) {
  auto& screen = *static_cast<PreviewScreen*>(user);
  // The two areas may overlap, so the cells are all lifted before the first is put down.
  std::vector<PreviewCell> moving;
  for (int row = src.start_row; row < src.end_row; ++row)
    for (int column = src.start_col; column < src.end_col; ++column)
      moving.push_back(screen.At(row, column));
  std::size_t next = 0;
  for (int row = dest.start_row; row < dest.end_row; ++row)
    for (int column = dest.start_col; column < dest.end_col; ++column)
      screen.At(row, column) = moving[next++];
  return 1;
}

int PreviewScreen::Erase(VTermRect rect, int, void* user) {
  auto& screen = *static_cast<PreviewScreen*>(user);
  for (int row = rect.start_row; row < rect.end_row; ++row) {
    PreviewCell* cells = &screen.At(row, 0);
    std::fill(cells + rect.start_col, cells + rect.end_col, screen.pen_);
  }
  return 1;
}

int PreviewScreen::SetPenAttr(VTermAttr attr, VTermValue* value, void* user) {
  auto& screen = *static_cast<PreviewScreen*>(user);
  const uint8_t plain = PreviewCell{}.Attr;
  uint8_t& pen = screen.pen_.Attr;
  // Foreground 4 turns 0x07 into 0x04, and background 4 then gives 0x44. Defaults bring back 7 and
  // 0; other attributes, bold among them, change nothing.
  if (attr == VTERM_ATTR_FOREGROUND)
    pen = static_cast<uint8_t>((pen & 0xF0) | PcColour(value->color, plain & 15));
  else if (attr == VTERM_ATTR_BACKGROUND)
    pen = static_cast<uint8_t>((pen & 0x0F) | PcColour(value->color, plain >> 4) << 4);
  else if (attr == VTERM_ATTR_BLINK)
    screen.pen_.Blink = value->boolean != 0;
  return 1;
}

}  // namespace menuset
