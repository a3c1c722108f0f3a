/*
 * Checks name lookup, opening, creating, positioned transfers and locking against files really
 * made on disk. The tests use bare relative names, so they count on the fixture's folder_ being
 * the current directory while they run. Refusals are compared by exact error code, often through
 * OpenUnder, which opens and lets go at once; a test that needs a file to stay open keeps a File
 * of its own.
 */
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "testing/board_account.h"
#include "testing/lock_holder.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class DosFileTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// The local File closes on return and its locks go with it, so one successful call cannot shut out
// the next.
int OpenUnder(uint8_t mode, const std::string& name) {
  dos::File file;
  return file.OpenExisting(name, mode);
}

TEST_F(DosFileTest, NamesResolveWithoutRegardToCase) {
  fs::create_directory("Menus");
  WriteFileBytes("Menus/MAIN.DSP", "x");
  WriteFileBytes("langfile.dat", "y");
  struct Case {
    std::string Asked;
    std::string Found;
  } cases[] = {
      {"menus/main.dsp", "Menus/MAIN.DSP"},
      {"MENUS/Main.Dsp", "Menus/MAIN.DSP"},
      {"LANGFILE.DAT", "langfile.dat"},
      {"menus/new.dsi", "Menus/new.dsi"},    // a new file keeps the caller's spelling
      {"Other/Main.dsp", "Other/Main.dsp"},  // no such folder: nothing to match
      {folder_.Path().string() + "/MENUS/main.dsp", folder_.Path().string() + "/Menus/MAIN.DSP"},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::ResolveName(c.Asked), c.Found) << c.Asked;
}

TEST_F(DosFileTest, AnExactNameWinsOverOtherCases) {
  WriteFileBytes("Prompt.ans", "a");
  WriteFileBytes("PROMPT.ANS", "b");
  EXPECT_EQ(dos::ResolveName("PROMPT.ANS"), "PROMPT.ANS");
  // Neither entry matches exactly, so byte order decides: at the second letter 'R' (0x52) sorts
  // before 'r' (0x72). Without such a rule the answer would hang on the order the folder lists its
  // entries in.
  EXPECT_EQ(dos::ResolveName("prompt.ans"), "PROMPT.ANS");  // first in name order
}

TEST_F(DosFileTest, OpenRefusalsCarryDosErrorNumbers) {
  WriteFileBytes("locked", "z");
  // The kernel lets root write despite these bits, so under root the refusal has to come from the
  // file layer's own look at the mode.
  chmod("locked", 0444);
  fs::create_directory("folder");
  EXPECT_EQ(OpenUnder(dos::kModeReadWrite, "missing"), dos::kFileNotFound);
  EXPECT_EQ(OpenUnder(dos::kModeReadWrite, "nowhere/missing"), dos::kPathNotFound);
  EXPECT_EQ(OpenUnder(dos::kModeReadWrite, "locked"), dos::kAccessDenied);  // also as root
  EXPECT_EQ(OpenUnder(dos::kModeReadWrite, "folder"), dos::kAccessDenied);
  EXPECT_EQ(OpenUnder(0, "locked"), dos::kOk);  // read access is allowed
  dos::File file;
  EXPECT_EQ(file.Create("locked"), dos::kAccessDenied);
  EXPECT_EQ(file.Create("nowhere/new"), dos::kPathNotFound);
}

TEST_F(DosFileTest, CreateEmptiesTheExistingEntryOfAnyCase) {
  WriteFileBytes("LANGFILE.DAT", "old bytes");
  dos::File file;
  ASSERT_EQ(file.Create("langfile.dat"), dos::kOk);
  file.Close();
  EXPECT_EQ(fs::file_size("LANGFILE.DAT"), 0u);
  EXPECT_FALSE(fs::exists(folder_.Path() / "langfile.dat"));
}

TEST_F(DosFileTest, CreateNewNeverEmptiesAnEntryOfAnyCase) {
  WriteFileBytes("MAIN.DSP", "kept");
  dos::File file;
  EXPECT_EQ(file.CreateNew("main.dsp"), dos::kFileExists);
  EXPECT_EQ(ReadFileBytes("MAIN.DSP"), "kept");
  EXPECT_EQ(file.CreateNew("nowhere/new"), dos::kPathNotFound);
  // The same File has been refused twice by now; a refusal must leave it fit for another try.
  ASSERT_EQ(file.CreateNew("new.dsp"), dos::kOk);
  EXPECT_TRUE(file.IsOpen());
}

