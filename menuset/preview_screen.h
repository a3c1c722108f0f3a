// The screen a preview is played into: libvterm's state layer (the parser, the cursor,
// the pen) drawing into cells of our own, 25 rows of the art's width. A scroll moves no
// cells, so that a long entry costs a line's worth for each line, and each line that
// scrolls off the top is kept as it went, the newest kKeptScrolledLines of them.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "menuset/ansi_preview.h"

namespace menuset {

// A cell as the PC holds it, but with the character already in Unicode.
struct PreviewCell {
  char32_t Ch = ' ';
  uint8_t Attr = 0x07;  // light grey on black, the PC's screen before anything is drawn
  bool Blink = false;
};
using PreviewRow = std::vector<PreviewCell>;

class PreviewScreen {
 public:
  explicit PreviewScreen(int columns = kPreviewColumns);
  PreviewScreen(const PreviewScreen&) = delete;
  PreviewScreen& operator=(const PreviewScreen&) = delete;

  // The emulator's palette entries 0-15 are taken as PC colours: the driver sends them so.
  void Feed(std::string_view input);

  const std::deque<PreviewRow>& Scrolled() const { return scrolled_; }
  std::size_t Dropped() const { return dropped_; }  // scrolled lines not kept
  std::vector<PreviewRow> Rows() const;             // the screen, top to bottom

 private:
  static int PutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user);
  static int ScrollRect(VTermRect rect, int downward, int rightward, void* user);
  static int MoveRect(VTermRect dest, VTermRect src, void* user);
  static int Erase(VTermRect rect, int selective, void* user);
  static int SetPenAttr(VTermAttr attr, VTermValue* value, void* user);

  PreviewCell& At(int row, int column);
  void ScrollUp();

  std::unique_ptr<VTerm, decltype(&vterm_free)> vt_;
  VTermStateCallbacks callbacks_{};
  int columns_;
  std::vector<PreviewRow> rows_;
  int top_ = 0;      // the index in rows_ of the screen's first row
  PreviewCell pen_;  // a blank in the pen's colours
  std::deque<PreviewRow> scrolled_;
  std::size_t dropped_ = 0;
};

}  // namespace menuset
