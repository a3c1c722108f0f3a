// The text-screen kit: one object owns the run's screen, window stack, field settings
// and LastKey, and talks to the machine through a Terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/number_text.h"
#include "platform/pc_colours.h"
#include "screenkit/bar_menu.h"
#include "screenkit/cell_screen.h"
#include "screenkit/frame.h"
#include "screenkit/key_codes.h"
#include "screenkit/terminal.h"

namespace screenkit {

inline constexpr int kMaxWindows = 10;
// The longest text the kit prints or edits at once: one screen row.
inline constexpr std::size_t kRowTextLimit = 80;

struct FieldSettings {
  uint8_t PadChar = 32;
  bool EscEndsEdit = true;
  uint8_t FieldFg = pc::kWhite;
  uint8_t FieldBg = pc::kBlack;
  std::vector<uint8_t> FieldExitKeys;  // Enter always ends a field as well
};

class Kit {
 public:
  explicit Kit(Terminal& terminal);

  // Drawing; coordinates are column, row from 1; colours 0-15. Texts are cut to 80
  // characters and to the screen's edge.
  void FillArea(int x1, int y1, int x2, int y2, int fg, int bg, uint8_t ch);
  void PaintArea(int x1, int y1, int x2, int y2, int fg, int bg);
  void WriteAt(int x, int y, int fg, int bg, std::string_view text);
  void WriteCentered(int y, int fg, int bg, std::string_view text);

  // Frame is one of frame::Kind, or frame::Of(a character) above 9. An 11th window
  // is ignored, and so is its CloseWindow.
  void OpenWindow(int x1, int y1, int x2, int y2, int fg, int bg, int frame);
  void CloseWindow();
  int WindowCount() const;

  void CursorNormal();
  void CursorHidden();
  void GotoXY(int x, int y);

  // Shows the screen and waits for the next key code; a typed character above ASCII
  // gives 0, as it is no key code. GetKey gives the whole event; both leave it in
  // LastEvent.
  uint8_t GetKeyCode();
  KeyEvent GetKey();
  // Shows the screen as it is, before work that makes the user wait.
  void Show();
  void Tone(int hertz, int milliseconds);

  void ShowBarMenu(BarMenu& menu, bool inWindow, int16_t& choice, int16_t& result);
  // Each returns the key that ended the edit, and leaves it in LastKey. Box styles are
  // not drawn: every field is edited as with box style 0.
  uint8_t EditTextField(int x, int y, int width, std::string_view prompt, int boxStyle,
                        std::string& text);
  uint8_t EditYesNoField(int x, int y, std::string_view prompt, int boxStyle, bool& flag);

  const CellScreen& Screen() const { return screen_; }

  // The key that ended the last field edit; callers may set it too.
  uint8_t LastKey = 0;
  // The event read last, so that a caller can tell where a click that ended a field was.
  KeyEvent LastEvent;
  FieldSettings Fields;

 private:
  // What a window covered (its cells row by row, then its shadow's), and the cursor.
  struct SavedWindow {
    int X1, Y1, X2, Y2;
    bool Shadow;
    std::vector<Cell> Cells;
    CursorState Cursor;
  };

  // Blanks, frames and shadows a window's cells without saving what they held.
  void DrawWindow(int x1, int y1, int x2, int y2, int fg, int bg, int frame);

  Terminal& terminal_;
  CellScreen screen_;
  std::vector<SavedWindow> windows_;
  int ignoredOpens_ = 0;  // opens past the tenth, whose closes are ignored too
};

}  // namespace screenkit
