/*
 * Repeats a locked open until it succeeds, fails for some reason other than another holder, or
 * runs out of time.
 */
#include "platform/lock_wait.h"

#include <algorithm>
#include <thread>

namespace dos {

LockDeadline DeadlineAfter(std::chrono::milliseconds wait) {
  return std::chrono::steady_clock::now() + wait;
}

LockedOpen OpenWhenFree(File& file, const std::string& name, uint8_t mode, LockDeadline deadline) {
  using Clock = std::chrono::steady_clock;
  Error code = file.OpenExisting(name, mode);
  for (Clock::time_point now = Clock::now(); code != kOk && file.HeldElsewhere() && now < deadline;
       now = Clock::now()) {
    // With 5 ms left the pause is 5 ms, not 20, and one last try follows.
    std::this_thread::sleep_for(std::min<Clock::duration>(kLockRetryPause, deadline - now));
    code = file.OpenExisting(name, mode);
  }
  return {code, code != kOk && file.HeldElsewhere()};
}

}  // namespace dos
