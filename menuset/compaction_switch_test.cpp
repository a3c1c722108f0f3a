// tamzorin --compact killed between its renames, and the runs after it that finish
// or undo the switch of the pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "menuset/compaction_journal.h"
#include "menuset/shared_append.h"
#include "testing/lock_holder.h"
#include "testing/menu_sets.h"
#include "testing/open_gate.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";
constexpr const char* kJournal = "NAME.DSP-journal";

// The renames of a compaction, in order.
enum Rename { kJournalInPlace = 1, kDataInPlace = 2, kIndexInPlace = 3 };

// A trial run, because the program can be installed where tracing is forbidden, as in some
// containers. strace passes on the exit code of the command it traces.
bool StraceWorks() {
  return fs::exists(kStrace) &&
         RunProgram({kStrace, "-f", "-o", "/dev/null", "/bin/true"}).ExitCode == 0;
}

// tamzorin --compact NAME, killed by strace as it makes the rename given.
void CompactKilledAt(Rename rename) {
  // The enum's value is the count at which strace injects the kill, and the rename it hits is not
  // carried out. With kIndexInPlace, 3, the journal and the data file are in place and the index
  // is still the old one. One more rename in the compaction would shift these numbers.
  RunProgram({kStrace, "-f", "-o", "/dev/null", "-e",
              "inject=renameat,renameat2:signal=KILL:when=" + std::to_string(rename), "--",
              TAMZORIN_BINARY, "--compact", "NAME"});
}

// Compares sets by what each slot leads to, since a compaction moves entries and the files' bytes
// differ even when nothing is lost.
std::vector<std::optional<std::string>> Entries(const MenuSet& set) {
  std::vector<std::optional<std::string>> entries;
  for (int entry = 0; entry < kSlotCount; ++entry) entries.push_back(set.Entry(entry));
  return entries;
}

class CompactionSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp, so neither Build nor the test's body runs.
    if (!StraceWorks()) GTEST_SKIP() << "needs strace that can trace its child";
    Build();
  }
  // A set built twice, so that half of NAME.DSP is old copies a compaction reclaims.
  void Build() {
    for (const char* name : {"NAME.DSP", "NAME.DSI", "out"}) fs::remove_all(name);
    WriteFileBytes("5002", "alpha\r\n");
    ASSERT_EQ(RunTamzorinWith({"--quiet", "NAME"}).ExitCode, 0);
    // Source 5002 is entry 2. The second build appends its new text after the first, and the older
    // copy stays in front of it, so a compaction has to move the entry.
    WriteFileBytes("5002", "alpha two\r\n");
    ASSERT_EQ(RunTamzorinWith({"--quiet", "NAME"}).ExitCode, 0);
    built_ = MenuSet("NAME");
  }

  // What a compaction makes of the set: every entry as before, nothing else.
  void ExpectCompacted() {
    // Looked at before --verify, which would itself finish a pending switch and so hide a journal
    // left by the run under test.
    EXPECT_FALSE(fs::exists(kJournal));
    RunResult verified = RunTamzorinWith({"--verify", "NAME"});
    EXPECT_EQ(verified.ExitCode, 0) << verified.Out << verified.Err;
    const MenuSet now("NAME");
    EXPECT_EQ(Entries(now), Entries(built_));
    // No old copy is left: the data file holds one entry a used slot.
    const auto used = Entries(now);
    ASSERT_TRUE(now.Walk());
    // An old copy would make the walk longer than the number of used slots. The equality also
    // relies on no two slots sharing an entry, which would make the walk shorter.
    EXPECT_EQ(now.Walk()->size(), std::count_if(used.begin(), used.end(), [](const auto& entry) {
                return entry.has_value();
              }));
  }

  TempFolder folder_;
  // Set before any menu set exists; Build replaces it with the state after the second build, which
  // the tests compare against.
  MenuSet built_{"NAME"};
};

