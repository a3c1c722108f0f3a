/*
 * Runs the object file operations against real files and compares the results byte by byte. Most
 * tests share a fixture with a temporary folder and an ObjectFile of the built-in name, prepare
 * the file directly and then go through the one-step operations. The full-disk test stands apart,
 * since it needs a small file system of its own that it can fill.
 */
#include "store/object_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "testing/small_tmpfs.h"
#include "testing/temp_folder.h"

namespace store {

namespace fs = std::filesystem;

namespace {

// Each byte is seed + 7i modulo 256, so Filled(1) starts 1, 8, 15. Two different seeds differ in
// every byte, which makes a mix of two records visible.
LanguageObject Filled(uint8_t seed) {
  LanguageObject object;
  for (std::size_t i = 0; i < kObjectSize; ++i)
    object.Bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return object;
}

std::string Bytes(const LanguageObject& object) {
  return std::string(object.Bytes.begin(), object.Bytes.end());
}

// The tests use bare file names, so they rely on the temporary folder being the current directory
// while folder_ lives.
class ObjectFileTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  ObjectFile file_{kObjectFileName};
};

TEST_F(ObjectFileTest, ANewFileIsEmptyAndReadsNothing) {
  EnsureObjectFile(file_);
  EXPECT_EQ(fs::file_size("langfile.dat"), 0u);
  EXPECT_EQ(RecordCount(file_), 0);
  // Filled beforehand, so that the comparison below shows that a read of no bytes leaves the
  // object as it was.
  LanguageObject object = Filled(3);
  EXPECT_EQ(ReadObject(file_, 0, object), dos::kDiskReadError);
  EXPECT_EQ(object, Filled(3));
}

TEST_F(ObjectFileTest, ATrailingPieceIsNoRecordUntilOverwritten) {
  std::string piece(500, '\x5a');
  WriteFileBytes("langfile.dat", Bytes(Filled(1)) + Bytes(Filled(2)) + piece);
  EXPECT_EQ(RecordCount(file_), 2);
  LanguageObject object;
  EXPECT_EQ(ReadObject(file_, 2, object), dos::kDiskReadError);
  // The 500 bytes present were read; the rest keeps the zeros of a fresh object.
  EXPECT_EQ(Bytes(object), piece + std::string(kObjectSize - 500, '\0'));
  // Position 2 starts at byte 2102, where the piece starts, so the write covers its 500 bytes and
  // ends the file at 3153.
  EXPECT_EQ(WriteObject(file_, 2, Filled(9)), dos::kOk);
  EXPECT_EQ(RecordCount(file_), 3);
  EXPECT_EQ(fs::file_size("langfile.dat"), 3 * kObjectSize);
}

// Positions start at 0, so the count is also the position just after the last record.
TEST_F(ObjectFileTest, WritingAtTheCountAppends) {
  EnsureObjectFile(file_);
  for (int32_t n = 0; n < 3; ++n) {
    EXPECT_EQ(WriteObject(file_, RecordCount(file_), Filled(static_cast<uint8_t>(n))), dos::kOk);
    EXPECT_EQ(RecordCount(file_), n + 1);
  }
  LanguageObject object;
  EXPECT_EQ(ReadObject(file_, 1, object), dos::kOk);
  EXPECT_EQ(object, Filled(1));
}

TEST_F(ObjectFileTest, ARecordReadAndWrittenBackIsByteIdentical) {
  // Stale bytes behind short texts and non-zero reserved bytes must survive.
  LanguageObject stored = Filled(42);
  stored.Bytes[0] = 3;
  stored.Bytes[953] = 255;
  std::string before = Bytes(Filled(1)) + Bytes(stored);
  WriteFileBytes("langfile.dat", before);
  LanguageObject object;
  ASSERT_EQ(ReadObject(file_, 1, object), dos::kOk);
  ASSERT_EQ(WriteObject(file_, 1, object), dos::kOk);
  // The whole file is compared, so a write at a wrong offset that touched record 0 would show as
  // well.
  EXPECT_EQ(ReadFileBytes("langfile.dat"), before);
}

TEST_F(ObjectFileTest, ANameIsMadeAsGivenAndFoundInAnyCase) {
  ObjectFile upper("NEW.DAT");
  EnsureObjectFile(upper);
  EXPECT_TRUE(fs::exists(folder_.Path() / "NEW.DAT"));  // made as the command line spelled it
  EnsureObjectFile(file_);
  EXPECT_TRUE(fs::exists(folder_.Path() / "langfile.dat"));
  ASSERT_EQ(WriteObject(file_, 0, Filled(5)), dos::kOk);

  fs::rename("langfile.dat", "LANGFILE.DAT");
  EnsureObjectFile(file_);
  // The two entries are NEW.DAT and LANGFILE.DAT. A third would mean that the renamed file was not
  // recognised and a second one was made in lower case.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
  EXPECT_EQ(RecordCount(file_), 1);
  ObjectFile mixed("Langfile.Dat");
  EXPECT_EQ(RecordCount(mixed), 1);
}

// Open asks for write access even when the caller only wants to read, so reading and counting fail
// here too. RecordCount has no way to report that and gives 0.
TEST_F(ObjectFileTest, AReadOnlyFileFailsEveryOperation) {
  WriteFileBytes("langfile.dat", Bytes(Filled(1)));
  chmod("langfile.dat", 0444);
  LanguageObject object;
  EXPECT_EQ(RecordCount(file_), 0);
  EXPECT_EQ(ReadObject(file_, 0, object), dos::kAccessDenied);
  EXPECT_EQ(object, LanguageObject{});
  EXPECT_EQ(WriteObject(file_, 0, Filled(2)), dos::kAccessDenied);
  EXPECT_EQ(file_.Open(), dos::kAccessDenied);
  EXPECT_EQ(ReadFileBytes("langfile.dat"), Bytes(Filled(1)));
}

TEST_F(ObjectFileTest, AnEntryOfAnyKindIsLeftAlone) {
  WriteFileBytes(".hidden", "");
  WriteFileBytes("readonly", "");
  chmod("readonly", 0444);
  fs::create_directory("LANGFILE.DAT");
  EXPECT_TRUE(dos::EntryExists(".hidden"));
  EXPECT_TRUE(dos::EntryExists("READONLY"));
  EXPECT_TRUE(dos::EntryExists("langfile.dat"));
  EXPECT_FALSE(dos::EntryExists("missing"));
  // EntryExists is true for the folder, so the branch that creates a file is not reached; the
  // count below is 0.
  EnsureObjectFile(file_);  // a folder of that name is left alone
  EXPECT_TRUE(fs::is_directory("LANGFILE.DAT"));
  EXPECT_EQ(RecordCount(file_), 0);
}

// Appends that need a page a full disk no longer has: the record's first part lands in
// the file's last page, the rest does not, and the file is cut back to its length (a
// trailing piece in the way keeps its length, not its bytes: it is no record).
TEST(ObjectFileFullDiskTest, AFailedAppendLeavesNoPieceOfTheRecord) {
  SmallTmpfs disk(64);
  if (!disk.Mounted()) GTEST_SKIP() << SmallTmpfs::SkipReason();
  const std::string name = (disk.Path() / "langfile.dat").string();
  const std::string records = Bytes(Filled(1)) + Bytes(Filled(2)) + Bytes(Filled(3));
  // Three records take 3153 bytes and the fourth would end at 4204, so with 4096-byte pages it
  // needs a second page. Both pieces end inside the first page.
  for (std::size_t piece : {0, 500}) {
    WriteFileBytes(name, records + std::string(piece, 'p'));
    disk.Fill();
    ObjectFile file(name);
    EXPECT_EQ(WriteObject(file, 3, Filled(9)), dos::kDiskWriteError) << piece;
    EXPECT_EQ(fs::file_size(name), records.size() + piece);
    EXPECT_TRUE(ReadFileBytes(name).substr(0, records.size()) == records) << piece;
    // Frees the space again, so that the second round can write its starting file before the disk
    // is filled once more.
    fs::remove(disk.Path() / ".filler");
  }
}

}  // namespace

}  // namespace store
