// Every write path of a menu set, in-process, under each fault of the file layer's
// system calls (see testing/write_path_faults.h): no root, no small disk, no second
// account.
#include "testing/write_path_faults.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "menuset/command_line.h"
#include "testing/program_run.h"
#include "testing/system_call_faults.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

int Tamzorin(std::vector<std::string> arguments) {
  std::istringstream in;
  std::ostringstream out, err;
  return RunTamzorin(arguments, in, out, err);
}

// The real program, for what comes before and after the path: it shares no state
// with the run under test.
int Program(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TAMZORIN_BINARY);
  return RunProgram(arguments).ExitCode;
}

void Sources() {
  WriteFileBytes("5002", "first entry");
  WriteFileBytes("5003", std::string(3000, '3'));
}

// A set built once from the sources, whose first source has changed since.
void BuiltSet() {
  Sources();
  Program({"--quiet", "MAIN"});
  WriteFileBytes("5002", "first entry, changed");
}

// A set built twice, so that a compaction has copies to drop.
void SetBuiltTwice() {
  Sources();
  Program({"--quiet", "MAIN"});
  Program({"--quiet", "MAIN"});
}

// A compaction ended between its data file's rename and its index's: the journal and
// the new data file in place beside the old index. Names are changed in this order:
// the journal linked and renamed, the data file linked and renamed, then the index.
void ACompactionCutBeforeItsIndex() {
  SetBuiltTwice();
  if (fork() == 0) {
    faults::SystemCallFaults plan;
    plan.Before(faults::CallKind::Name, 5, [] { _exit(0); });
    _exit(Tamzorin({"--compact", "MAIN", "--quiet"}));
  }
  wait(nullptr);
}

// The next run finishes a compaction's switch first.
void NextRun() {
  Program({"--list", "MAIN"});
}

// What a reader of the set gets: the body each used slot leads to. A torn entry past
// every slot, or a compacted data file's old copies beside its index, reads the same.
Reading SetReading() {
  const MenuSet set("MAIN");
  Reading entries;
  for (int entry = 0; (entry + 1) * kIndexSlotSize <= ssize(set.Index); ++entry)
    if (const std::optional<std::string> body = set.Entry(entry))
      entries["entry " + std::to_string(entry)] = *body;
  return entries;
}

const std::vector<std::string> kExtracted = {"out/5002", "out/5003"};

void ExtractedBefore() {
  SetBuiltTwice();
  std::filesystem::create_directory("out");
  WriteFileBytes("out/5002", "old");
  WriteFileBytes("out/5003", "old");
}

int Build() {
  return Tamzorin({"--quiet", "--wait", "0", "MAIN"});
}

// A build's entries are each told as done; a compaction's switch is one step.
const WritePath kPaths[] = {
    {"Build", BuiltSet, Build, {}, NextRun, SetReading, true, "MAIN.DSP"},
    {"NewSet", Sources, Build, {}, NextRun, SetReading, true, "MAIN.DSP"},
    {"Compact",
     SetBuiltTwice,
     [] {
       return Tamzorin({"--compact", "MAIN", "--quiet"});
     },
     {},
     NextRun,
     SetReading,
     false,
     "MAIN.DSP"},
    {"BuildOverACutCompaction",
     [] {
       ACompactionCutBeforeItsIndex();
       WriteFileBytes("5002", "first entry, changed");
     },
     Build,
     {},
     NextRun,
     SetReading,
     true,
     "MAIN.DSP"},
    {"Extract", [] { SetBuiltTwice(), std::filesystem::create_directory("out"); },
     [] {
       return Tamzorin({"--extract", "MAIN", "--into", "out", "--quiet"});
     },
     kExtracted, nullptr, nullptr, true, "MAIN.DSP"},
    {"ExtractForce", ExtractedBefore,
     [] {
       return Tamzorin({"--extract", "MAIN", "--into", "out", "--force", "--quiet"});
     },
     kExtracted, nullptr, nullptr, true, "MAIN.DSP"},
};

class TamzorinWritePathFaults : public ::testing::TestWithParam<std::tuple<WritePath, WriteFault>> {
};

TEST_P(TamzorinWritePathFaults, LeaveTheOldSetOrTheNewAndNeverTellAFailureAsDone) {
  CheckUnderFault(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Paths, TamzorinWritePathFaults,
                         ::testing::Combine(::testing::ValuesIn(kPaths),
                                            ::testing::ValuesIn(kEveryWriteFault)),
                         [](const auto& row) { return RowName(row); });

}  // namespace
}  // namespace menuset
