// Runs a program in a pseudo-terminal with libvterm as the terminal, for end-to-end tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/vterm_screen.h"

class PtySession {
 public:
  // argv[0] is the program's path. env is added to a small clean environment
  // (PATH, HOME, the sanitizers' options, LANG=C.UTF-8 unless given); TERM defaults
  // to xterm-256color.
  PtySession(std::vector<std::string> argv, std::string workdir,
             std::map<std::string, std::string> env = {}, int columns = 80, int rows = 25);
  ~PtySession();  // kills the child if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool Start();

  // Bytes as a terminal sends them.
  void Send(std::string_view bytes);
  // A named key as this session's TERM sends it: "F1".."F12", "Up", "Down", "Left",
  // "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "Ctrl-PgUp", "Ctrl-PgDn",
  // "Enter", "Tab", "Shift-Tab", "Esc", "Backspace", "Alt-A".."Alt-Z". The bytes come
  // from the TERM's terminfo entry, else xterm's; Backspace is DEL.
  void SendKey(std::string_view name);
  // A mouse button press and release at a cell (xterm SGR reporting), 1-based.
  void SendMouseClick(int column, int row, bool rightButton = false);

  // Feeds the child's output to the emulator until pred holds or the time is up.
  bool WaitFor(const std::function<bool(const PtySession&)>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool WaitForText(std::string_view utf8,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Reads output for a quiet spell, so the screen has settled.
  void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));

  // The emulated screen; columns and rows from 1. RowText is UTF-8, without the
  // blanks at the row's end.
  std::string RowText(int row) const;
  std::string ScreenText() const;  // all rows joined by '\n'
  PtyCell CellAt(int column, int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const;
  // Every byte the program has written to the terminal so far.
  const std::string& Output() const;

  // A new window size, as when the user drags the terminal's edge (SIGWINCH follows).
  void Resize(int columns, int rows);
  // A size the terminal reports while the emulated screen stays as it is: an SSH client
  // may report any size, 0 x 0 to 65535 x 65535 (SIGWINCH follows).
  void ReportSize(int columns, int rows);
  // As over a frozen link: from now on nothing the program writes is read, and the
  // terminal's output buffer is filled up, so that the program's next write blocks.
  void Freeze();
  void Signal(int signal);
  // Closes the terminal side, as when an SSH link drops.
  void CloseTerminal();
  // Waits for the child to end; true with its waitpid status when it did in time.
  bool WaitExit(int& status, std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