TEST_F(CompactionSwitchTest, EveryRunOnTheSetFinishesASwitchCutBetweenTheRenames) {
  struct Run {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Input;
  };
  const Run runs[] = {
      {"Question", {}, "NAME\n"},
      {"Build", {"--quiet", "NAME"}, ""},
      {"List", {"--list", "NAME"}, ""},
      {"Verify", {"--verify", "NAME"}, ""},
      {"Extract", {"--extract", "NAME", "--into", "out"}, ""},
      {"Show", {"--show", "NAME", "2"}, ""},
      {"Compact", {"--compact", "NAME"}, ""},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.Name);
    CompactKilledAt(kIndexInPlace);
    // Cut where it hurts: the new data file with the old index.
    ASSERT_TRUE(fs::exists(kJournal));
    // The old index points at entry 2's place in the longer file, which no longer leads to it.
    // Without this check the runs below could pass with nothing to repair.
    ASSERT_NE(MenuSet("NAME").Entry(2), built_.Entry(2));
    fs::create_directory("out");

    RunResult result = RunTamzorinWith(run.Arguments, run.Input);
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_EQ(result.Err.find("switch"), std::string::npos) << result.Err;
    if (std::string(run.Name) == "Question" || std::string(run.Name) == "Build") {
      // The build appended every entry anew and pointed the slots there.
      EXPECT_EQ(Entries(MenuSet("NAME")), Entries(built_));
      // The build leaves the compacted entries as old copies before its own, so the count in
      // ExpectCompacted holds only after another compaction.
      ASSERT_EQ(RunTamzorinWith({"--compact", "NAME"}).ExitCode, 0);
    }
    ExpectCompacted();
    // The next run needs old copies to reclaim again, and a fresh built_ to compare with.
    Build();
  }
}

TEST_F(CompactionSwitchTest, AppendsAfterTheSwitchDoNotStopItsFinish) {
  CompactKilledAt(kIndexInPlace);
  const std::string board = "appended by the board";
  AppendInfo info;
  info.BodySize = static_cast<int32_t>(board.size());
  ASSERT_TRUE(
      AppendToSharedFile(info, 0, reinterpret_cast<const uint8_t*>(board.data()), "NAME.DSP")
          .Written());
  EXPECT_EQ(RunTamzorinWith({"--verify", "NAME"}).ExitCode, 0);
  EXPECT_FALSE(fs::exists(kJournal));
  EXPECT_EQ(Entries(MenuSet("NAME")), Entries(built_));
}

