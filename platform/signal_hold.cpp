/*
 * Blocks the chosen signals for the calling thread and restores its earlier mask on destruction.
 */
#include "platform/signal_hold.h"

namespace dos {

namespace {

sigset_t SetOf(HeldSignals held) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  if (held == HeldSignals::Ending) {
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGQUIT);
  }
  return set;
}

}  // namespace

SignalHold::SignalHold(HeldSignals held) {
  static const sigset_t kEnding = SetOf(HeldSignals::Ending);
  static const sigset_t kHangUp = SetOf(HeldSignals::HangUp);
  pthread_sigmask(SIG_BLOCK, held == HeldSignals::Ending ? &kEnding : &kHangUp, &before_);
}

SignalHold::~SignalHold() {
  // Restores the saved mask instead of unblocking, so an inner hold's end leaves the outer hold's
  // signals blocked.
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace dos