TEST_F(DosFileTest, ReadsAndWritesAtBytePositions) {
  dos::File file;
  ASSERT_EQ(file.Create("data"), dos::kOk);
  std::size_t done = 0;
  // Writing at 4 in an empty file leaves bytes 0 to 3 as a gap that reads as zeros, and the length
  // becomes 4 + 4 = 8. A read at 6 then finds just 8 - 6 = 2 bytes, "cd".
  ASSERT_EQ(file.WriteAt(4, "abcd", 4, done), dos::kOk);
  EXPECT_EQ(done, 4u);
  int64_t length = 0;
  ASSERT_EQ(file.Length(length), dos::kOk);
  EXPECT_EQ(length, 8);
  char buffer[8] = {};
  ASSERT_EQ(file.ReadAt(6, buffer, 8, done), dos::kOk);
  EXPECT_EQ(done, 2u);  // a short read is the caller's to judge
  EXPECT_EQ(std::string(buffer, 2), "cd");
}

class ExclusiveOpenTest : public ::testing::TestWithParam<LockKind> {
 protected:
  TempFolder folder_;
};

TEST_P(ExclusiveOpenTest, IsRefusedWhileAnotherProcessHoldsTheFile) {
  WriteFileBytes("MAIN.DSP", "entry");
  LockHolder holder("MAIN.DSP", GetParam());
  // Without a lock really held, the refusal expected next would prove nothing.
  ASSERT_TRUE(holder.Locked());
  EXPECT_EQ(OpenUnder(dos::kModeExclusive, "main.dsp"), dos::kAccessDenied);
  EXPECT_EQ(OpenUnder(dos::kModeReadWrite, "main.dsp"), dos::kOk);  // mode 2 takes no lock
  holder.Release();
  EXPECT_EQ(OpenUnder(dos::kModeExclusive, "main.dsp"), dos::kOk);
}

// On a local Linux file system flock locks and fcntl locks (OFD and POSIX) do not see one another.
// An exclusive open that took just one sort would pass some of these kinds and fail the others.
INSTANTIATE_TEST_SUITE_P(EveryLockKind, ExclusiveOpenTest,
                         ::testing::Values(LockKind::FlockCommand, LockKind::Flock, LockKind::Ofd,
                                           LockKind::Posix),
                         LockKindName);

// Both opens are in one process. This works because flock and OFD locks belong to the open file
// description; classic POSIX locks belong to the process and would let the second open through.
TEST_F(DosFileTest, AnExclusiveOpenShutsOutTheNextOne) {
  WriteFileBytes("MAIN.DSP", "entry");
  dos::File first;
  dos::File second;
  EXPECT_EQ(first.OpenExisting("MAIN.DSP", dos::kModeExclusive), dos::kOk);
  EXPECT_EQ(second.OpenExisting("MAIN.DSP", dos::kModeExclusive), dos::kAccessDenied);
  first.Close();
  EXPECT_EQ(second.OpenExisting("MAIN.DSP", dos::kModeExclusive), dos::kOk);
}

// A second hard link may be another account's way to a file of the caller's: only a
// file the effective user owns, and not as root, is used through one.
TEST_F(DosFileTest, AFileOfMoreThanOneHardLinkIsUsedOnlyByItsOwnOwner) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  BoardAccount::Owns(folder_.Path());
  WriteFileBytes("root.dat", "root's");
  ASSERT_EQ(link("root.dat", "root-link.dat"), 0);
  WriteFileBytes("single.dat", "one name");
  // Made inside Run so that the file and its second link belong to the board account, which the
  // kOk for board-link.dat depends on.
  ASSERT_TRUE(BoardAccount::Run(
      [] { return std::system("echo board > board.dat && ln board.dat board-link.dat") == 0; }));
  const struct {
    const char* Name;
    dos::Error AsRoot, AsBoard;
  } cases[] = {
      {"root-link.dat", dos::kHardLinked, dos::kHardLinked},
      {"board-link.dat", dos::kHardLinked, dos::kOk},
      {"single.dat", dos::kOk, dos::kOk},
  };
  for (const auto& c : cases) {
    for (uint8_t mode : {dos::kModeRead, dos::kModeReadWrite, dos::kModeExclusive})
      EXPECT_EQ(OpenUnder(mode, c.Name), c.AsRoot) << c.Name << " " << int{mode};
    // Only reading is tried here, since a write to root's single.dat could be refused for its
    // permissions, which have nothing to do with links.
    EXPECT_TRUE(BoardAccount::Run([&] { return OpenUnder(dos::kModeRead, c.Name) == c.AsBoard; }))
        << c.Name;
  }
}

}  // namespace
