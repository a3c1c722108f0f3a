// The real langfiler binary in a board folder that a second account can write: a link
// of that account's at langfile.dat or at a document never leads a mode run as root to
// root's files, and a FIFO at langfile.dat or at its journal's name holds no mode up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "store/object_file.h"
#include "testing/board_account.h"
#include "testing/bounded_run.h"
#include "testing/object_records.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::vector<std::string>> kEveryMode = {
    {"--list"},
    {"--export"},
    {"--check"},
    {"--delete", "0"},
    {"--compact"},
    {"--import", "doc.json"},
    {"--sort", "language"},
};

ProgramRun LangFiler(const std::vector<std::string>& arguments) {
  return RunBounded(LANGFILER_BINARY, arguments);
}

std::string Shown(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& argument : arguments) shown += argument + " ";
  return shown;
}

class SharedFolderTest : public ::testing::Test {
 protected:
  SharedFolderTest() { WriteFileBytes("doc.json", R"({"records":[{"description":"imported"}]})"); }
  TempFolder folder_;
};

TEST_F(SharedFolderTest, NoModeReadsOrRewritesThroughAnotherAccountsLink) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  ProtectedFiles protectedFiles;
  BoardAccount::Owns(folder_.Path());
  ASSERT_TRUE(BoardAccount::PlantLink(protectedFiles.Passwd(), kObjectFileName));
  for (const auto& mode : kEveryMode) {
    ProgramRun run = LangFiler(mode);
    EXPECT_EQ(run.ExitCode, 1) << Shown(mode);
    EXPECT_EQ(run.Err, "langfiler: langfile.dat: " + dos::ErrorMessage(dos::kUntrustedLink) + "\n")
        << Shown(mode);
    EXPECT_FALSE(ProtectedFiles::Leaked(run.Out)) << Shown(mode);
    EXPECT_TRUE(protectedFiles.Unchanged()) << Shown(mode);
  }
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"doc.json", "langfile.dat"}));
}

// The document may be a FIFO or a pipe, but the rule for links holds for it as well:
// root's import never reads root's files through the board account's link.
TEST_F(SharedFolderTest, TheImportReadsNoDocumentThroughAnotherAccountsLink) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  ProtectedFiles protectedFiles;
  BoardAccount::Owns(folder_.Path());
  fs::remove("doc.json");
  ASSERT_TRUE(BoardAccount::PlantLink(protectedFiles.Shadow(), "doc.json"));
  ProgramRun run = LangFiler({"--import", "doc.json"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "langfiler: doc.json: " + dos::ErrorMessage(dos::kUntrustedLink) + "\n");
  EXPECT_FALSE(ProtectedFiles::Leaked(run.Out + run.Err));
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"doc.json"});
  EXPECT_TRUE(protectedFiles.Unchanged());
}

TEST_F(SharedFolderTest, AFifoAtTheFileIsRefusedAtOnceByEveryMode) {
  mkfifo(kObjectFileName, 0666);
  for (const auto& mode : kEveryMode) {
    ProgramRun run = LangFiler(mode);
    EXPECT_EQ(run.ExitCode, 1) << Shown(mode);  // not kTimedOut
    EXPECT_EQ(run.Err, "langfiler: langfile.dat: " + dos::ErrorMessage(dos::kNotRegularFile) + "\n")
        << Shown(mode);
  }
  EXPECT_TRUE(fs::is_fifo(kObjectFileName));
}

// A FIFO is no journal of an exchange: every mode goes on past it, or, where it would
// write a journal there, refuses with the reason; none waits on it.
TEST_F(SharedFolderTest, AFifoAtTheJournalsNameHoldsNoModeUp) {
  const std::string records = RecordBytes({TextObject("Kept", "English")});
  WriteFileBytes(kObjectFileName, records);
  mkfifo("langfile.dat-journal", 0666);
  for (const auto& mode : kEveryMode) {
    ProgramRun run = LangFiler(mode);
    if (run.ExitCode != 0) {
      EXPECT_EQ(run.ExitCode, 1) << Shown(mode);
      EXPECT_NE(run.Err.find(dos::ErrorMessage(dos::kNotRegularFile)), std::string::npos)
          << Shown(mode) << run.Err;
    }
    if (mode[0] == "--delete") WriteFileBytes(kObjectFileName, records);
  }
  EXPECT_TRUE(fs::is_fifo("langfile.dat-journal"));
}

}  // namespace
