// The real tamzorin binary, run as root in a board folder that a second account can
// write: what that account plants at the names the program uses (links to root's
// files, FIFOs) never reaches root's files, nor shows their bytes, nor holds it up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/dos_errors.h"
#include "testing/board_account.h"
#include "testing/bounded_run.h"
#include "testing/kill_points.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

const std::string kRefusedLink = dos::ErrorMessage(dos::kUntrustedLink);
const std::string kRefusedKind = dos::ErrorMessage(dos::kNotRegularFile);

// Every mode that reads or rewrites the set MAIN.
const std::vector<std::vector<std::string>> kSetModes = {
    {"--list", "MAIN"},      {"--verify", "MAIN"},
    {"--show", "MAIN", "2"}, {"--extract", "MAIN", "--into", "out"},
    {"--compact", "MAIN"},   {"--quiet", "MAIN"},
};

ProgramRun Tamzorin(const std::vector<std::string>& arguments, const std::string& input = "") {
  return RunBounded(TAMZORIN_BINARY, arguments, input);
}

class SharedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
    BoardAccount::Owns(folder_.Path());
  }
  // A set built by root before anything was planted.
  static void BuildSet() {
    WriteFileBytes("5002", "menu two");
    ASSERT_EQ(Tamzorin({"--quiet", "MAIN"}).ExitCode, 0);
  }
  void ExpectNothingReached(const ProgramRun& run) const {
    EXPECT_TRUE(protected_.Unchanged());
    EXPECT_FALSE(ProtectedFiles::Leaked(run.Out + run.Err)) << run.Out << run.Err;
    for (const std::string& name : FolderEntries(".")) {
      if (fs::is_regular_file(fs::symlink_status(name))) {
        EXPECT_FALSE(ProtectedFiles::Leaked(ReadFileBytes(name))) << name;
      }
    }
  }
  // Every mode on a built set, with what plant puts at the data file's name, then at
  // the index's: refused at once, for reason.
  void ExpectEveryModeRefused(const std::function<bool(const char*)>& plant,
                              const std::string& reason) const {
    for (const char* planted : {"MAIN.DSP", "MAIN.DSI"}) {
      fs::rename(planted, "kept");
      ASSERT_TRUE(plant(planted));
      for (const auto& mode : kSetModes) {
        ProgramRun run = Tamzorin(mode);
        EXPECT_EQ(run.ExitCode, 1) << planted << " " << mode[0];  // not kTimedOut
        EXPECT_NE(run.Err.find(std::string(planted) + ": " + reason), std::string::npos)
            << planted << " " << mode[0] << ": " << run.Err;
        ExpectNothingReached(run);
      }
      fs::remove(planted);
      fs::rename("kept", planted);
    }
  }

  TempFolder folder_;
  ProtectedFiles protected_;
};

TEST_F(SharedFolderTest, ABuildWritesNothingThroughLinksPlantedAtTheSetsNames) {
  WriteFileBytes("5002", "evil::0:0::/root:/bin/sh\n");
  ASSERT_TRUE(BoardAccount::PlantLink(protected_.Passwd(), "MAIN.DSP"));
  ASSERT_TRUE(BoardAccount::PlantLink(protected_.Shadow(), "MAIN.DSI"));
  ProgramRun run = Tamzorin({}, "MAIN\n");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find(std::string("MAIN.DSP: ") + kRefusedLink), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out.find("Importing entry"), std::string::npos);  // refused before any entry
  ExpectNothingReached(run);
}

// Each mode that reads or rewrites the set, with the data file or the index a link of
// the board account's to root's files.
TEST_F(SharedFolderTest, NoModeReadsOrRewritesThroughAnotherAccountsLink) {
  BuildSet();
  ExpectEveryModeRefused(
      [this](const char* planted) { return BoardAccount::PlantLink(protected_.Shadow(), planted); },
      kRefusedLink);
  EXPECT_FALSE(fs::exists("out/5002"));
}

