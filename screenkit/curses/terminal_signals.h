// Giving the terminal back from signal handlers: on SIGINT, SIGTERM, SIGHUP and SIGQUIT the
// program restores the terminal and dies of that signal; on Ctrl-Z it restores, stops,
// and takes the terminal again when continued. Only async-signal-safe calls are made.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace screenkit::curses {

namespace terminal_signals {

// Exit code after the terminal went away (end of input, EIO), as for a hang-up.
inline constexpr int kLostTerminalExit = 129;

// Catches the signals for the terminal on fd, whose modes outside the program are
// shell. Signals ignored at start (as under nohup) stay ignored.
void Install(int fd, const termios& shell);
// Once the program has the terminal: its modes there, the bytes that give the screen
// back (leave) and those that take it again (enter).
void TakeOver(const termios& program, std::string_view leave, std::string_view enter);
// Puts back the handlers that were there before Install.
void Remove();

// Each is true once after the event.
bool TakeResumed();
bool TakeResized();

// Writes the leave bytes and puts the shell's modes back.
void GiveBack();
[[noreturn]] void EndForLostTerminal();

// Holds off Ctrl-Z and window changes while it lives, so that they land in WaitMask().
class Gate {
 public:
  Gate();
  ~Gate();
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  // The mask to wait under (as for ppoll): the held signals let through.
  const sigset_t* WaitMask() const { return &open_; }
  // Lets held signals that came meanwhile run now: a wait that ends with input lets
  // none through, so a window change can come with the keys typed after it.
  void LetThrough() const;

 private:
  sigset_t before_;
  sigset_t open_;
};

}  // namespace terminal_signals

}  // namespace screenkit::curses
