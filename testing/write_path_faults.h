// One write path of a program run in-process under each fault of the file layer's
// system calls: a full disk, EIO at a write or a sync, a short write and a kill point,
// each at every call of its kind in turn, and a lock held elsewhere and a read-only
// file system once. Each run leaves the path's files as they were or as a run without
// faults leaves them; a run that says it is done has left them new; a failed write or
// a sync that fails for good is never told as done; the locked file is free again
// after the run.
#pragma once

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// SyncError fails a sync and every later one of the same file; SyncErrorOnce fails one
// sync alone, which a later sync of the same folder may cover.
enum class WriteFault {
  FullDisk,
  WriteError,
  SyncError,
  SyncErrorOnce,
  ShortWrite,
  Kill,
  HeldElsewhere,
  ReadOnly
};

inline constexpr WriteFault kEveryWriteFault[] = {
    WriteFault::FullDisk,      WriteFault::WriteError, WriteFault::SyncError,
    WriteFault::SyncErrorOnce, WriteFault::ShortWrite, WriteFault::Kill,
    WriteFault::HeldElsewhere, WriteFault::ReadOnly};

// What the next run reads of the folder, piece by piece (a file, a set's slot).
using Reading = std::map<std::string, std::string>;

struct WritePath {
  const char* Name;
  // Makes the files the path starts from in the current folder, once: each run starts
  // from a copy of them.
  void (*Prepare)();
  // The path's entry point in-process: its exit code, 0 only when it says it is done.
  int (*Run)();
  // The files the path writes, read back whole.
  std::vector<std::string> Files;
  // What the next run does first, with the real calls: finishes what a run left half
  // done. Null: nothing.
  void (*Recover)();
  // What the next run reads, where that is not the files' bytes. Null: the bytes.
  Reading (*Read)();
  // A path of many steps, each told as done (a build's entries, the files extracted):
  // each piece old or new on its own. Otherwise the whole reading is old or new.
  bool StepByStep;
  // The file whose lock the path takes, to be free again afterwards.
  const char* Locked;
};

std::ostream& operator<<(std::ostream& out, const WritePath& path);
std::ostream& operator<<(std::ostream& out, WriteFault fault);

// Runs the path under the fault at every call it can meet in turn, each in a fresh
// folder and a child process, and checks each run as above (gtest failures).
void CheckUnderFault(const WritePath& path, WriteFault fault);

// A table row's name: its path's, then its fault's.
template <class RowInfo>
std::string RowName(const RowInfo& row) {
  std::ostringstream name;
  name << std::get<0>(row.param) << "_" << std::get<1>(row.param);
  return name.str();
}
