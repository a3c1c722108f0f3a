// The real tamzorin binary with names that come from outside it: a folder's entries
// are shown escaped and cut, and another account's link on any part of a set's path,
// or its hard link at a set's name, is refused by every mode, the build included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "testing/board_account.h"
#include "testing/bounded_run.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

class OutsideNamesTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// Format characters would make a planted name read as another in the summary.
TEST_F(OutsideNamesTest, TheSummaryShowsFolderNamesEscapedAndCut) {
  WriteFileBytes("5002", "menu two");
  const std::string longName = "5003" + std::string(240, 'x');
  const struct {
    std::string Name, Shown;
  } cases[] = {
      {"5004\xe2\x80\xaetxt.exe", "5004<U+202E>txt.exe"},  // right-to-left override
      {"5005\xe2\x80\x8b", "5005<U+200B>"},                // zero-width space
      {longName, longName.substr(0, 200) + "\xe2\x80\xa6"},
  };
  for (const auto& c : cases) WriteFileBytes(c.Name, "");
  ProgramRun run = RunBounded(TAMZORIN_BINARY, {"--quiet", "MAIN"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  for (const auto& c : cases) EXPECT_NE(run.Err.find(c.Shown), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find("\xe2\x80\xae"), std::string::npos);
  EXPECT_EQ(run.Err.find(std::string(201, 'x')), std::string::npos);
}

TEST_F(OutsideNamesTest, NoModeGoesThroughAnotherAccountsFolderLink) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  ProtectedFiles protectedFiles;
  const std::string rootFolder = fs::path(protectedFiles.Shadow()).parent_path().string();
  BoardAccount::Owns(folder_.Path());
  ASSERT_TRUE(BoardAccount::PlantLink(rootFolder, "menus"));
  for (const std::vector<std::string>& mode :
       std::vector<std::vector<std::string>>{{"--quiet", "menus/MAIN"},
                                             {"--list", "menus/MAIN"},
                                             {"--verify", "menus/MAIN"},
                                             {"--compact", "menus/MAIN"},
                                             {"--extract", "menus/MAIN", "--into", "out"}}) {
    ProgramRun run = RunBounded(TAMZORIN_BINARY, mode);
    EXPECT_EQ(run.ExitCode, 1) << mode[0] << run.Err;
    EXPECT_NE(run.Err.find(dos::ErrorMessage(dos::kUntrustedLink)), std::string::npos)
        << mode[0] << run.Err;
    EXPECT_FALSE(ProtectedFiles::Leaked(run.Out + run.Err)) << mode[0];
  }
  EXPECT_TRUE(protectedFiles.Unchanged());
  EXPECT_EQ(FolderEntries(rootFolder), (std::vector<std::string>{"passwd", "shadow"}));
}

// Where any account may link to any file, the board account's hard links at the set's
// names are other names of root's files: no mode appends to them, shows or rewrites them.
TEST_F(OutsideNamesTest, NoModeUsesASetWithAnotherHardLink) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  ProtectedFiles protectedFiles;
  BoardAccount::Owns(folder_.Path());
  WriteFileBytes("5002", "root:x:0:0::/:/bin/sh\n");
  {
    AnyoneMayHardLink anyone;
    ASSERT_TRUE(anyone.Plant([&] {
      return link(protectedFiles.Passwd().c_str(), "MAIN.DSP") == 0 &&
             link(protectedFiles.Shadow().c_str(), "MAIN.DSI") == 0;
    }));
  }
  for (const std::vector<std::string>& mode :
       std::vector<std::vector<std::string>>{{"--quiet", "MAIN"},
                                             {"--list", "MAIN"},
                                             {"--show", "MAIN", "2"},
                                             {"--compact", "MAIN"},
                                             {"--extract", "MAIN", "--into", "out"}}) {
    ProgramRun run = RunBounded(TAMZORIN_BINARY, mode);
    EXPECT_EQ(run.ExitCode, 1) << mode[0] << run.Err;
    EXPECT_NE(run.Err.find(dos::ErrorMessage(dos::kHardLinked)), std::string::npos)
        << mode[0] << run.Err;
    EXPECT_FALSE(ProtectedFiles::Leaked(run.Out + run.Err)) << mode[0];
    EXPECT_TRUE(protectedFiles.Unchanged()) << mode[0];
  }
}

}  // namespace
}  // namespace menuset
