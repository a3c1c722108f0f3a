#include "store/shared_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/dos_errors.h"
#include "store/exchange_journal.h"
#include "testing/lock_holder.h"
#include "testing/object_records.h"
#include "testing/temp_folder.h"

namespace {

class WriteObjectLockedTest : public ::testing::Test {
 protected:
  WriteObjectLockedTest() {
    for (int p = 0; p < 3; ++p) records.push_back(NumberedObject(p));
    WriteFileBytes(kObjectFileName, RecordBytes(records));
  }
  TempFolder folder;
  std::vector<LanguageObject> records;
  ObjectFile file{"langfile.DAT"};
};

TEST_F(WriteObjectLockedTest, WritesNothingWhileAnotherProcessHoldsTheFile) {
  LockHolder sort(kObjectFileName, LockKind::Flock);
  ASSERT_TRUE(sort.Locked());
  EXPECT_EQ(WriteObjectLocked(file, 3, NumberedObject(9)), dos::kSharingViolation);
  EXPECT_EQ(dos::ErrorText(dos::kSharingViolation), "file in use");
  EXPECT_TRUE(ReadFileBytes(kObjectFileName) == RecordBytes(records));
}

TEST_F(WriteObjectLockedTest, FinishesAKilledSortsExchangeBeforeItsOwnWrite) {
  ExchangeJournal(kObjectFileName).Write(0, records[0], 2, records[2]);
  // Killed between the writes: the former record 2 is in both places.
  WriteFileBytes(kObjectFileName, RecordBytes({records[2], records[1], records[2]}));
  ASSERT_EQ(WriteObjectLocked(file, 1, NumberedObject(7)), dos::kOk);
  EXPECT_TRUE(ReadFileBytes(kObjectFileName) ==
              RecordBytes({records[2], NumberedObject(7), records[0]}));
  EXPECT_FALSE(std::filesystem::exists(JournalName(kObjectFileName)));
}

}  // namespace
