// The lock that keeps two LangFilers from changing langfile.dat at once.
#pragma once

#include <string>
#include <utility>

#include "platform/dos_file.h"

namespace store {

// How long a writer waits for a running sort before it gives up.
inline constexpr int kLockWaitMilliseconds = 3000;

// Holds the object file exclusively while it lives: the flock and the OFD write lock
// of an exclusive open. The holder reads and writes the file through Held(), or takes
// the descriptor over with HandOver() and lets go by closing it. Programs that take no
// lock are not kept out.
class ObjectFileLock {
 public:
  ObjectFileLock() = default;
  ~ObjectFileLock() { Release(); }
  ObjectFileLock(const ObjectFileLock&) = delete;
  ObjectFileLock& operator=(const ObjectFileLock&) = delete;

  // 0 once held. While another process holds it, tries again until the wait is over
  // (dos::OpenWhenFree), then gives kAccessDenied with HeldElsewhere() true. Otherwise
  // the open's error at once: kFileNotFound for a missing file, kAccessDenied for a
  // read-only one.
  dos::Error Acquire(const std::string& name, int waitMilliseconds);
  void Release();

  bool HeldElsewhere() const { return heldElsewhere_; }
  bool IsHeld() const { return file_.IsOpen(); }
  // The file locked, opened for reading and writing: what a rewrite reads and takes
  // its owner and mode from.
  const dos::File& Held() const { return file_; }
  dos::File& Held() { return file_; }
  // The held descriptor, for a caller that works through it and lets go by closing it.
  dos::File HandOver() { return std::move(file_); }

 private:
  dos::File file_;
  bool heldElsewhere_ = false;
};

}  // namespace store
