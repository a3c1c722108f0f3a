// The real langfiler binary in a board folder that a second account can write: a link
// The real langfiler binary in a board folder that a second account can write: a link
// of that account's at langfile.dat, at a document or at any folder on the way, or a
// hard link of its making, never leads a mode run as root to root's files, a FIFO at
// langfile.dat or at its journal's name holds no mode up, and a journal is finished
// only by a run that may trust and read it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_errors.h"
#include "store/object_file.h"
#include "testing/board_account.h"
#include "testing/bounded_run.h"
#include "testing/kill_points.h"
#include "testing/object_records.h"
#include "testing/old_sort_journal.h"
#include "testing/open_gate.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using store::kObjectFileName;
using store::LanguageObject;

namespace manager {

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

// A kernel without openat2 (before 5.6) gets the same answers, one part at a time.
TEST_F(SharedFolderTest, TheLinkRuleHoldsWithoutOpenat2) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  ProtectedFiles protectedFiles;
  const std::string rootFolder = fs::path(protectedFiles.Shadow()).parent_path().string();
  BoardAccount::Owns(folder_.Path());
  ASSERT_TRUE(BoardAccount::PlantLink(rootFolder, "lang"));
  fs::create_directory("own");
  WriteFileBytes("own/langfile.dat", RecordBytes({TextObject("Own", "English")}));
  fs::create_directory_symlink("own", "root-link");
  const struct {
    const char* Name;
    int ExitCode;
  } cases[] = {{"own/langfile.dat", 0}, {"root-link/langfile.dat", 0}, {"lang/shadow", 1}};
  for (const auto& c : cases) {
    ProgramRun run = KillPoints::RunFailingEvery("openat2", "ENOSYS", LANGFILER_BINARY,
                                                 {"--file", c.Name, "--list"});
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Out.find("Own") != std::string::npos, c.ExitCode == 0) << c.Name;
    EXPECT_FALSE(ProtectedFiles::Leaked(run.Out)) << c.Name;
  }
}

// Where the machine lets any account link to any file (fs.protected_hardlinks=0), a hard
// link of the board account's at langfile.dat or at a document is another name of
// root's file: no mode reads, prints, copies or rewrites it.
TEST_F(SharedFolderTest, NoModeUsesAFileWithAnotherHardLink) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  ProtectedFiles protectedFiles;
  BoardAccount::Owns(folder_.Path());
  {
    AnyoneMayHardLink anyone;
    fs::remove("doc.json");
    const fs::path rootsLink = fs::path(protectedFiles.Shadow()).parent_path() / "link";
    fs::create_symlink(protectedFiles.Shadow(), rootsLink);
    ASSERT_TRUE(anyone.Plant([&] {
      return link(protectedFiles.Shadow().c_str(), kObjectFileName) == 0 &&
             link(protectedFiles.Shadow().c_str(), "doc.json") == 0 &&
             linkat(AT_FDCWD, rootsLink.c_str(), AT_FDCWD, "alias.dat", 0) == 0;
    }));
  }
  // A hard link to root's own symbolic link is no link of root's making either.
  for (const char* mode : {"--export", "--list", "--compact"}) {
    ProgramRun run = LangFiler({"--file", "alias.dat", mode});
    EXPECT_EQ(run.ExitCode, 1) << mode;
    EXPECT_EQ(run.Err, "langfiler: alias.dat: " + dos::ErrorMessage(dos::kHardLinked) + "\n")
        << mode;
    EXPECT_FALSE(ProtectedFiles::Leaked(run.Out)) << mode;
  }
  for (const auto& mode : kEveryMode) {
    ProgramRun run = LangFiler(mode);
    EXPECT_EQ(run.ExitCode, 1) << Shown(mode);
    const std::string name = mode[0] == "--import" ? "doc.json" : kObjectFileName;
    EXPECT_EQ(run.Err, "langfiler: " + name + ": " + dos::ErrorMessage(dos::kHardLinked) + "\n")
        << Shown(mode);
    EXPECT_FALSE(ProtectedFiles::Leaked(run.Out)) << Shown(mode);
    EXPECT_TRUE(protectedFiles.Unchanged()) << Shown(mode);
  }
  // Nor is a document of two names copied into a new file.
  fs::remove(kObjectFileName);
  ProgramRun run = LangFiler({"--import", "doc.json"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "langfiler: doc.json: " + dos::ErrorMessage(dos::kHardLinked) + "\n");
  EXPECT_FALSE(fs::exists(kObjectFileName));
}

