#include "screenkit/curses/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/held_notices.h"

namespace screenkit::curses {

namespace terminal_signals {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kEndCount = 4;
constexpr std::size_t kMaxBytes = 256;
// A terminal nobody reads (a frozen link) takes no more output: the handlers give up
// on it after this long, so that a signal still ends the program.
constexpr long kGiveUpMilliseconds = 500;

struct Saved {
  int Fd = -1;
  int Own = -1;  // the terminal opened anew, non-blocking, for the handlers' writes
  termios Shell{};
  termios Program{};
  char Leave[kMaxBytes] = {};
  std::size_t LeaveSize = 0;
  char Enter[kMaxBytes] = {};
  std::size_t EnterSize = 0;
  struct sigaction Before[kEndCount + 1] = {};  // kEndSignals, then SIGTSTP
  struct sigaction WinchBefore = {};
};

Saved g_saved;
volatile sig_atomic_t g_active = 0;
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_resized = 0;

long NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Waits until fd takes output again; false when it took none within the time left.
bool WaitWritable(int fd, long until) {
  for (;;) {
    long left = until - NowMilliseconds();
    if (left <= 0) return false;
    pollfd out{fd, POLLOUT, 0};
    int ready = poll(&out, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// The shell's own open file is made non-blocking only while we write, where the
// terminal could not be opened anew.
void WriteAll(const char* bytes, std::size_t size) {
  int fd = g_saved.Own >= 0 ? g_saved.Own : g_saved.Fd;
  int flags = g_saved.Own >= 0 ? -1 : fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  long until = NowMilliseconds() + kGiveUpMilliseconds;
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && WaitWritable(fd, until)) continue;
    break;  // a terminal that is gone, or takes nothing, gets nothing
  }
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
}

int OpenAnew(int fd) {
  char name[256];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  return open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

void Unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// What else writes to standard error on the way out must not hang on a terminal nobody
// reads either: qemu-user, for one, prints its own line when a signal dumps core. When
// standard error is the program's terminal, it becomes the non-blocking opening of it.
void KeepStandardErrorFromBlocking() {
  struct stat err {};
  struct stat own {};
  if (g_saved.Own < 0 || fstat(STDERR_FILENO, &err) != 0 || fstat(g_saved.Own, &own) != 0) return;
  if (S_ISCHR(err.st_mode) && err.st_rdev == own.st_rdev) dup2(g_saved.Own, STDERR_FILENO);
}

void OnEndSignal(int signal) {
  GiveBack();
  KeepStandardErrorFromBlocking();
  dos::TellHeldNoticesFromSignal();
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
  if (g_active) {
    tcsetattr(g_saved.Fd, TCSANOW, &g_saved.Program);
    WriteAll(g_saved.Enter, g_saved.EnterSize);
  }
  g_resumed = 1;
  errno = savedErrno;
}

void OnWindowChange(int) {
  g_resized = 1;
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
  if (g_active) return;
  g_saved.Fd = fd;
  g_saved.Own = OpenAnew(fd);
  g_saved.Shell = shell;
  g_saved.Program = shell;
  g_saved.LeaveSize = 0;
  g_saved.EnterSize = 0;
  g_resumed = 0;
  g_resized = 0;
  g_active = 1;
  for (int i = 0; i < kEndCount; ++i) Catch(kEndSignals[i], OnEndSignal, &g_saved.Before[i]);
  Catch(SIGTSTP, OnStop, &g_saved.Before[kEndCount]);
  Catch(SIGWINCH, OnWindowChange, &g_saved.WinchBefore);
}

void TakeOver(const termios& program, std::string_view leave, std::string_view enter) {
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);  // no handler sees half of the new bytes
  g_saved.Program = program;
  g_saved.LeaveSize = CopyBytes(leave, g_saved.Leave);
  g_saved.EnterSize = CopyBytes(enter, g_saved.Enter);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void Remove() {
  if (!g_active) return;
  g_active = 0;
  for (int i = 0; i < kEndCount; ++i) sigaction(kEndSignals[i], &g_saved.Before[i], nullptr);
  sigaction(SIGTSTP, &g_saved.Before[kEndCount], nullptr);
  sigaction(SIGWINCH, &g_saved.WinchBefore, nullptr);
  if (g_saved.Own >= 0) close(g_saved.Own);
  g_saved.Own = -1;
}

bool TakeResumed() {
  bool was = g_resumed;
  g_resumed = 0;
  return was;
}

bool TakeResized() {
  bool was = g_resized;
  g_resized = 0;
  return was;
}

void GiveBack() {
  if (!g_active) return;
  WriteAll(g_saved.Leave, g_saved.LeaveSize);
  // Not waiting for the output to drain: a terminal nobody reads never drains.
  tcsetattr(g_saved.Fd, TCSANOW, &g_saved.Shell);
}

void EndForLostTerminal() {
  GiveBack();
  KeepStandardErrorFromBlocking();
  dos::TellHeldNoticesFromSignal();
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

void Gate::LetThrough() const {
  sigset_t held;
  sigprocmask(SIG_SETMASK, &open_, &held);
  sigprocmask(SIG_SETMASK, &held, nullptr);
}

Gate::~Gate() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace terminal_signals

}  // namespace screenkit::curses
