// The real tamzorin binary's first build killed while it makes the index, an index a
// kill left short, a build under a file size limit, and an extraction over old files
// killed: the set and the files are usable afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "testing/kill_points.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

class InterruptedBuildTest : public ::testing::Test {
 protected:
  InterruptedBuildTest() { WriteFileBytes("5002", "menu two"); }
  static void ExpectASoundSetAfterAnotherBuild() {
    ASSERT_EQ(RunTamzorinWith({"--quiet", "MAIN"}).ExitCode, 0);
    RunResult verify = RunTamzorinWith({"--verify", "MAIN"});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Out << verify.Err;
    EXPECT_EQ(MenuSet("MAIN").Entry(2), "menu two");
    EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"5002", "MAIN.DSI", "MAIN.DSP"}));
  }
  TempFolder folder_;
};

// The index's first write, its permissions, its sync and its naming are the steps of its
// making (the build writes nothing before it).
TEST_F(InterruptedBuildTest, AnIndexIsThereWholeOrNotAtAll) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  for (const char* step : {"pwrite64", "fchmod", "fsync", "linkat"}) {
    for (const char* name : {"MAIN.DSP", "MAIN.DSI"}) fs::remove(name);
    RunResult killed = KillPoints::RunKilledAt(step, 1, TAMZORIN_BINARY, {"--quiet", "MAIN"});
    EXPECT_EQ(killed.ExitCode, -1) << step << " was never made";
    if (fs::exists("MAIN.DSI")) {
      EXPECT_EQ(ReadFileBytes("MAIN.DSI"), std::string(4008, '\0')) << step;
    }
    ExpectASoundSetAfterAnotherBuild();
  }
}

TEST_F(InterruptedBuildTest, AShortIndexIsLengthenedWithZeroSlots) {
  WriteFileBytes("MAIN.DSP", "");
  WriteFileBytes("MAIN.DSI", std::string(100, '\0'));
  ExpectASoundSetAfterAnotherBuild();
  EXPECT_EQ(fs::file_size("MAIN.DSI"), 4008u);
}

// ulimit -f: each append past the limit fails as on a full disk and is told; the run
// goes through every entry, sums up, and leaves only whole entries.
TEST_F(InterruptedBuildTest, AFileSizeLimitFailsEntriesAndKillsNothing) {
  // The limit holds for the captured stderr too: it leaves room for the lines.
  for (int n = 2; n <= 40; ++n) WriteFileBytes(std::to_string(5000 + n), std::string(3000, 'x'));
  RunResult run =
      StartedProgram("/bin/bash", "bash",
                     {{"-c", "ulimit -f 64; exec '" TAMZORIN_BINARY "' --quiet MAIN"}, ""})
          .Wait();
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(
      run.Err.find("could not append to MAIN.DSP: " + dos::ErrorMessage(dos::kDiskWriteError)),
      std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("Entries failed: "), std::string::npos) << run.Err;
  MenuSet set("MAIN");
  EXPECT_TRUE(set.Walk()) << "MAIN.DSP holds a torn entry";
  EXPECT_LE(set.Data.size(), 65536u);
}

// Each source file is replaced whole: killed before any step of writing the first one
// over, the folder holds the old file or the new one, never an empty or a cut one.
TEST_F(InterruptedBuildTest, AnExtractionOverOldFilesLeavesEachOldOrNew) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  ASSERT_EQ(RunTamzorinWith({"--quiet", "MAIN"}).ExitCode, 0);
  fs::create_directory("out");
  for (const char* step : {"pwrite64", "fsync", "linkat", "renameat,renameat2"}) {
    WriteFileBytes("out/5002", "old source");
    RunResult killed = KillPoints::RunKilledAt(step, 1, TAMZORIN_BINARY,
                                               {"--extract", "MAIN", "--into", "out", "--force"});
    EXPECT_EQ(killed.ExitCode, -1) << step << " was never made";
    const std::string left = ReadFileBytes("out/5002");
    EXPECT_TRUE(left == "old source" || left == "menu two") << step << ": " << left;
  }
}

}  // namespace
}  // namespace menuset
