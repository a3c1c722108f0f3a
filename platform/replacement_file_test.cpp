/*
 * Runs ReplacementFile against real files: each test calls Create, writes through NewFile and,
 * except where the write is meant to fail, calls Commit, then judges the result by what lies on
 * disk. The folder listings name each file expected, so a leftover temporary fails a test just as
 * wrong contents do.
 */
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "testing/small_tmpfs.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using Placement = dos::ReplacementFile::Placement;

namespace {

// Writes from offset 0, so a second call would overwrite the first one's bytes, not add to them.
int WriteTemporary(dos::ReplacementFile& replacement, const std::string& bytes) {
  return replacement.NewFile().WriteAll(0, bytes.data(), bytes.size());
}

// The mask keeps the set-id and sticky bits as well, so one that wrongly survives a rewrite shows
// up in the comparison.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

class ReplacementFileTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(ReplacementFileTest, TheNewFileTakesTheOldOnesPlacePermissionsAndOwner) {
  const bool root = getuid() == 0;
  // The last two carry a set-group-id and a set-user-id bit: after the commit 02640 must read
  // 0640, and 04750 must read 0750.
  for (mode_t mode : {0600, 0644, 02640, 04750}) {
    WriteFileBytes("MAIN.DSP", "old");
    ASSERT_EQ(chown("MAIN.DSP", getuid(), 4242) == 0, root);  // a group only root may give
    chmod("MAIN.DSP", mode);  // after the owner, whose change clears set-id bits
    {
      dos::ReplacementFile replacement("MAIN.DSP");
      ASSERT_EQ(replacement.Create(), dos::kOk);
      ASSERT_EQ(WriteTemporary(replacement, "new contents"), dos::kOk);
      EXPECT_EQ(ReadFileBytes("MAIN.DSP"), "old");  // nothing shows before the commit
      ASSERT_EQ(replacement.Commit(), dos::kOk);
    }
    EXPECT_EQ(ReadFileBytes("MAIN.DSP"), "new contents");
    EXPECT_EQ(ModeOf("MAIN.DSP"), mode & 0777) << std::oct << mode;  // never set-id bits
    struct stat info {};
    stat("MAIN.DSP", &info);
    if (root) {
      EXPECT_EQ(info.st_gid, 4242u) << std::oct << mode;
    }
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"MAIN.DSP"});
  }
}

TEST_F(ReplacementFileTest, ALinkStaysALinkToTheReplacedFile) {
  fs::create_directory("sets");
  WriteFileBytes("sets/MAIN.DSP", "old");
  fs::create_symlink("sets/MAIN.DSP", "MAIN.DSP");
  // Create follows the link first, so the new file is made in sets and the rename happens there;
  // the link's own entry is not touched.
  dos::ReplacementFile replacement("MAIN.DSP");
  ASSERT_EQ(replacement.Create(), dos::kOk);
  ASSERT_EQ(WriteTemporary(replacement, "new"), dos::kOk);
  ASSERT_EQ(replacement.Commit(), dos::kOk);
  EXPECT_TRUE(fs::is_symlink("MAIN.DSP"));
  EXPECT_EQ(ReadFileBytes("sets/MAIN.DSP"), "new");
  EXPECT_EQ(FolderEntries("sets"), std::vector<std::string>{"MAIN.DSP"});
}

TEST_F(ReplacementFileTest, ANewFileGetsTheUmasksPermissionsAndNeverReplacesAnother) {
  // Create reads the umask, so it is set before then: 0666 without the bits of 027 leaves 0640.
  const mode_t previous = umask(027);
  {
    dos::ReplacementFile replacement("langfile.dat", Placement::New);
    ASSERT_EQ(replacement.Create(), dos::kOk);
    ASSERT_EQ(WriteTemporary(replacement, "mine"), dos::kOk);
    ASSERT_EQ(replacement.Commit(), dos::kOk);
  }
  EXPECT_EQ(ModeOf("langfile.dat"), 0640u);
  {
    // Another program makes the file between the look and the rename.
    dos::ReplacementFile replacement("other.dat", Placement::New);
    ASSERT_EQ(replacement.Create(), dos::kOk);
    ASSERT_EQ(WriteTemporary(replacement, "mine"), dos::kOk);
    WriteFileBytes("other.dat", "theirs");
    // Create found the name free, so only the commit can notice the newcomer; it puts the file
    // there by a step that fails on a taken name.
    EXPECT_EQ(replacement.Commit(), dos::kFileExists);
  }
  umask(previous);
  EXPECT_EQ(ReadFileBytes("other.dat"), "theirs");
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"langfile.dat", "other.dat"}));
}

TEST_F(ReplacementFileTest, ARewriteThatFailsLeavesTheOldFileAndNoTemporary) {
  SmallTmpfs disk(64);
  if (!disk.Mounted()) GTEST_SKIP() << SmallTmpfs::SkipReason();
  const std::string path = (disk.Path() / "MAIN.DSP").string();
  WriteFileBytes(path, "old");
  chmod(path.c_str(), 0640);
  disk.Fill();
  {
    dos::ReplacementFile replacement(path);
    // An empty file needs no data blocks, so Create succeeds on the full disk and the first
    // failure comes from the write.
    ASSERT_EQ(replacement.Create(), dos::kOk);
    EXPECT_NE(WriteTemporary(replacement, std::string(128 * 1024, 'x')), dos::kOk);
  }
  // The replacement has been destroyed uncommitted by now, so the listing below also covers what
  // its destructor cleans up.
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(FolderEntries(disk.Path()), (std::vector<std::string>{".filler", "MAIN.DSP"}));
}

}  // namespace
