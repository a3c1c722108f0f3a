// Faults of the file layer's system calls for the scope of a test, as any user: a full
// disk, a failing write or sync, short writes, locks held elsewhere, a read-only file
// system, a hook just before a given call, and a kill point after which nothing the
// program does reaches the disk. The plan puts its own calls into dos::g_systemCalls
// while it lives and the real ones back when it goes; one plan at a time. Its counts
// are shared with a child forked under it, so a test may run the path in a child
// (one that ends the process, as the run-time error report does, ends only it).
#pragma once

#include <functional>

namespace faults {

enum class CallKind {
  Open,      // open, openat, openat2
  Read,      // read, pread
  Write,     // pwrite, pwritev
  Truncate,  // ftruncate
  Sync,      // fsync, fdatasync
  Lock,      // flock, an OFD or POSIX lock taken (letting go always passes)
  Name,      // linkat, renameat, renameat2, unlinkat, mkdirat
  Mode,      // fchmod, fchown
};

class SystemCallFaults {
 public:
  SystemCallFaults();
  ~SystemCallFaults();
  SystemCallFaults(const SystemCallFaults&) = delete;
  SystemCallFaults& operator=(const SystemCallFaults&) = delete;

  // The nth call of the kind (counted from 1) fails with error and does nothing; with
  // onward, every later one too (a disk that stays full).
  void Fail(CallKind kind, int nth, int error, bool onward = false);
  // The nth sync fails with error, and so does every later sync of the same file (by
  // any descriptor): a disk that lost a file's writes does not get them back.
  void FailSyncsOfFile(int nth, int error);
  // The nth write moves only the first half of its bytes (at least one).
  void ShortWrite(int nth);
  // Every lock is taken by another process: EWOULDBLOCK.
  void LocksHeldElsewhere();
  // Every open that would write or create, and every change of a name, fails with
  // error (EROFS for a read-only mount, EACCES for a file the user may not write).
  void ReadOnly(int error);
  // hook runs just before the nth call of the kind; its own calls go to the system.
  void Before(CallKind kind, int nth, std::function<void()> hook);
  // From the nth call that would change the disk on (a write, a cut, a sync, a new
  // or changed name, a file created, a mode changed), each fails with EIO and changes
  // nothing, so what is on disk is what a kill just before that call leaves.
  void KillAt(int nth);

  // Syncs that no fault meets answer at once without reaching the disk: what a run
  // reads back is the same, and a run of many syncs costs no disk flushes.
  void SkipSyncs();

  // Whether a planned fault has met its call (the kill point included).
  bool Hit() const;
  // The calls of the kind made so far, and those that would change the disk.
  int Count(CallKind kind) const;
  int Changes() const;
};

}  // namespace faults
