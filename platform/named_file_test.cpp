#include "platform/named_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/replacement_file.h"
#include "testing/board_account.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class NamedFileTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

void MakeSocket(const std::string& name) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  name.copy(address.sun_path, sizeof address.sun_path - 1);
  (void)!bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
}

// Each open returns at once: a FIFO without a writer would hold a blocking open for good.
TEST_F(NamedFileTest, OnlyARegularFileOpensAndNothingIsWaitedOn) {
  WriteFileBytes("data", "bytes");
  mkfifo("fifo", 0666);
  MakeSocket("socket");
  fs::create_directory("folder");
  fs::create_symlink("/dev/null", "device");
  fs::create_symlink("data", "link");
  fs::create_symlink("link", "link-to-link");
  fs::create_symlink("missing", "dangling");
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"data", dos::kOk},
      {"fifo", dos::kNotRegularFile},
      {"socket", dos::kNotRegularFile},
      {"device", dos::kNotRegularFile},
      {"folder", dos::kAccessDenied},
      {"link", dos::kOk},  // the user's own links lead where they say
      {"link-to-link", dos::kOk},
      {"dangling", dos::kFileNotFound},
  };
  for (uint8_t mode : {dos::kModeRead, dos::kModeReadWrite, dos::kModeExclusive})
    for (const Case& c : cases) {
      dos::File file;
      EXPECT_EQ(file.OpenExisting(c.name, mode), c.code) << c.name << " mode " << int{mode};
    }
}

TEST_F(NamedFileTest, AnotherAccountsLinkIsRefusedAndRootsIsFollowed) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  ProtectedFiles protectedFiles;
  BoardAccount::Owns(folder_.Path());
  ASSERT_TRUE(BoardAccount::PlantLink(protectedFiles.Passwd(), "MAIN.DSP"));
  fs::create_symlink(protectedFiles.Passwd(), "root.dsp");
  ASSERT_TRUE(BoardAccount::PlantLink("root.dsp", "through-root.dsp"));
  for (const char* name : {"MAIN.DSP", "main.dsp", "through-root.dsp"}) {
    dos::File file;
    EXPECT_EQ(file.OpenExisting(name, dos::kModeRead), dos::kUntrustedLink) << name;
    EXPECT_EQ(file.Create(name), dos::kUntrustedLink) << name;
    EXPECT_EQ(file.CreateNew(name), dos::kFileExists) << name;
  }
  dos::File file;
  EXPECT_EQ(file.OpenExisting("root.dsp", dos::kModeRead), dos::kOk);
  dos::ReplacementFile replacement("MAIN.DSP");
  EXPECT_EQ(replacement.Create(), dos::kUntrustedLink);
  EXPECT_TRUE(protectedFiles.Unchanged());
}

TEST_F(NamedFileTest, OnlyARegularFileIsRemoved) {
  WriteFileBytes("target", "kept");
  fs::create_symlink("target", "link");
  mkfifo("fifo", 0666);
  EXPECT_EQ(dos::RemoveFile("link"), dos::kNotRegularFile);
  EXPECT_EQ(dos::RemoveFile("fifo"), dos::kNotRegularFile);
  WriteFileBytes("stale", "");
  EXPECT_EQ(dos::RemoveFile("STALE"), dos::kOk);
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"fifo", "link", "target"}));
}

// Nothing bears a name while the new file is written, so nothing can be swapped for a
// link; a link put at any name beside it meanwhile is left as it is.
TEST_F(NamedFileTest, ARewritesNewFileHasNoNameUntilItIsWhole) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  ProtectedFiles protectedFiles;
  BoardAccount::Owns(folder_.Path());
  WriteFileBytes("langfile.dat", "old");
  ASSERT_EQ(chown("langfile.dat", BoardAccount::kUid, BoardAccount::kGid), 0);
  dos::ReplacementFile replacement("langfile.dat");
  ASSERT_EQ(replacement.Create(), dos::kOk);
  ASSERT_EQ(replacement.NewFile().WriteAll(0, "new", 3), dos::kOk);
  EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"langfile.dat"});
  ASSERT_TRUE(BoardAccount::PlantLink(protectedFiles.Passwd(), "langfile.dat.new-AAAAAA"));
  ASSERT_EQ(replacement.Commit(), dos::kOk);
  EXPECT_EQ(ReadFileBytes("langfile.dat"), "new");
  struct stat info {};
  lstat("langfile.dat", &info);
  EXPECT_EQ(info.st_uid, BoardAccount::kUid);  // the owner change went to the new file
  EXPECT_TRUE(protectedFiles.Unchanged());
}

}  // namespace
