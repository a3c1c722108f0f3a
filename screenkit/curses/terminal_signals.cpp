#include "screenkit/curses/terminal_signals.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace terminal_signals {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kMaxBytes = 256;

struct Saved {
  int Fd = -1;
  termios Shell{};
  termios Program{};
  char Leave[kMaxBytes] = {};
  std::size_t LeaveSize = 0;
  char Enter[kMaxBytes] = {};
  std::size_t EnterSize = 0;
  struct sigaction Before[4] = {};  // kEndSignals, then SIGTSTP
  struct sigaction WinchBefore = {};
};

Saved saved;
volatile sig_atomic_t active = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;

void WriteAll(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(saved.Fd, bytes, size);
    if (n <= 0) return;  // a terminal that is gone takes nothing
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void Unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEndSignal(int signal) {
  GiveBack();
  std::signal(signal, SIG_DFL);
  Unblock(signal);
  raise(signal);
  _exit(128 + signal);
}

void OnStop(int) {
  int savedErrno = errno;
  GiveBack();
  struct sigaction mine {};
  sigaction(SIGTSTP, nullptr, &mine);
  std::signal(SIGTSTP, SIG_DFL);
  Unblock(SIGTSTP);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &mine, nullptr);
  if (active) {
    tcsetattr(saved.Fd, TCSADRAIN, &saved.Program);
    WriteAll(saved.Enter, saved.EnterSize);
  }
  resumed = 1;
  errno = savedErrno;
}

void OnWindowChange(int) {
  resized = 1;
}

void Catch(int signal, void (*handler)(int), struct sigaction* before) {
  sigaction(signal, nullptr, before);
  if (before->sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int end : kEndSignals) sigaddset(&action.sa_mask, end);
  action.sa_flags = 0;  // no SA_RESTART: a wait for input wakes up
  sigaction(signal, &action, nullptr);
}

std::size_t CopyBytes(std::string_view from, char* to) {
  std::size_t size = std::min(from.size(), kMaxBytes);
  std::copy_n(from.data(), size, to);
  return size;
}

}  // namespace

void Install(int fd, const termios& shell) {
  if (active) return;
  saved.Fd = fd;
  saved.Shell = shell;
  saved.Program = shell;
  saved.LeaveSize = 0;
  saved.EnterSize = 0;
  resumed = 0;
  resized = 0;
  active = 1;
  for (int i = 0; i < 3; ++i) Catch(kEndSignals[i], OnEndSignal, &saved.Before[i]);
  Catch(SIGTSTP, OnStop, &saved.Before[3]);
  Catch(SIGWINCH, OnWindowChange, &saved.WinchBefore);
}

void TakeOver(const termios& program, std::string_view leave, std::string_view enter) {
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);  // no handler sees half of the new bytes
  saved.Program = program;
  saved.LeaveSize = CopyBytes(leave, saved.Leave);
  saved.EnterSize = CopyBytes(enter, saved.Enter);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void Remove() {
  if (!active) return;
  active = 0;
  for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &saved.Before[i], nullptr);
  sigaction(SIGTSTP, &saved.Before[3], nullptr);
  sigaction(SIGWINCH, &saved.WinchBefore, nullptr);
}

bool TakeResumed() {
  bool was = resumed;
  resumed = 0;
  return was;
}

bool TakeResized() {
  bool was = resized;
  resized = 0;
  return was;
}

void GiveBack() {
  if (!active) return;
  WriteAll(saved.Leave, saved.LeaveSize);
  tcsetattr(saved.Fd, TCSADRAIN, &saved.Shell);
}

void EndForLostTerminal() {
  GiveBack();
  _exit(kLostTerminalExit);
}

Gate::Gate() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGWINCH);
  sigprocmask(SIG_BLOCK, &held, &before_);
  open_ = before_;
  sigdelset(&open_, SIGTSTP);
  sigdelset(&open_, SIGWINCH);
}

Gate::~Gate() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace terminal_signals
