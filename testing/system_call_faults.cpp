/*
 * Puts a table of planned calls in place of dos::g_systemCalls, so that each file operation first
 * asks the plan whether to fail, be cut short or run a hook, and then goes on to the real call.
 * The public methods mostly just write the plan behind g_plan; the table's functions read it
 * through Meet, MeetOpen and Sync. Counts live in memory shared across fork, while the rules are
 * heap data of which a child gets its own copy. A plan must exist for as long as the table is in
 * place, since g_plan is null otherwise.
 */
#include "testing/system_call_faults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/system_calls.h"

namespace faults {

namespace {

// Relies on Mode being the last CallKind: a kind added after it would index past the end of
// Counts::Calls.
constexpr std::size_t kKinds = static_cast<std::size_t>(CallKind::Mode) + 1;

// What a forked child's calls must add to: in memory shared with the parent.
struct Counts {
  std::array<int, kKinds> Calls{};
  // Runs across all kinds: a write, a sync and a rename make three.
  int Changes = 0;
  bool Hit = false;
};

struct Rule {
  CallKind Kind;
  // Counted per kind from the start of the plan, not from when the rule was added.
  int Nth;
  int Error;  // 0: no failure (a short write, a hook)
  bool Onward;
  bool Short;
  std::function<void()> Hook;
};

// Zero in KillAt, ReadOnlyError or SyncsOfFileFrom means that fault is off.
struct Plan {
  Counts* Shared = nullptr;
  std::vector<Rule> Rules;
  int KillAt = 0;
  int ReadOnlyError = 0;
  // Set while a hook runs, so that its own calls are neither counted nor failed and cannot start
  // the hook again.
  bool InHook = false;
  bool SkipSyncs = false;
  int SyncsOfFileFrom = 0;
  int SyncsOfFileError = 0;
  // Keyed by device and inode, so a second descriptor or a new name still finds the same file.
  std::set<std::pair<dev_t, ino_t>> FailingFiles;
};

Plan* g_plan = nullptr;

// Must not go through dos::g_systemCalls, which holds the planned table while a plan lives: each
// call would then call itself.
const dos::SystemCalls& Real() {
  return dos::kRealSystemCalls;
}

// What the call comes to: 0 to make it, an errno to fail it with; shortWrite set for
// a write to be cut short.
int Meet(CallKind kind, bool changes, bool* shortWrite = nullptr) {
  Plan& plan = *g_plan;
  if (plan.InHook) return 0;
  Counts& counts = *plan.Shared;
  // Counted before the outcome is known, so a failed call uses up its number and a retry gets the
  // next one.
  const int nth = ++counts.Calls[static_cast<std::size_t>(kind)];
  // With KillAt 2 the first change passes, as 1 is below 2, and the second and all later ones
  // fail. The increment comes first, so changes are counted even with no kill point.
  if (changes && ++counts.Changes >= plan.KillAt && plan.KillAt > 0) {
    counts.Hit = true;
    return EIO;
  }
  if (plan.ReadOnlyError != 0 && changes && kind == CallKind::Name) {
    counts.Hit = true;
    return plan.ReadOnlyError;
  }
  // Rules apply in the order they were added. One with only a hook or a short write lets the
  // search go on, so a later rule can still fail the same call; the first with an error ends it.
  for (Rule& rule : plan.Rules) {
    if (rule.Kind != kind || (nth != rule.Nth && !(rule.Onward && nth > rule.Nth))) continue;
    counts.Hit = true;
    if (rule.Hook) {
      plan.InHook = true;
      rule.Hook();
      plan.InHook = false;
    }
    if (rule.Short && shortWrite != nullptr) *shortWrite = true;
    if (rule.Error != 0) return rule.Error;
  }
  return 0;
}

template <typename Result>
Result Failed(int error) {
  errno = error;
  return static_cast<Result>(-1);
}

// O_TMPFILE shares a bit with O_DIRECTORY, so all its bits are compared; otherwise opening a plain
// directory would count as creating. O_TRUNC counts because it empties the file.
bool Creates(int flags) {
  return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// An open refused as read-only returns before Meet and so is not counted. Opening an existing file
// for writing is refused there too, but is not a change for the kill point.
int MeetOpen(int flags) {
  const bool writes = (flags & O_ACCMODE) != O_RDONLY || Creates(flags);
  if (g_plan->ReadOnlyError != 0 && writes && !g_plan->InHook) {
    g_plan->Shared->Hit = true;
    return g_plan->ReadOnlyError;
  }
  return Meet(CallKind::Open, Creates(flags));
}

// A sync as the plan answers it: a failing file's syncs fail for good.
int Sync(int fd, int (*real)(int)) {
  Plan& plan = *g_plan;
  // The number Meet is about to give this sync, hence the 1 added. Inside a hook it is 0, which
  // never equals a SyncsOfFileFrom above 0.
  const int nth =
      plan.InHook ? 0 : plan.Shared->Calls[static_cast<std::size_t>(CallKind::Sync)] + 1;
  if (const int error = Meet(CallKind::Sync, true)) return Failed<int>(error);
  struct stat info {};
  if (plan.SyncsOfFileFrom > 0 && Real().Fstat(fd, &info) == 0) {
    const std::pair file{info.st_dev, info.st_ino};
    // With FailSyncsOfFile(2), if sync 1 is of file A and sync 2 of file B, B joins the set: later
    // syncs of B fail and those of A still pass.
    if (nth == plan.SyncsOfFileFrom) plan.FailingFiles.insert(file);
    if (plan.FailingFiles.count(file) != 0) {
      plan.Shared->Hit = true;
      return Failed<int>(plan.SyncsOfFileError);
    }
  }
  // Decided last, so skipped syncs are still counted and still meet their planned faults.
  return plan.SkipSyncs ? 0 : real(fd);
}

bool TakesLock(int operation) {
  return (operation & LOCK_UN) == 0;
}

// Entries that call Real() directly, such as Close and Fstat, are neither counted nor failed.
constexpr dos::SystemCalls kPlanned = {
    .Open =
        [](const char* path, int flags, mode_t mode) {
          const int error = MeetOpen(flags);
          return error ? Failed<int>(error) : Real().Open(path, flags, mode);
        },
    .OpenAt =
        [](int at, const char* path, int flags, mode_t mode) {
          const int error = MeetOpen(flags);
          return error ? Failed<int>(error) : Real().OpenAt(at, path, flags, mode);
        },
    .OpenAt2 =
        [](int at, const char* path, open_how* how, std::size_t size) {
          const int error = MeetOpen(static_cast<int>(how->flags));
          return error ? Failed<int>(error) : Real().OpenAt2(at, path, how, size);
        },
    .Close = [](int fd) { return Real().Close(fd); },
    .Duplicate = [](int fd) { return Real().Duplicate(fd); },
    .GetFlags = [](int fd) { return Real().GetFlags(fd); },
    .SetFlags = [](int fd, int flags) { return Real().SetFlags(fd, flags); },
    .Read =
        [](int fd, void* buffer, std::size_t count) {
          const int error = Meet(CallKind::Read, false);
          return error ? Failed<ssize_t>(error) : Real().Read(fd, buffer, count);
        },
    .Pread =
        [](int fd, void* buffer, std::size_t count, off_t position) {
          const int error = Meet(CallKind::Read, false);
          return error ? Failed<ssize_t>(error) : Real().Pread(fd, buffer, count, position);
        },
    .Pwrite =
        [](int fd, const void* buffer, std::size_t count, off_t position) {
          bool cut = false;
          const int error = Meet(CallKind::Write, true, &cut);
          if (error) return Failed<ssize_t>(error);
          // Rounded down but at least one byte: 9 becomes 4, and 1 stays 1 so that the caller
          // still makes progress.
          return Real().Pwrite(fd, buffer, cut ? std::max<std::size_t>(1, count / 2) : count,
                               position);
        },
    .Pwritev =
        [](int fd, const iovec* pieces, int count, off_t position) {
          bool cut = false;
          const int error = Meet(CallKind::Write, true, &cut);
          if (error) return Failed<ssize_t>(error);
          // With no pieces there is no pieces[0] to halve, so the call goes on as it is.
          if (!cut || count == 0) return Real().Pwritev(fd, pieces, count, position);
          // Half of the first piece: a write that stops short anywhere is the same.
          const std::size_t half = std::max<std::size_t>(1, pieces[0].iov_len / 2);
          // The minimum matters for an empty first piece: half is then 1, and without it a byte
          // past the piece would be written.
          return Real().Pwrite(fd, pieces[0].iov_base, std::min(half, pieces[0].iov_len), position);
        },
    .Ftruncate =
        [](int fd, off_t length) {
          const int error = Meet(CallKind::Truncate, true);
          return error ? Failed<int>(error) : Real().Ftruncate(fd, length);
        },
    .Fsync = [](int fd) { return Sync(fd, Real().Fsync); },
    .Fdatasync = [](int fd) { return Sync(fd, Real().Fdatasync); },
    .Flock =
        [](int fd, int operation) {
          const int error = TakesLock(operation) ? Meet(CallKind::Lock, false) : 0;
          return error ? Failed<int>(error) : Real().Flock(fd, operation);
        },
    .LockRange =
        [](int fd, int command, struct flock* range) {
          const int error = range->l_type != F_UNLCK ? Meet(CallKind::Lock, false) : 0;
          return error ? Failed<int>(error) : Real().LockRange(fd, command, range);
        },
    .LinkAt =
        [](int fromAt, const char* from, int toAt, const char* to, int flags) {
          const int error = Meet(CallKind::Name, true);
          return error ? Failed<int>(error) : Real().LinkAt(fromAt, from, toAt, to, flags);
        },
    .RenameAt =
        [](int fromAt, const char* from, int toAt, const char* to) {
          const int error = Meet(CallKind::Name, true);
          return error ? Failed<int>(error) : Real().RenameAt(fromAt, from, toAt, to);
        },
    .RenameAt2 =
        [](int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
          const int error = Meet(CallKind::Name, true);
          return error ? Failed<int>(error) : Real().RenameAt2(fromAt, from, toAt, to, flags);
        },
    .UnlinkAt =
        [](int at, const char* path, int flags) {
          const int error = Meet(CallKind::Name, true);
          return error ? Failed<int>(error) : Real().UnlinkAt(at, path, flags);
        },
    .MkdirAt =
        [](int at, const char* path, mode_t mode) {
          const int error = Meet(CallKind::Name, true);
          return error ? Failed<int>(error) : Real().MkdirAt(at, path, mode);
        },
    .Fchmod =
        [](int fd, mode_t mode) {
          const int error = Meet(CallKind::Mode, true);
          return error ? Failed<int>(error) : Real().Fchmod(fd, mode);
        },
    .Fchown =
        [](int fd, uid_t owner, gid_t group) {
          const int error = Meet(CallKind::Mode, true);
          return error ? Failed<int>(error) : Real().Fchown(fd, owner, group);
        },
    .Fstat = [](int fd, struct stat* info) { return Real().Fstat(fd, info); },
    .FstatAt = [](int at, const char* path, struct stat* info,
                  int flags) { return Real().FstatAt(at, path, info, flags); },
    .Fstatfs = [](int fd, struct statfs* info) { return Real().Fstatfs(fd, info); },
    .ReadLinkAt = [](int at, const char* path, char* bytes,
                     std::size_t size) { return Real().ReadLinkAt(at, path, bytes, size); },
    .FdOpenDir = [](int fd) { return Real().FdOpenDir(fd); },
    .ReadDir = [](DIR* listing) { return Real().ReadDir(listing); },
    .CloseDir = [](DIR* listing) { return Real().CloseDir(listing); },
};

}  // namespace

SystemCallFaults::SystemCallFaults() {
  if (g_plan != nullptr) throw std::logic_error("one plan of faults at a time");
  void* shared =
      mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  // g_plan is still null here, so a later plan can be tried after this throw.
  if (shared == MAP_FAILED) throw std::runtime_error("no memory to share with a child");
  g_plan = new Plan;
  g_plan->Shared = new (shared) Counts{};
  // Last, because the planned functions use g_plan and its Counts as soon as they are called.
  dos::g_systemCalls = kPlanned;
}

SystemCallFaults::~SystemCallFaults() {
  // The real table goes back first, before the plan its functions read is taken apart. Shared is
  // unmapped before the delete because its address is kept in the plan.
  dos::g_systemCalls = dos::kRealSystemCalls;
  munmap(g_plan->Shared, sizeof(Counts));
  delete g_plan;
  g_plan = nullptr;
}

void SystemCallFaults::Fail(CallKind kind, int nth, int error, bool onward) {
  g_plan->Rules.push_back({kind, nth, error, onward, false, {}});
}

// Holds one such fault: a second call replaces the first.
void SystemCallFaults::FailSyncsOfFile(int nth, int error) {
  g_plan->SyncsOfFileFrom = nth;
  g_plan->SyncsOfFileError = error;
}

void SystemCallFaults::ShortWrite(int nth) {
  g_plan->Rules.push_back({CallKind::Write, nth, 0, false, true, {}});
}

void SystemCallFaults::LocksHeldElsewhere() {
  Fail(CallKind::Lock, 1, EWOULDBLOCK, true);
}

void SystemCallFaults::ReadOnly(int error) {
  g_plan->ReadOnlyError = error;
}

// The error of 0 lets the call itself go ahead once the hook has returned, on whatever the hook
// left behind.
void SystemCallFaults::Before(CallKind kind, int nth, std::function<void()> hook) {
  g_plan->Rules.push_back({kind, nth, 0, false, false, std::move(hook)});
}

void SystemCallFaults::KillAt(int nth) {
  g_plan->KillAt = nth;
}

void SystemCallFaults::SkipSyncs() {
  g_plan->SkipSyncs = true;
}

bool SystemCallFaults::Hit() const {
  return g_plan->Shared->Hit;
}

// Includes calls that failed, but not those made by hooks or opens refused by ReadOnly.
int SystemCallFaults::Count(CallKind kind) const {
  return g_plan->Shared->Calls[static_cast<std::size_t>(kind)];
}

int SystemCallFaults::Changes() const {
  return g_plan->Shared->Changes;
}

}  // namespace faults
