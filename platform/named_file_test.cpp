#include "platform/named_file.h"

#include <fcntl.h>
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
    const char* Name;
    dos::Error Code;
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
      EXPECT_EQ(file.OpenExisting(c.Name, mode), c.Code) << c.Name << " mode " << int{mode};
    }
}

// What the user names as input may come through a pipe; each open returns at once here,
// a FIFO having a writer (the test's own descriptor).
TEST_F(NamedFileTest, InputTheUserNamesMayBeAFifoOrAPipeButNoDeviceOrFolder) {
  WriteFileBytes("data", "file");
  mkfifo("fifo", 0666);
  const int writer = open("fifo", O_RDWR | O_CLOEXEC);
  ASSERT_EQ(write(writer, "fifo", 4), 4);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(write(ends[1], "pipe", 4), 4);
  close(ends[1]);  // gone: what it wrote is read, then the end
  MakeSocket("socket");
  fs::create_directory("folder");
  fs::create_symlink("fifo", "link");
  const std::string pipeName = "/dev/fd/" + std::to_string(ends[0]);
  const struct {
    std::string Name;
    dos::Error Code;
    std::string Bytes;
  } cases[] = {
      {"data", dos::kOk, "file"},           {"DATA", dos::kOk, "file"},
      {"fifo", dos::kOk, "fifo"},           {"link", dos::kOk, "fifo"},
      {pipeName, dos::kOk, "pipe"},         {"/dev/null", dos::kNotRegularFile, ""},
      {"socket", dos::kNotRegularFile, ""}, {"folder", dos::kAccessDenied, ""},
      {"missing", dos::kFileNotFound, ""},
  };
  for (const auto& c : cases) {
    dos::File file;
    ASSERT_EQ(file.OpenInput(c.Name), c.Code) << c.Name;
    if (c.Code != dos::kOk) continue;
    std::string bytes(4, '\0');  // no more: the FIFO's writer stays
    std::size_t done = 0;
    EXPECT_EQ(file.ReadOn(bytes.data(), bytes.size(), done), dos::kOk) << c.Name;
    EXPECT_EQ(bytes.substr(0, done), c.Bytes) << c.Name;
    if (c.Name == "fifo") {
      ASSERT_EQ(write(writer, "fifo", 4), 4);  // for the link's turn
    }
  }
  close(writer);
  close(ends[0]);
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
    EXPECT_EQ(file.OpenInput(name), dos::kUntrustedLink) << name;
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
