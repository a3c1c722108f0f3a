// The real langfiler binary in a board folder that a second account can write: a link
// of that account's at langfile.dat or at a document never leads a mode run as root to
// root's files, a FIFO at langfile.dat or at its journal's name holds no mode up, and a
// journal is finished only by a run that may trust and read it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_errors.h"
#include "store/object_file.h"
#include "testing/board_account.h"
#include "testing/bounded_run.h"
#include "testing/object_records.h"
#include "testing/old_sort_journal.h"
#include "testing/pty_session.h"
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
// The board account's run, with what it said on standard error.
ProgramRun AsBoardAccount(const std::vector<std::string>& arguments) {
  int said[2];
  if (pipe(said) != 0) return {};
  BoardAccount::Run([&] {
    const ProgramRun run = LangFiler(arguments);
    const std::string told = std::to_string(run.ExitCode) + "\n" + run.Err;
    return write(said[1], told.data(), told.size()) == static_cast<ssize_t>(told.size());
  });
  close(said[1]);
  const std::string told = ReadAll(said[0]);
  close(said[0]);
  ProgramRun run;
  const std::size_t end = told.find('\n');
  if (end == std::string::npos) return run;
  run.ExitCode = std::stoi(told.substr(0, end));
  run.Err = told.substr(end + 1);
  return run;
}

// Root's older sort, under umask 077, was killed between the two writes of an exchange:
// record A is only in its 0600 journal. The board account cannot read that journal, so
// its runs leave it, say why, and change nothing; root's next run finishes it.
TEST_F(SharedFolderTest, AJournalTheRunCannotReadIsKeptAndHoldsWritesBack) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  const LanguageObject a = TextObject("A"), b = TextObject("B"), c = TextObject("C");
  BoardAccount::Owns(folder_.Path());
  const std::string halfDone = RecordBytes({b, b, c});
  WriteFileBytes(kObjectFileName, halfDone);
  ASSERT_EQ(chown(kObjectFileName, BoardAccount::kUid, BoardAccount::kGid), 0);
  WriteOldJournal(kObjectFileName, 0, a, 1, b, 0600);
  const std::string journal = ReadFileBytes("langfile.dat-journal");

  const std::string told =
      "langfiler: langfile.dat-journal: cannot be read: Permission denied (DOS error 5); "
      "langfile.dat is not changed until it can be\n";
  const ProgramRun listed = AsBoardAccount({"--list"});
  EXPECT_EQ(listed.ExitCode, 0);
  EXPECT_EQ(listed.Err, told);
  const ProgramRun deleted = AsBoardAccount({"--delete", "2"});
  EXPECT_EQ(deleted.ExitCode, 1);
  EXPECT_EQ(deleted.Err,
            told + "langfiler: langfile.dat: " + dos::ErrorMessage(dos::kUnreadJournal) + "\n");
  EXPECT_TRUE(ReadFileBytes(kObjectFileName) == halfDone);
  EXPECT_TRUE(ReadFileBytes("langfile.dat-journal") == journal);

  const ProgramRun root = LangFiler({"--list"});
  EXPECT_EQ(root.ExitCode, 0);
  EXPECT_EQ(root.Err, "");
  EXPECT_TRUE(ReadFileBytes(kObjectFileName) == RecordBytes({b, a, c}));
  EXPECT_FALSE(fs::exists("langfile.dat-journal"));
}

// The board account plants a journal that names two of root's records: finishing it
// would exchange them, or write its bytes into root's file. Root's runs leave it alone.
TEST_F(SharedFolderTest, AnotherAccountsJournalIsLeftAloneAndNeverFinished) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  const LanguageObject a = TextObject("A"), b = TextObject("B"), planted = TextObject("Planted");
  BoardAccount::Owns(folder_.Path());
  const std::string roots = RecordBytes({a, b});
  WriteFileBytes(kObjectFileName, roots);
  ASSERT_TRUE(BoardAccount::Run([&] {
    WriteOldJournal(kObjectFileName, 0, planted, 1, a);
    return true;
  }));
  for (const auto& mode : std::vector<std::vector<std::string>>{{"--list"}, {"--delete", "5"}}) {
    const ProgramRun run = LangFiler(mode);
    EXPECT_EQ(run.Err.rfind("langfiler: langfile.dat-journal: belongs to another account; left "
                            "alone\n",
                            0),
              0u)
        << Shown(mode) << run.Err;
    EXPECT_TRUE(ReadFileBytes(kObjectFileName) == roots) << Shown(mode);
  }
  EXPECT_TRUE(fs::exists("langfile.dat-journal"));
}

// Root's own journal of records the file does not hold, beside a sparse file of a
// terabyte: the full screen's start reads the two records it names, not the file.
TEST_F(SharedFolderTest, AJournalBesideASparseFileKeepsTheStartQuick) {
  WriteFileBytes(kObjectFileName, "");
  fs::resize_file(kObjectFileName, std::uintmax_t{1} << 40);
  WriteOldJournal(kObjectFileName, 0, TextObject("X"), 1, TextObject("Y"));
  PtySession screen({LANGFILER_BINARY}, folder_.Path().string());
  ASSERT_TRUE(screen.Start());
  ASSERT_TRUE(screen.WaitForText("List all Objects", std::chrono::seconds(20)))
      << screen.ScreenText();
  screen.Send("q");
  int status = 0;
  ASSERT_TRUE(screen.WaitExit(status));
  EXPECT_TRUE(fs::exists("langfile.dat-journal.kept-1"));
}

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