TEST_F(SharedFolderTest, SourcesAndPromptFilesAreNotReadThroughAnotherAccountsLink) {
  ASSERT_TRUE(BoardAccount::PlantLink(protected_.Shadow(), "5002"));
  ASSERT_TRUE(BoardAccount::PlantLink(protected_.Shadow(), "prompt.ans"));
  ProgramRun run = Tamzorin({"--quiet", "MAIN"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Err.find("5002 (another user's link)"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("prompt.ans (another user's link)"), std::string::npos) << run.Err;
  MenuSet set("MAIN");
  EXPECT_EQ(set.Slot(2).BodySize, 0);
  EXPECT_EQ(set.Entry(4), kDefaultPromptText);  // as if prompt.ans were missing
  ExpectNothingReached(run);
}

// Without --force the link is an existing file; with it, the link itself is replaced.
TEST_F(SharedFolderTest, AnExtractNeverWritesThroughAPlantedLink) {
  BuildSet();
  fs::create_directory("out");
  BoardAccount::Owns("out");
  ASSERT_TRUE(BoardAccount::PlantLink(protected_.Passwd(), "out/5002"));
  for (bool force : {false, true}) {
    std::vector<std::string> arguments{"--extract", "MAIN", "--into", "out"};
    if (force) arguments.push_back("--force");
    ProgramRun run = Tamzorin(arguments);
    EXPECT_EQ(run.ExitCode, force ? 0 : 1) << run.Err;
    if (!force) {
      EXPECT_NE(run.Err.find("out/5002 exists"), std::string::npos) << run.Err;
    }
    EXPECT_EQ(fs::is_symlink("out/5002"), !force);
    ExpectNothingReached(run);
  }
  EXPECT_EQ(ReadFileBytes("out/5002"), "menu two");
}

// A file the board account planted at a source's name gives it neither root's entry nor
// the file: the replacement takes the owner and mode of the set it was read from.
TEST_F(SharedFolderTest, AnExtractOverAnotherAccountsFileKeepsTheEntryAsPrivateAsTheSet) {
  BuildSet();
  chmod("MAIN.DSP", 0600);
  fs::create_directory("out");
  BoardAccount::Owns("out");
  ASSERT_TRUE(BoardAccount::Run([] {
    WriteFileBytes("out/5002", "planted");
    return chmod("out/5002", 0666) == 0;
  }));
  const ProgramRun run = Tamzorin({"--extract", "MAIN", "--into", "out", "--force"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  struct stat info {};
  ASSERT_EQ(stat("out/5002", &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFileBytes("out/5002"), "menu two");
}

// The README's own example, with edit/ the board account's link to a folder of root's.
TEST_F(SharedFolderTest, AnExtractIntoAnotherAccountsFolderLinkIsRefused) {
  BuildSet();
  ASSERT_TRUE(BoardAccount::PlantLink(protected_.Folder(), "edit"));
  for (const char* into : {"edit/", "edit"}) {
    const ProgramRun run = Tamzorin({"--extract", "MAIN", "--into", into});
    EXPECT_EQ(run.ExitCode, 1) << into;
    EXPECT_NE(run.Err.find(std::string(into) + ": " + kRefusedLink), std::string::npos) << run.Err;
    EXPECT_EQ(FolderEntries(protected_.Folder()), (std::vector<std::string>{"passwd", "shadow"}));
    ExpectNothingReached(run);
  }
}

// edit/ swapped for such a link once the first file is in it: the folder opened at the
// start keeps every file, the root folder gets none. The second file is held back at
// its linkat so that the swap comes first.
TEST_F(SharedFolderTest, AnExtractKeepsToItsFolderWhenItIsSwappedForALink) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  for (const char* source : {"5002", "5003", "5005"}) WriteFileBytes(source, source);
  ASSERT_EQ(Tamzorin({"--quiet", "MAIN"}).ExitCode, 0);
  fs::create_directory("edit");
  BoardAccount::Owns("edit");
  StartedProgram extract("/usr/bin/strace", "strace",
                         {{"-qq", "-f", "-o", "/dev/null", "-e",
                           "inject=linkat,renameat,renameat2:delay_enter=500000:when=2",
                           TAMZORIN_BINARY, "--extract", "MAIN", "--into", "edit/"},
                          ""});
  for (int tries = 0; tries < 2000 && !fs::exists("edit/5002"); ++tries) usleep(1000);
  ASSERT_TRUE(BoardAccount::Run([this] {
    return rename("edit", "edit.old") == 0 && symlink(protected_.Folder().c_str(), "edit") == 0;
  }));
  const ProgramRun run = extract.Wait();
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(FolderEntries("edit.old").size(), 103u);  // 3 sources, 100 default prompts
  EXPECT_EQ(FolderEntries(protected_.Folder()), (std::vector<std::string>{"passwd", "shadow"}));
  ExpectNothingReached(run);
}

// A set of root's named through another account's link to its folder: no mode reads,
// appends to or replaces it.
TEST_F(SharedFolderTest, NoModeReachesARootSetThroughAnotherAccountsFolderLink) {
  const std::string rootSet = protected_.Folder() + "/ROOT";
  WriteFileBytes("5002", "board's menu");
  ASSERT_EQ(Tamzorin({"--quiet", rootSet}).ExitCode, 0);
  const MenuSet before(rootSet);
  ASSERT_TRUE(BoardAccount::PlantLink(protected_.Folder(), "menus"));
  for (std::vector<std::string> mode : kSetModes) {
    std::replace(mode.begin(), mode.end(), std::string("MAIN"), std::string("menus/ROOT"));
    const ProgramRun run = Tamzorin(mode);
    EXPECT_EQ(run.ExitCode, 1) << mode[0];
    EXPECT_NE(run.Err.find(kRefusedLink), std::string::npos) << mode[0] << ": " << run.Err;
  }
  const MenuSet after(rootSet);
  EXPECT_EQ(after.Data, before.Data);
  EXPECT_EQ(after.Index, before.Index);
  EXPECT_FALSE(fs::exists("out"));
}

TEST_F(SharedFolderTest, AFifoAtEitherNameIsRefusedAtOnceByEveryMode) {
  BuildSet();
  ExpectEveryModeRefused(BoardAccount::PlantFifo, kRefusedKind);
  EXPECT_EQ(MenuSet("MAIN").Entry(2), "menu two");
}

}  // namespace
}  // namespace menuset
