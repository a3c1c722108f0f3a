// The order in which the real tamzorin binary puts a set on disk, as strace sees its
// calls: a slot is written only once its entry is synced, and the index and a new
// set's folder are synced before the build says it is done.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_errors.h"
#include "testing/kill_points.h"
#include "testing/program_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

// One traced call: its name and the file of its first argument, as strace -y shows it.
struct Call {
  std::string Name;
  std::string File;
};

constexpr const char* kWrites = "pwrite64,pwritev,pwritev2,write,fdatasync,fsync";

// The calls given, of a run of tamzorin with arguments.
std::vector<Call> TracedCalls(const std::vector<std::string>& arguments,
                              const std::string& calls = kWrites) {
  std::vector<std::string> all{
      "-qq", "-f", "-y", "-o", "trace.log", "-e", "trace=" + calls, TAMZORIN_BINARY};
  all.insert(all.end(), arguments.begin(), arguments.end());
  StartedProgram("/usr/bin/strace", "strace", {all, ""}).Wait();
  std::vector<Call> traced;
  std::ifstream log("trace.log");
  for (std::string line; std::getline(log, line);) {
    const std::size_t open = line.find('('), from = line.find('<'), to = line.find('>');
    if (open == std::string::npos || from == std::string::npos || to < from) continue;
    const std::size_t start = line.find_first_not_of(' ', line.find(' '));
    traced.push_back({line.substr(start, open - start), line.substr(from + 1, to - from - 1)});
  }
  return traced;
}

bool IsWrite(const Call& call) {
  return call.Name.rfind("pwrite", 0) == 0;
}

TEST(SetDurabilityTest, EachSlotFollowsItsSyncedEntryAndTheSetIsOnDiskBeforeTheSummary) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  TempFolder folder;
  const std::string here = fs::canonical(".").string();
  const std::string data = here + "/MAIN.DSP", index = here + "/MAIN.DSI";
  WriteFileBytes("5002", "two");
  const std::vector<Call> calls = TracedCalls({"MAIN"});
  bool entrySynced = true, indexSynced = false, folderSynced = false, summaryTold = false;
  int slots = 0;
  for (const Call& call : calls) {
    if (IsWrite(call) && call.File == data) entrySynced = false;
    if (call.Name == "fdatasync" && call.File == data) entrySynced = true;
    if (IsWrite(call) && call.File == index) {
      EXPECT_TRUE(entrySynced) << "slot " << slots;
      ++slots;
    }
    indexSynced = indexSynced || ((call.Name == "fdatasync" || call.Name == "fsync") &&
                                  call.File == index && slots > 0);
    folderSynced = folderSynced || (call.Name == "fsync" && call.File == here);
    if (call.Name == "write" && call.File.find("trace") == std::string::npos && call.File != data &&
        !summaryTold && slots == 101) {
      summaryTold = true;
      EXPECT_TRUE(indexSynced);
      EXPECT_TRUE(folderSynced);
    }
  }
  EXPECT_EQ(slots, 101);  // entry 2 and the 100 prompts
  EXPECT_TRUE(indexSynced);
  EXPECT_TRUE(folderSynced);
}

// Each new file of a compaction reaches the disk before its rename and the folder after
// it; the journal goes only after the index's rename is on disk, and its going is on
// disk before the compaction says it is done.
TEST(SetDurabilityTest, ACompactionSyncsEachFileBeforeItsRenameAndTheFolderAfterEach) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  TempFolder folder;
  const std::string here = fs::canonical(".").string();
  WriteFileBytes("5002", "two");
  for (int build = 0; build < 2; ++build)
    ASSERT_EQ(
        StartedProgram(TAMZORIN_BINARY, "tamzorin", {{"--quiet", "MAIN"}, ""}).Wait().ExitCode, 0);
  const std::vector<Call> calls = TracedCalls(
      {"--compact", "MAIN"}, "write,fdatasync,fsync,renameat,renameat2,unlinkat,unlink");
  bool fileSynced = false, folderSynced = true, told = false;
  int renames = 0;
  for (const Call& call : calls) {
    if (call.Name == "fsync" && call.File != here) fileSynced = true;
    if (call.Name == "fsync" && call.File == here) folderSynced = true;
    if (call.Name.rfind("rename", 0) == 0) {
      EXPECT_TRUE(fileSynced) << "rename " << renames;
      EXPECT_TRUE(folderSynced) << "rename " << renames;
      fileSynced = folderSynced = false;
      ++renames;
    }
    if (call.Name.rfind("unlink", 0) == 0) {
      EXPECT_EQ(renames, 3);  // the journal's, the data file's, the index's
      EXPECT_TRUE(folderSynced);
      folderSynced = false;
    }
    if (call.Name == "write" && !told) {
      told = true;
      EXPECT_TRUE(folderSynced);
    }
  }
  EXPECT_EQ(renames, 3);
  EXPECT_TRUE(told);
}

// When only the folder's sync after the index's rename, or after the journal's removal,
// fails, the compaction is in place: the run says so, and why, with an exit code of its
// own, so that a script does not run it again.
TEST(SetDurabilityTest, ACompactionWhoseFolderCannotBeSyncedSaysWhy) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  TempFolder folder;
  WriteFileBytes("5002", "two");
  auto buildTwice = [] {
    for (int build = 0; build < 2; ++build)
      ASSERT_EQ(
          StartedProgram(TAMZORIN_BINARY, "tamzorin", {{"--quiet", "MAIN"}, ""}).Wait().ExitCode,
          0);
  };
  buildTwice();
  const auto syncs = static_cast<int>(TracedCalls({"--compact", "MAIN"}, "fsync").size());
  const std::string done = "tamzorin: MAIN.DSI: done, but the folder could not be synced: " +
                           dos::ErrorMessage(dos::kInputOutputError) + "; do not run it again\n";
  for (const int nth : {syncs - 1, syncs}) {  // the index's rename, then the journal's removal
    for (const char* name : {"MAIN.DSP", "MAIN.DSI", "MAIN.DSP-journal"}) fs::remove(name);
    buildTwice();
    const ProgramRun run =
        KillPoints::RunFailingAt("fsync", nth, "EIO", TAMZORIN_BINARY, {"--compact", "MAIN"});
    EXPECT_EQ(run.ExitCode, 6) << nth << run.Err;
    EXPECT_EQ(run.Err, done) << nth;
    EXPECT_NE(run.Out.find(" reclaimed, "), std::string::npos) << nth;
    EXPECT_EQ(
        StartedProgram(TAMZORIN_BINARY, "tamzorin", {{"--verify", "MAIN"}, ""}).Wait().ExitCode, 0)
        << nth;
  }
}

}  // namespace
}  // namespace menuset
