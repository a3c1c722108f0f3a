// The real langfiler binary in a board folder that a second account can write: a link
// of that account's at langfile.dat, at a document or at any folder on the way, or a
// hard link of its making, never leads a mode run as root to root's files, and a FIFO
// at langfile.dat or at its journal's name holds no mode up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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

std::vector<std::string> WithFile(const std::string& name, std::vector<std::string> mode) {
  mode.insert(mode.begin(), {"--file", name});
  return mode;
}

// Another account's link is not followed on any part of the path, also for a file the
// run would make; root's own link on the way is.
TEST_F(SharedFolderTest, NoModeGoesThroughAnotherAccountsFolderLink) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  ProtectedFiles protectedFiles;
  const std::string rootFolder = fs::path(protectedFiles.Shadow()).parent_path().string();
  BoardAccount::Owns(folder_.Path());
  ASSERT_TRUE(BoardAccount::PlantLink(rootFolder, "lang"));
  fs::create_directory("board");
  BoardAccount::Owns("board");
  ASSERT_TRUE(BoardAccount::PlantLink(rootFolder, "board/lang"));
  for (const char* name : {"lang/shadow", "lang/new.dat", "board/lang/shadow", "./lang/../x"}) {
    for (const auto& mode : kEveryMode) {
      ProgramRun run = LangFiler(WithFile(name, mode));
      EXPECT_EQ(run.ExitCode, 1) << name << " " << Shown(mode);
      EXPECT_EQ(run.Err, "langfiler: " + std::string(name) + ": " +
                             dos::ErrorMessage(dos::kUntrustedLink) + "\n")
          << name << " " << Shown(mode);
      EXPECT_FALSE(ProtectedFiles::Leaked(run.Out)) << name << " " << Shown(mode);
    }
  }
  EXPECT_TRUE(protectedFiles.Unchanged());
  EXPECT_EQ(FolderEntries(rootFolder), (std::vector<std::string>{"passwd", "shadow"}));
  fs::create_directory("own");
  fs::create_directory_symlink("own", "root-link");  // root's: followed
  ProgramRun run = LangFiler({"--file", "root-link/langfile.dat", "--import", "doc.json"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(fs::is_regular_file("own/langfile.dat"));
}

// Where the machine lets any account link to any file (fs.protected_hardlinks=0), a hard
// link of the board account's at langfile.dat is another name of root's file: no mode
// reads, prints or rewrites it.
TEST_F(SharedFolderTest, NoModeUsesAFileWithAnotherHardLink) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  const char* setting = "/proc/sys/fs/protected_hardlinks";
  std::string was;
  std::ifstream(setting) >> was;
  if (was.empty() || !(std::ofstream(setting) << "0\n")) GTEST_SKIP() << "cannot set " << setting;
  ProtectedFiles protectedFiles;
  BoardAccount::Owns(folder_.Path());
  const bool linked = BoardAccount::Run(
      [&] { return link(protectedFiles.Shadow().c_str(), kObjectFileName) == 0; });
  std::ofstream(setting) << was << "\n";
  ASSERT_TRUE(linked);
  for (const auto& mode : kEveryMode) {
    ProgramRun run = LangFiler(mode);
    EXPECT_EQ(run.ExitCode, 1) << Shown(mode);
    EXPECT_EQ(run.Err, "langfiler: langfile.dat: " + dos::ErrorMessage(dos::kHardLinked) + "\n")
        << Shown(mode);
    EXPECT_FALSE(ProtectedFiles::Leaked(run.Out)) << Shown(mode);
    EXPECT_TRUE(protectedFiles.Unchanged()) << Shown(mode);
  }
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
