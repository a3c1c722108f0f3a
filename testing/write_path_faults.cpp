#include "testing/write_path_faults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/system_calls.h"
#include "testing/system_call_faults.h"
#include "testing/temp_folder.h"

namespace {

using faults::CallKind;

// More calls of one kind than any path here makes.
constexpr int kMostCalls = 4000;

// A folder's files and folders, by their names in it: a start made once, put back
// before each run without the cost of making it again.
struct Start {
  std::vector<std::string> Folders;
  Reading Files;
};

Start StartOf(const WritePath& path) {
  TempFolder folder;
  path.Prepare();
  Start start;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    const std::string name = entry.path().lexically_relative(".").string();
    if (entry.is_directory())
      start.Folders.push_back(name);
    else
      start.Files[name] = ReadFileBytes(entry.path());
  }
  return start;
}

void PutBack(const Start& start) {
  for (const std::string& name : start.Folders) std::filesystem::create_directories(name);
  for (const auto& [name, bytes] : start.Files) WriteFileBytes(name, bytes);
}

// Runs step in a child, so that nothing of it stays in the test's process.
void InChild(void (*step)()) {
  const pid_t child = fork();
  if (child == 0) {
    step();
    _exit(0);
  }
  waitpid(child, nullptr, 0);
}

// What a run left, as the next run finds it: absent files are missing from the map.
Reading Read(const WritePath& path) {
  if (path.Recover != nullptr) InChild(path.Recover);
  if (path.Read != nullptr) return path.Read();
  Reading files;
  for (const std::string& name : path.Files)
    if (std::filesystem::exists(name)) files[name] = ReadFileBytes(name);
  return files;
}

std::optional<std::string> PieceOf(const Reading& reading, const std::string& key) {
  const auto found = reading.find(key);
  return found == reading.end() ? std::nullopt : std::optional(found->second);
}

// Old or new: the whole, or each piece on its own for a path of many steps.
bool OldOrNew(const WritePath& path, const Reading& left, const Reading& old,
              const Reading& fresh) {
  if (!path.StepByStep) return left == old || left == fresh;
  Reading every = old;
  every.insert(fresh.begin(), fresh.end());
  every.insert(left.begin(), left.end());
  for (const auto& [key, unused] : every) {
    const std::optional<std::string> piece = PieceOf(left, key);
    if (piece != PieceOf(old, key) && piece != PieceOf(fresh, key)) return false;
  }
  return true;
}

// Whether another open of the file could take both its locks for writing now: no lock
// of the run's, shared or not, outlives it.
bool LockIsFree(const char* name) {
  const int fd = open(name, O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  struct flock range {};
  range.l_type = F_WRLCK;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0 && fcntl(fd, F_OFD_SETLK, &range) == 0;
  close(fd);
  return free;
}

struct Outcome {
  int ExitCode = 0;
  bool LockFree = true;
};

// The path in a child, which the plan's counts reach; the child's exit code the run's,
// a run that ends the process included.
Outcome RunInChild(const WritePath& path) {
  auto* shared = static_cast<Outcome*>(
      mmap(nullptr, sizeof(Outcome), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  *shared = Outcome{};
  const pid_t child = fork();
  if (child == 0) {
    const int code = path.Run();
    dos::g_systemCalls = dos::kRealSystemCalls;
    shared->LockFree = LockIsFree(path.Locked);
    _exit(code & 0xFF);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Outcome outcome = *shared;
  munmap(shared, sizeof(Outcome));
  outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

void Plan(faults::SystemCallFaults& plan, WriteFault fault, int nth) {
  switch (fault) {
    case WriteFault::FullDisk:
      plan.Fail(CallKind::Write, nth, ENOSPC, true);
      break;
    case WriteFault::WriteError:
      plan.Fail(CallKind::Write, nth, EIO);
      break;
    case WriteFault::SyncError:
      plan.FailSyncsOfFile(nth, EIO);
      break;
    case WriteFault::SyncErrorOnce:
      plan.Fail(CallKind::Sync, nth, EIO);
      break;
    case WriteFault::ShortWrite:
      plan.ShortWrite(nth);
      break;
    case WriteFault::Kill:
      plan.KillAt(nth);
      break;
    case WriteFault::HeldElsewhere:
      plan.LocksHeldElsewhere();
      break;
    case WriteFault::ReadOnly:
      plan.ReadOnly(EROFS);
      break;
  }
}

// What the next run reads of the start, and of what a run without faults leaves.
struct OldAndNew {
  Reading Old;
  Reading New;
};

OldAndNew ReadingsOf(const WritePath& path, const Start& start) {
  OldAndNew readings;
  {
    TempFolder folder;
    PutBack(start);
    readings.Old = Read(path);
  }
  TempFolder folder;
  PutBack(start);
  const Outcome outcome = RunInChild(path);
  EXPECT_EQ(outcome.ExitCode, 0) << path << " fails without a fault";
  readings.New = Read(path);
  return readings;
}

// One run under the fault at its nth call; false once the run met no fault.
bool CheckOnce(const WritePath& path, const Start& start, WriteFault fault, int nth,
               const OldAndNew& readings) {
  const Reading& old = readings.Old;
  const Reading& fresh = readings.New;
  TempFolder folder;
  PutBack(start);
  Outcome outcome;
  bool hit = false;
  {
    faults::SystemCallFaults plan;
    plan.SkipSyncs();
    Plan(plan, fault, nth);
    outcome = RunInChild(path);
    hit = plan.Hit();
  }
  const Reading left = Read(path);
  const std::string where =
      "at call " + std::to_string(nth) + ", exit code " + std::to_string(outcome.ExitCode);
  EXPECT_TRUE(OldOrNew(path, left, old, fresh)) << "neither the old files nor the new " << where;
  if (hit && (fault == WriteFault::HeldElsewhere || fault == WriteFault::ReadOnly)) {
    EXPECT_EQ(left, old) << "changed without its lock or a writable disk";
  }
  if (outcome.ExitCode == 0) {
    EXPECT_EQ(left, fresh) << "told as done, not done " << where;
  }
  const bool mustFail = fault != WriteFault::ShortWrite && fault != WriteFault::Kill &&
                        fault != WriteFault::SyncErrorOnce;
  if (hit && mustFail) {
    EXPECT_NE(outcome.ExitCode, 0) << "a fault told as done " << where;
  }
  EXPECT_TRUE(outcome.LockFree) << "the lock is still held " << where;
  return hit && fault != WriteFault::HeldElsewhere && fault != WriteFault::ReadOnly;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const WritePath& path) {
  return out << path.Name;
}

std::ostream& operator<<(std::ostream& out, WriteFault fault) {
  static constexpr const char* kNames[] = {"FullDisk",      "WriteError", "SyncError",
                                           "SyncErrorOnce", "ShortWrite", "Kill",
                                           "HeldElsewhere", "ReadOnly"};
  return out << kNames[static_cast<int>(fault)];
}

void CheckUnderFault(const WritePath& path, WriteFault fault) {
  const Start start = StartOf(path);
  const OldAndNew readings = ReadingsOf(path, start);
  int nth = 1;
  while (CheckOnce(path, start, fault, nth, readings) && !::testing::Test::HasFailure() &&
         nth < kMostCalls)
    ++nth;
}
