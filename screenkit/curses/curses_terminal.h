// The real terminal: shows the cell screen through ncursesw and turns terminal input
// into key codes.
#pragma once

#include <cstdint>
#include <memory>

#include "screenkit/terminal.h"
#include "screenkit/terminal_options.h"

namespace screenkit::curses {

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

  KeyEvent ReadKey(const CellScreen& screen) override;
  void Show(const CellScreen& screen) override;
  void Tone(int hertz, int milliseconds) override;

 private:
  struct State;
  TerminalOptions options_;
  std::unique_ptr<State> state_;
};

}  // namespace screenkit::curses
