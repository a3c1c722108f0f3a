// Drawing, windows and the cursor: plain code over the cell screen.
#include "screenkit/kit.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/cp437.h"
#include "screenkit/field_input.h"

namespace screenkit {

namespace {

// Shadow cells replace both the character and the colours of what they cover, so a window has to
// save them along with its own cells.
constexpr uint8_t kShadowChar = cp437::kFullBlock;
constexpr uint8_t kShadowAttr = Attribute(pc::kDarkGrey, pc::kBlack);

// Calls visit(x, y) for every cell of the rectangle that lies on the screen.
template <typename Visit>
void ForEachCellIn(int x1, int y1, int x2, int y2, Visit visit) {
  // Clipping is done here, so callers may pass corners off the screen, and a reversed range visits
  // nothing. Rows run in the outer loop, so the order of visits depends only on the corners.
  for (int y = std::max(y1, 1); y <= std::min(y2, kScreenRows); ++y)
    for (int x = std::max(x1, 1); x <= std::min(x2, kScreenColumns); ++x) visit(x, y);
}

// A window's shadow: the column to its left from its second row to one below it, and
// the row below it up to its last column but one.
template <typename Visit>
void ForEachShadowCell(int x1, int y1, int x2, int y2, Visit visit) {
  // For a window from (10, 5) to (20, 8) this strip is column 9, rows 6 to 9, and the next is row
  // 9, columns 10 to 19. The corner (9, 9) belongs to the first strip alone, so no cell is visited
  // twice.
  ForEachCellIn(x1 - 1, y1 + 1, x1 - 1, y2 + 1, visit);
  ForEachCellIn(x1, y2 + 1, x2 - 1, y2 + 1, visit);
}

// A window's cells, then its shadow's; save and restore walk the same order.
template <typename Visit>
void ForEachCoveredCell(int x1, int y1, int x2, int y2, bool shadow, Visit visit) {
  ForEachCellIn(x1, y1, x2, y2, visit);
  if (shadow) ForEachShadowCell(x1, y1, x2, y2, visit);
}

struct FrameChars {
  uint8_t TopLeft, Top, TopRight, Side, BottomLeft, BottomRight;
};

// Frame 1 single line, 2 double, 3 double across and single down, 4 single across and
// double down; above 9 that character all round; every other frame is blank.
std::optional<FrameChars> FrameFor(int frame) {
  // Code page 437 characters in the order of the fields, with frame 1 in row 0. There is no bottom
  // character because DrawWindow uses Top for both horizontal edges.
  static constexpr std::array<FrameChars, 4> kLines = {{
      {218, 196, 191, 179, 192, 217},
      {201, 205, 187, 186, 200, 188},
      {213, 205, 184, 179, 212, 190},
      {214, 196, 183, 186, 211, 189},
  }};
  if (frame >= 1 && frame <= 4) return kLines[frame - 1];
  if (frame > 9) {
    auto ch = static_cast<uint8_t>(frame);
    return FrameChars{ch, ch, ch, ch, ch, ch};
  }
  // Frame 0, frames 5 to 9 and negative numbers end here, so DrawWindow leaves the window blank,
  // without lines.
  return std::nullopt;
}

}  // namespace

Kit::Kit(Terminal& terminal) : terminal_(terminal) {}

void Kit::FillArea(int x1, int y1, int x2, int y2, int fg, int bg, uint8_t ch) {
  const Cell cell{ch, Attribute(fg, bg)};
  ForEachCellIn(x1, y1, x2, y2, [&](int x, int y) { screen_.At(x, y) = cell; });
}

void Kit::PaintArea(int x1, int y1, int x2, int y2, int fg, int bg) {
  const uint8_t attr = Attribute(fg, bg);
  // Only the attribute changes; the characters already in the cells stay.
  ForEachCellIn(x1, y1, x2, y2, [&](int x, int y) { screen_.At(x, y).Attr = attr; });
}

void Kit::WriteAt(int x, int y, int fg, int bg, std::string_view text) {
  // The cut comes first, so the loop index stays below 80 and fits the int it is cast to.
  text = text.substr(0, std::min(text.size(), kRowTextLimit));
  const uint8_t attr = Attribute(fg, bg);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Characters off the screen are skipped one by one and never wrap: a text starting at column
    // -2 shows from its fourth character, in column 1.
    const int column = x + static_cast<int>(i);
    if (CellScreen::Contains(column, y))
      screen_.At(column, y) = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

void Kit::WriteCentered(int y, int fg, int bg, std::string_view text) {
  const int length = static_cast<int>(std::min(text.size(), kRowTextLimit));
  // The halving rounds down: a text of 5 starts at 40 - 2 = 38 and ends at 42. The length is
  // capped as in WriteAt, so the part that gets printed is what is centred.
  WriteAt(40 - length / 2, y, fg, bg, text);
}

void Kit::DrawWindow(int x1, int y1, int x2, int y2, int fg, int bg, int frame) {
  // The order matters: the blank fill would wipe a frame drawn earlier, and the edges run through
  // the corner cells, so the corners come last.
  FillArea(x1, y1, x2, y2, fg, bg, ' ');
  if (const std::optional<FrameChars> lines = FrameFor(frame)) {
    FillArea(x1, y1, x2, y1, fg, bg, lines->Top);
    FillArea(x1, y2, x2, y2, fg, bg, lines->Top);
    FillArea(x1, y1, x1, y2, fg, bg, lines->Side);
    FillArea(x2, y1, x2, y2, fg, bg, lines->Side);
    FillArea(x1, y1, x1, y1, fg, bg, lines->TopLeft);
    FillArea(x2, y1, x2, y1, fg, bg, lines->TopRight);
    FillArea(x1, y2, x1, y2, fg, bg, lines->BottomLeft);
    FillArea(x2, y2, x2, y2, fg, bg, lines->BottomRight);
  }
  // OpenWindow sets saved.Shadow by this same test; if the two differed, shadow cells would be
  // drawn without being saved.
  if (frame == frame::kShadow)
    ForEachShadowCell(x1, y1, x2, y2, [&](int x, int y) {
      screen_.At(x, y) = Cell{kShadowChar, kShadowAttr};
    });
}

void Kit::OpenWindow(int x1, int y1, int x2, int y2, int fg, int bg, int frame) {
  if (static_cast<int>(windows_.size()) >= kMaxWindows) {
    ++ignoredOpens_;
    return;
  }
  // The cells must be copied before DrawWindow overwrites them. The cursor is saved with its shape
  // as well as its position.
  SavedWindow saved{x1, y1, x2, y2, frame == frame::kShadow, {}, screen_.Cursor};
  ForEachCoveredCell(x1, y1, x2, y2, saved.Shadow,
                     [&](int x, int y) { saved.Cells.push_back(screen_.At(x, y)); });
  windows_.push_back(std::move(saved));
  DrawWindow(x1, y1, x2, y2, fg, bg, frame);
}

void Kit::CloseWindow() {
  // Opens past the limit are the newest, so their closes come first; the tenth window closes only
  // once this count is back to 0.
  if (ignoredOpens_ > 0) {
    --ignoredOpens_;
    return;
  }
  if (windows_.empty()) return;
  // This refers into windows_, so pop_back has to wait until the cells and the cursor are
  // restored.
  const SavedWindow& saved = windows_.back();
  std::size_t next = 0;
  // The same corners and shadow flag give the same clipped walk as in OpenWindow, so the saved
  // cells go back in sequence without stored coordinates.
  ForEachCoveredCell(saved.X1, saved.Y1, saved.X2, saved.Y2, saved.Shadow,
                     [&](int x, int y) { screen_.At(x, y) = saved.Cells[next++]; });
  screen_.Cursor = saved.Cursor;
  windows_.pop_back();
}

int Kit::WindowCount() const {
  return static_cast<int>(windows_.size());
}

void Kit::CursorNormal() {
  screen_.Cursor.Shape = CursorShape::Normal;
}

void Kit::CursorHidden() {
  screen_.Cursor.Shape = CursorShape::Hidden;
}

void Kit::GotoXY(int x, int y) {
  if (!CellScreen::Contains(x, y)) return;
  screen_.Cursor.X = x;
  screen_.Cursor.Y = y;
}

void Kit::ShowBarMenu(BarMenu& menu, bool inWindow, int16_t& choice, int16_t& result) {
  const MenuLayout layout = LayOutBarMenu(menu);
  if (layout.Topics == 0) {  // nothing to choose from
    result = 1;
    return;
  }
  // Needed for a menu drawn without a window, where no CloseWindow brings the cursor back after
  // CursorHidden.
  const CursorState cursor = screen_.Cursor;
  if (inWindow)
    OpenWindow(layout.X1, layout.Y1, layout.X2, layout.Y2, menu.BorderFg, menu.TextBg,
               menu.FrameStyle);
  else
    DrawWindow(layout.X1, layout.Y1, layout.X2, layout.Y2, menu.BorderFg, menu.TextBg,
               menu.FrameStyle);
  CursorHidden();
  const MenuPick pick = PickTopic(*this, menu, layout, choice);
  // Without a window of its own, the menu stays drawn on the screen after the pick.
  if (inWindow) CloseWindow();
  screen_.Cursor = cursor;
  choice = pick.Choice;
  result = pick.Result;
}

uint8_t Kit::EditTextField(int x, int y, int width, std::string_view prompt,
                           [[maybe_unused]] int boxStyle, std::string& text) {
  LastKey = EditText(*this, x, y, width, prompt, text);
  return LastKey;
}

uint8_t Kit::EditYesNoField(int x, int y, std::string_view prompt, [[maybe_unused]] int boxStyle,
                            bool& flag) {
  LastKey = EditYesNo(*this, x, y, prompt, flag);
  return LastKey;
}

uint8_t Kit::GetKeyCode() {
  return GetKey().Code;
}

KeyEvent Kit::GetKey() {
  // Drawing only changes screen_; passing it here is what puts it before the user ahead of the
  // wait.
  LastEvent = terminal_.ReadKey(screen_);
  return LastEvent;
}

void Kit::Show() {
  terminal_.Show(screen_);
}

void Kit::Tone(int hertz, int milliseconds) {
  terminal_.Tone(hertz, milliseconds);
}

}  // namespace screenkit
