// The real langfiler binary's rewrites killed before each of their steps, and under a
// file size limit: the file is the old one or the new one, and no temporary is left
// for good.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "store/object_file.h"
#include "testing/kill_points.h"
#include "testing/object_records.h"
#include "testing/program_run.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class InterruptedRewriteTest : public ::testing::Test {
 protected:
  InterruptedRewriteTest() {
    WriteFileBytes(kObjectFileName, RecordBytes({TextObject("One"), TextObject(""),
                                                 TextObject("Three"), TextObject("")}));
    old_ = ReadFileBytes(kObjectFileName);
    compacted_ = RecordBytes({TextObject("One"), TextObject("Three")});
  }
  static bool IsTemporary(const std::string& name) { return name.starts_with("langfile.dat.new-"); }

  TempFolder folder_;
  std::string old_, compacted_;
};

// Every step of a rewrite's new file, and the rename: killed before any of them, the
// file is whole, old or new; only a kill between naming the new file and the rename
// leaves it, and the next rewrite takes it away.
TEST_F(InterruptedRewriteTest, AKillBeforeAnyStepLeavesTheOldFileOrTheNew) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  for (const char* step :
       {"pwrite64", "fchown", "fchmod", "fsync", "linkat", "renameat,renameat2"}) {
    WriteFileBytes(kObjectFileName, old_);
    ProgramRun killed = KillPoints::RunKilledAt(step, 1, LANGFILER_BINARY, {"--compact"});
    EXPECT_EQ(killed.ExitCode, -1) << step << " was never made";
    const std::string left = ReadFileBytes(kObjectFileName);
    EXPECT_TRUE(left == old_ || left == compacted_) << step;
    for (const std::string& name : FolderEntries(".")) {
      if (name == kObjectFileName) continue;
      EXPECT_TRUE(IsTemporary(name) && std::string(step).starts_with("renameat"))
          << step << " left " << name;
    }
    WriteFileBytes(kObjectFileName, old_);
    ASSERT_EQ(RunProgram({LANGFILER_BINARY, "--compact"}).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(kObjectFileName), compacted_);
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{kObjectFileName}) << step;
  }
}

// ulimit -f: the write fails as on a full disk, with its line; no signal ends the run.
TEST_F(InterruptedRewriteTest, AFileSizeLimitFailsTheWriteAndKillsNothing) {
  std::string document = R"({"records":[)";
  for (int r = 0; r < 20; ++r) document += std::string(r ? "," : "") + R"({"description":"r"})";
  WriteFileBytes("doc.json", document + "]}");
  std::vector<LanguageObject> large(10, TextObject("r"));
  large.push_back(TextObject(""));
  // Both would write a file past the limit of 8 KiB.
  for (const char* mode : {"--import doc.json", "--compact"}) {
    WriteFileBytes(kObjectFileName, std::string(mode) == "--compact" ? RecordBytes(large) : old_);
    const std::string before = ReadFileBytes(kObjectFileName);
    ProgramRun run = RunProgram(
        {"/bin/bash", "-c", std::string("ulimit -f 8; exec '" LANGFILER_BINARY "' ") + mode});
    EXPECT_EQ(run.ExitCode, 1) << mode;
    EXPECT_EQ(run.Err, "langfiler: langfile.dat: " + dos::ErrorMessage(dos::kDiskWriteError) + "\n")
        << mode;
    EXPECT_EQ(ReadFileBytes(kObjectFileName), before) << mode;
    EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"doc.json", kObjectFileName}));
  }
}

}  // namespace