// How many of the process's descriptors lead to the file.
int DescriptorsOf(pid_t process, const struct stat& file) {
  int count = 0;
  const fs::path fds = "/proc/" + std::to_string(process) + "/fd";
  std::error_code ignored;
  for (const auto& fd : fs::directory_iterator(fds, ignored)) {
    struct stat info {};
    if (stat(fd.path().c_str(), &info) == 0 && info.st_dev == file.st_dev &&
        info.st_ino == file.st_ino)
      ++count;
  }
  return count;
}

// The board account renames a file of its own over langfile.dat at the moment root's
// --sort of a private file, its records read, opens the folder to write the sorted one: the sorted
// file is root's and as private, never the board account's with root's records in it.
TEST_F(SharedFolderTest, ARewriteKeepsTheOwnerAndModeOfTheFileItRead) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  BoardAccount::Owns(folder_.Path());
  const std::string sorted = RecordBytes({TextObject("a", "English"), TextObject("b", "German")});
  WriteFileBytes(kObjectFileName,
                 RecordBytes({TextObject("b", "German"), TextObject("a", "English")}));
  chmod(kObjectFileName, 0600);
  struct stat original {};
  stat(kObjectFileName, &original);
  std::optional<StartedProgram> sort;
  bool swapped = false;
  {
    OpenGate gate(folder_.Path());
    if (!gate.Ready()) GTEST_SKIP() << OpenGate::SkipReason();
    sort.emplace(LANGFILER_BINARY, "langfiler", ProgramSetup{{"--sort", "language"}, ""});
    // The folder's opens before the records are read (the lock's, the reader's) pass.
    while (gate.NextOpen(10000) && DescriptorsOf(gate.Opener(), original) < 2) gate.Allow();
    swapped = BoardAccount::Run([] {
      const int fd = open("mine", O_WRONLY | O_CREAT | O_EXCL, 0644);
      return fd >= 0 && close(fd) == 0 && rename("mine", kObjectFileName) == 0;
    });
    gate.Allow();
  }
  ProgramRun run = sort->Wait();
  ASSERT_TRUE(swapped);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  struct stat info {};
  ASSERT_EQ(stat(kObjectFileName, &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_TRUE(ReadFileBytes(kObjectFileName) == sorted);
}

// A document's member names, and what the parser read last, reach the error line
// escaped and cut, however long.
TEST_F(SharedFolderTest, ADocumentsMemberNamesAreShownEscapedAndCut) {
  const std::string huge(20'000'000, 'm');
  const struct {
    std::string Document, Shown;
  } cases[] = {
      {R"({"records":[], ")" + huge + R"(":1})", std::string(200, 'm') + "\xe2\x80\xa6: unknown"},
      {R"({"records":[{"a\u001b]0;owned\u0007\u202e":1}]})", "a<U+001B>]0;owned<U+0007><U+202E>"},
      // What the parser read last, told in its message.
      {R"({"records":[{"description":")" + huge + "\x01", "not JSON: parse error"},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunBounded(LANGFILER_BINARY, {"--import", "-"}, c.Document);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(c.Shown), std::string::npos) << run.Err.substr(0, 400);
    EXPECT_LT(run.Err.size(), 400u);
    EXPECT_EQ(run.Err.find('\x1b'), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(kObjectFileName));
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

}  // namespace manager
