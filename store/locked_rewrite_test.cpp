#include "store/locked_rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "store/write_lock.h"
#include "testing/board_account.h"
#include "testing/object_records.h"
#include "testing/temp_folder.h"

namespace store {

namespace fs = std::filesystem;

namespace {

class LockedRewriteTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// The board account renames a file of its own over langfile.dat while root's rewrite of
// a private file runs: the new file holding root's records is root's, and as private.
TEST_F(LockedRewriteTest, OwnerAndModeComeFromTheFileLockedAndRead) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  BoardAccount::Owns(folder_.Path());
  const std::string records = RecordBytes({TextObject("Private", "English")});
  WriteFileBytes("langfile.dat", records);
  chmod("langfile.dat", 06700);
  LockedRewrite rewrite;
  ASSERT_EQ(rewrite.Begin("langfile.dat", false), dos::kOk);
  ASSERT_TRUE(BoardAccount::Run([] {
    return std::system("echo board > mine && chmod 0666 mine && mv mine langfile.dat") == 0;
  }));
  ASSERT_EQ(rewrite.CopyOldRecords([](int64_t, const LanguageObject&) { return true; }), 0);
  ASSERT_EQ(rewrite.Commit(), dos::kOk);
  struct stat info {};
  ASSERT_EQ(stat("langfile.dat", &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 07777, 0700u);  // and no set-id bits
  EXPECT_EQ(ReadFileBytes("langfile.dat"), records);
}

// Every writer takes the lock this way, the editor's save included: a new file that a
// killed rewrite left named goes with the next of them, and only ours of that name.
TEST_F(LockedRewriteTest, TheLockTakesAwayANewFileThatAKilledRewriteLeft) {
  WriteFileBytes("langfile.dat", "");
  for (const char* name : {"langfile.dat.new-AbC123", "other.dat.new-AbC123", "langfile.dat.new-x"})
    WriteFileBytes(name, "stale");
  ObjectFileLock lock;
  ASSERT_EQ(LockAndFinishInterrupted("langfile.dat", lock), dos::kOk);
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"langfile.dat", "langfile.dat.new-x",
                                                          "other.dat.new-AbC123"}));
}

}  // namespace

}  // namespace store
