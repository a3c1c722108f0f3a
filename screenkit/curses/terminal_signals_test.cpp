/*
 * Checks the process-wide signal handlers and the window change flag by real signal calls, on
 * /dev/null in place of a terminal. Handlers and flags outlive a test, and Install does nothing
 * while an earlier one is active, so each test calls Remove before it ends.
 */
#include "screenkit/curses/terminal_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

namespace screenkit::curses {

namespace {

void (*HandlerOf(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(TerminalSignals, RemovePutsBackWhatWasThereAndIgnoredStaysIgnored) {
  int fd = open("/dev/null", O_WRONLY);
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGTERM, SIG_DFL);
  termios modes{};
  terminal_signals::Install(fd, modes);
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);  // as under nohup
  EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
  EXPECT_NE(HandlerOf(SIGTSTP), SIG_DFL);
  terminal_signals::TakeOver(modes, "leave", "enter");
  terminal_signals::Remove();
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
  EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGTSTP), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGWINCH), SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  close(fd);
}

TEST(TerminalSignals, WindowChangeIsHeldByTheGateAndSeenOnce) {
  int fd = open("/dev/null", O_WRONLY);
  termios modes{};
  terminal_signals::Install(fd, modes);
  {
    terminal_signals::Gate gate;
    // Blocked by the gate, the signal stays pending. The gate's destructor restores the earlier
    // mask, which lets the handler run before the block is left, so the flag is set by the next
    // check.
    raise(SIGWINCH);
    EXPECT_FALSE(terminal_signals::TakeResized());  // held until the wait
    sigset_t pending;
    sigpending(&pending);
    EXPECT_TRUE(sigismember(&pending, SIGWINCH));
    EXPECT_FALSE(sigismember(gate.WaitMask(), SIGWINCH));
  }
  EXPECT_TRUE(terminal_signals::TakeResized());
  EXPECT_FALSE(terminal_signals::TakeResized());
  terminal_signals::Remove();
  close(fd);
}

}  // namespace

}  // namespace screenkit::curses
