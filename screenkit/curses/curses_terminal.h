// The real terminal: shows the cell screen through ncursesw and turns terminal input
// into key codes.
#pragma once

#include <cstdint>
#include <memory>

#include "screenkit/terminal.h"

// What the user may choose about the terminal; the defaults are the program as it
// always was.
struct TerminalOptions {
  bool Mouse = true;  // false: mouse reporting is never switched on
  bool Mono = false;  // the monochrome look on any terminal
  // The terminal's own 16 colours, even where it has the VGA's (the user's theme).
  bool TerminalPalette = false;
};

class CursesTerminal : public Terminal {
 public:
  explicit CursesTerminal(TerminalOptions options = {});
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;
  ~CursesTerminal() override;

  // Saves the terminal state and takes the screen over. False, with a line on
  // standard error, when there is no usable terminal.
  bool Start();
  // Gives the terminal back as it was; safe to call twice.
  void End();

  uint8_t ReadKey(const CellScreen& screen) override;
  void Tone(int hertz, int milliseconds) override;

 private:
  struct State;
  TerminalOptions options_;
  std::unique_ptr<State> state_;
};
