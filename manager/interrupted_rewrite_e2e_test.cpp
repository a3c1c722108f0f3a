// The real langfiler binary's rewrites killed before each of their steps, and under a
// file size limit: the file is the old one or the new one, and no temporary is left
// for good.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "store/object_file.h"
#include "testing/fat_folder.h"
#include "testing/kill_points.h"
#include "testing/object_records.h"
#include "testing/program_run.h"
#include "testing/temp_folder.h"

using store::kObjectFileName;
using store::LanguageObject;

namespace manager {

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

// A temporary that a killed rewrite left is taken away by the next run of any mode that
// writes the file, not only by the mode that left it.
TEST_F(InterruptedRewriteTest, AStaleTemporaryGoesWithTheNextRunOfAnyWritingMode) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  WriteFileBytes("doc.json", R"({"records":[{"description":"imported"}]})");
  for (const std::vector<std::string>& mode : std::vector<std::vector<std::string>>{
           {"--delete", "0"}, {"--import", "doc.json"}, {"--sort", "menu"}, {"--compact"}}) {
    WriteFileBytes(kObjectFileName, old_);
    ASSERT_EQ(KillPoints::RunKilledAt("renameat", 1, LANGFILER_BINARY, {"--compact"}).ExitCode, -1);
    ASSERT_EQ(FolderEntries(".").size(), 3u) << mode[0];
    std::vector<std::string> argv{LANGFILER_BINARY};
    argv.insert(argv.end(), mode.begin(), mode.end());
    ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.ExitCode, 0) << mode[0] << run.Err;
    EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"doc.json", kObjectFileName}))
        << mode[0];
  }
}

// A new file gets no name but its own: killed at any step of its making, nothing or the
// whole file is there, and never a temporary.
TEST_F(InterruptedRewriteTest, ANewFileIsLinkedStraightToItsName) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  WriteFileBytes("doc.json", R"({"records":[{"description":"imported"}]})");
  const std::string imported = RecordBytes({TextObject("imported")});
  for (const char* step : {"pwrite64", "fchmod", "fsync", "linkat"}) {
    fs::remove(kObjectFileName);
    ProgramRun killed =
        KillPoints::RunKilledAt(step, 1, LANGFILER_BINARY, {"--import", "doc.json"});
    EXPECT_EQ(killed.ExitCode, -1) << step << " was never made";
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"doc.json"}) << step;
  }
  ProgramRun run = RunProgram({LANGFILER_BINARY, "--import", "doc.json"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(ReadFileBytes(kObjectFileName) == imported);
}

// The change is in place when only the folder's sync fails: the run says so with an
// exit code of its own, so that a script does not make the change a second time.
TEST_F(InterruptedRewriteTest, AFolderThatCannotBeSyncedIsToldApartFromAFailure) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  const std::string done = "langfiler: langfile.dat: done, but the folder could not be synced: " +
                           dos::ErrorMessage(dos::kInputOutputError) + "\n";
  // The new file's sync comes first, the folder's second.
  ProgramRun run = KillPoints::RunFailingAt("fsync", 2, "EIO", LANGFILER_BINARY, {"--compact"});
  EXPECT_EQ(run.ExitCode, 6);
  EXPECT_EQ(run.Out, "2 records removed\n");
  EXPECT_EQ(run.Err, done);
  EXPECT_EQ(ReadFileBytes(kObjectFileName), compacted_);
  WriteFileBytes(kObjectFileName, old_);
  run = KillPoints::RunFailingAt("fsync", 1, "EIO", LANGFILER_BINARY, {"--compact"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "langfiler: langfile.dat: input/output error\n");
  EXPECT_EQ(ReadFileBytes(kObjectFileName), old_);
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{kObjectFileName});
}

// FAT keeps no Unix owners or modes, and says so when asked to change them: the
// rewrites go on without them.
TEST_F(InterruptedRewriteTest, EveryRewriteWorksOnAFatFileSystem) {
  FatFolder fat;
  if (!fat.Mounted()) GTEST_SKIP() << FatFolder::SkipReason();
  const std::string file = (fat.Path() / "LANGFILE.DAT").string();
  WriteFileBytes(fat.Path() / "DOC.JSN", R"({"records":[{"description":"imported"}]})");
  const std::string doc = (fat.Path() / "DOC.JSN").string();
  const std::string imported = RecordBytes({TextObject("imported")});
  const struct {
    std::vector<std::string> Mode;
    std::string Stored;
  } cases[] = {
      {{"--import", doc}, imported},  // a new file
      {{"--import", doc}, imported + imported},
      {{"--compact"}, imported + imported},
      {{"--delete", "1"}, imported},
      {{"--sort", "menu"}, imported},
      {{"--import", doc, "--replace"}, imported},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{LANGFILER_BINARY, "--file", file};
    argv.insert(argv.end(), c.Mode.begin(), c.Mode.end());
    ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.ExitCode, 0) << c.Mode[0] << ": " << run.Err;
    EXPECT_TRUE(ReadFileBytes(file) == c.Stored) << c.Mode[0];
  }
  EXPECT_EQ(FolderEntries(fat.Path()), (std::vector<std::string>{"DOC.JSN", "LANGFILE.DAT"}));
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

}  // namespace manager
