/*
 * Queues lines in g_lines while g_held is set, and otherwise writes them straight to standard
 * error. Ordinary code changes the list only with signals blocked, and the signal variant relies
 * on that to walk it in place. Both releases clear the flag before they write.
 */
#include "platform/held_notices.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace dos {

namespace {

volatile sig_atomic_t g_held = 0;
std::vector<std::string> g_lines;

// A signal handler reads the list, so it never sees it half changed.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  // Restores the earlier mask, so a signal the caller had already blocked stays blocked.
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_{};
};

void WriteLine(std::string_view line) {
  for (std::string_view rest : {line, std::string_view("\n")}) {
    while (!rest.empty()) {
      ssize_t count = write(STDERR_FILENO, rest.data(), rest.size());
      if (count < 0 && errno == EINTR) continue;
      // A failed write drops the rest of this piece; notices have nowhere else to go.
      if (count <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(count));
    }
  }
}

}  // namespace

void Tell(const std::string& line) {
  if (!g_held) {
    WriteLine(line);
    return;
  }
  SignalsBlocked blocked;
  g_lines.push_back(line);
}

void HoldNotices() {
  g_held = 1;
}

void TellHeldNotices() {
  std::vector<std::string> lines;
  {
    SignalsBlocked blocked;
    g_held = 0;
    lines.swap(g_lines);
  }
  // Written from the local copy with signals let through again, so a slow standard error does not
  // delay them.
  for (const std::string& line : lines) WriteLine(line);
}

void TellHeldNoticesFromSignal() {
  if (!g_held) return;
  g_held = 0;
  for (const std::string& line : g_lines) WriteLine(line);
}

}  // namespace dos
