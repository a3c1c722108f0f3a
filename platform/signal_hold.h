// Holding signals off across work that must not be cut in two.
#pragma once

#include <signal.h>

namespace dos {

enum class HeldSignals {
  Ending,  // SIGINT, SIGTERM, SIGQUIT and SIGHUP: whatever would end the program
  HangUp,  // SIGHUP alone: a lost terminal, for work that reads no keys
};

// Blocks the signals while it lives; one that arrives meanwhile stays pending and is
// delivered, to whatever handler is installed, as soon as it ends. Holds nest.
class SignalHold {
 public:
  explicit SignalHold(HeldSignals held);
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t before_;
};

}  // namespace dos