TEST_F(CompactionSwitchTest, AKillBeforeTheDataFileIsSwitchedLeavesTheSetAsItWas) {
  CompactKilledAt(kDataInPlace);
  ASSERT_TRUE(fs::exists(kJournal));
  RunResult listed = RunTamzorinWith({"--list", "NAME"});
  EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
  EXPECT_EQ(listed.Err, "");
  EXPECT_FALSE(fs::exists(kJournal));
  // The new data file, named beside the old one when the kill came, goes with it.
  for (const auto& entry : fs::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  MenuSet now("NAME");
  EXPECT_TRUE(now.Data == built_.Data);
  EXPECT_TRUE(now.Index == built_.Index);
}

TEST_F(CompactionSwitchTest, ASwitchThatCannotBeFinishedStopsTheBuildAndIsTold) {
  CompactKilledAt(kIndexInPlace);
  const std::string data = ReadFileBytes("NAME.DSP");
  {
    LockHolder board("NAME.DSP", LockKind::Flock);
    ASSERT_TRUE(board.Locked());
    // FinishCompaction waits up to its own 3 seconds for the held data file, then fails. The build
    // must stop there: appending nothing and keeping the journal leaves the switch to the run
    // after the lock is gone.
    RunResult built = RunTamzorinWith({"--quiet", "NAME"});
    EXPECT_EQ(built.ExitCode, 1);
    EXPECT_NE(built.Err.find("tamzorin: NAME.DSP-journal: the switch of a compaction is not "
                             "finished: "),
              std::string::npos)
        << built.Err;
    EXPECT_TRUE(ReadFileBytes("NAME.DSP") == data);
    EXPECT_TRUE(fs::exists(kJournal));
  }
  EXPECT_EQ(RunTamzorinWith({"--quiet", "NAME"}).ExitCode, 0);
  EXPECT_FALSE(fs::exists(kJournal));
}

// An input/output error on the journal is no sign of a torn one: it is the only copy of
// the new index, so it stays for a run that can read it.
TEST_F(CompactionSwitchTest, AJournalThatCannotBeReadIsKeptForTheNextRun) {
  for (const char* calls : {"openat,openat2", "read,pread64"}) {
    SCOPED_TRACE(calls);
    CompactKilledAt(kIndexInPlace);
    RunResult failed = RunProgram({kStrace, "-f", "-o", "/dev/null", "-P", kJournal, "-e",
                                   std::string("trace=") + calls, "-e",
                                   std::string("inject=") + calls + ":error=EIO", "--",
                                   TAMZORIN_BINARY, "--quiet", "NAME"});
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_NE(failed.Err.find("NAME.DSP-journal: the switch of a compaction is not finished: "
                              "input/output error"),
              std::string::npos)
        << failed.Err;
    EXPECT_TRUE(fs::exists(kJournal));
    EXPECT_EQ(RunTamzorinWith({"--verify", "NAME"}).ExitCode, 0);
    ExpectCompacted();
    Build();
  }
}

// A switch finished but for its folder's sync says why, and leaves the set for a run
// that can sync it.
TEST_F(CompactionSwitchTest, ASwitchWhoseFolderCannotBeSyncedSaysWhy) {
  CompactKilledAt(kIndexInPlace);
  RunResult failed =
      RunProgram({kStrace, "-f", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                  "inject=fsync:error=EIO:when=2", "--", TAMZORIN_BINARY, "--quiet", "NAME"});
  EXPECT_EQ(failed.ExitCode, 1);
  EXPECT_NE(failed.Err.find("NAME.DSP-journal: the switch of a compaction is not finished: the "
                            "folder could not be synced: input/output error\n"),
            std::string::npos)
      << failed.Err;
  EXPECT_EQ(RunTamzorinWith({"--verify", "NAME"}).ExitCode, 0);
  ExpectCompacted();
}

// Set readers whose open of NAME.DSP has found the old data file when a compaction
// starts, held there until it is done: a reader that read the new index beside the old
// data file would find the old build's copies where the new index points. Both builds
// give bodies of one size, so that such a mix would look sound.
TEST_F(CompactionSwitchTest, AReaderOfTheOldDataFileNeverGetsTheNewIndex) {
  for (const std::vector<std::string>& reader : std::vector<std::vector<std::string>>{
           {"--extract", "NAME", "--into", "out", "--force"}, {"--show", "NAME", "2"}}) {
    SCOPED_TRACE(reader.front());
    for (const char* name : {"NAME.DSP", "NAME.DSI", "out"}) fs::remove_all(name);
    for (const char* body : {"alpha1\r\n", "alpha2\r\n"}) {
      WriteFileBytes("5002", body);
      ASSERT_EQ(RunTamzorinWith({"--quiet", "NAME"}).ExitCode, 0);
    }
    std::optional<TamzorinRun> read;
    {
      OpenGate gate("NAME.DSP");
      if (!gate.Ready()) GTEST_SKIP() << OpenGate::SkipReason();
      read.emplace(RunSetup{reader, ""});
      ASSERT_TRUE(gate.NextOpen(10000));
      TamzorinRun compaction(RunSetup{{"--compact", "NAME"}, ""});
      while (gate.NextOpen(500)) gate.Allow();  // the compaction's own
      compaction.Wait();
    }
    const RunResult result = read->Wait();
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(reader.front() == "--show" ? result.Out : ReadFileBytes("out/5002"), "alpha2\r\n");
    EXPECT_EQ(RunTamzorinWith({"--verify", "NAME"}).ExitCode, 0);
  }
}

TEST(CompactionJournalTest, ATornJournalIsDroppedAndTheSetLeftAlone) {
  TempFolder folder;
  ::BuildMenuSet("NAME", {{2, "alpha"}, {3, "bravo"}});
  const MenuSet built("NAME");
  RunningChecksum sum;
  sum.Add(reinterpret_cast<const uint8_t*>(built.Data.data()), built.Data.size());
  const CompactionJournal journal{static_cast<int64_t>(built.Data.size()), sum.Value(),
                                  std::vector<uint8_t>(kIndexSize, 0)};
  dos::File data;
  ASSERT_EQ(data.OpenExisting("NAME.DSP", dos::kModeRead), dos::kOk);
  ASSERT_EQ(WriteCompactionJournal("NAME.DSP", data, journal), dos::kOk);
  std::string bytes = ReadFileBytes(kJournal);
  bytes[30] ^= 1;
  WriteFileBytes(kJournal, bytes);
  std::optional<std::string> notOurs;
  dos::Error folderError = dos::kOk;
  EXPECT_EQ(FinishCompaction("NAME.DSP", "NAME.DSI", notOurs, folderError), dos::kOk);
  EXPECT_FALSE(notOurs);
  EXPECT_FALSE(fs::exists(kJournal));
  EXPECT_TRUE(MenuSet("NAME").Index == built.Index);
}

}  // namespace
}  // namespace menuset
