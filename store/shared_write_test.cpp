#include "store/shared_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/dos_errors.h"
#include "store/exchange_journal.h"
#include "testing/lock_holder.h"
#include "testing/object_records.h"
#include "testing/old_sort_journal.h"
#include "testing/temp_folder.h"

namespace store {

namespace {

// Every test starts from three records at positions 0 to 2, so 3 is the append position.
class WriteObjectLockedTest : public ::testing::Test {
 protected:
  WriteObjectLockedTest() {
    for (int p = 0; p < 3; ++p) records_.push_back(NumberedObject(p));
    WriteFileBytes(kObjectFileName, RecordBytes(records_));
  }
  TempFolder folder_;
  std::vector<LanguageObject> records_;
  ObjectFile file_{"langfile.DAT"};
};

TEST_F(WriteObjectLockedTest, WritesNothingWhileAnotherProcessHoldsTheFile) {
  LockHolder sort(kObjectFileName, LockKind::Flock);
  ASSERT_TRUE(sort.Locked());
  ShownRecord appended{3, true, {}};
  EXPECT_EQ(WriteObjectLocked(file_, appended, NumberedObject(9)), dos::kSharingViolation);
  EXPECT_EQ(dos::ErrorText(dos::kSharingViolation), "file in use");
  EXPECT_TRUE(ReadFileBytes(kObjectFileName) == RecordBytes(records_));
}

TEST_F(WriteObjectLockedTest, FinishesAKilledSortsExchangeBeforeItsOwnWrite) {
  WriteOldJournal(kObjectFileName, 0, records_[0], 2, records_[2]);
  // Killed between the writes: the former record 2 is in both places.
  WriteFileBytes(kObjectFileName, RecordBytes({records_[2], records_[1], records_[2]}));
  ShownRecord second{1, false, records_[1]};
  ASSERT_EQ(WriteObjectLocked(file_, second, NumberedObject(7)), dos::kOk);
  EXPECT_TRUE(ReadFileBytes(kObjectFileName) ==
              RecordBytes({records_[2], NumberedObject(7), records_[0]}));
  EXPECT_FALSE(std::filesystem::exists(JournalName(kObjectFileName)));
}

// Another program's change between the editor's read and its write, and whether the
// editor's record may still go in place of the one it showed at position 1.
TEST_F(WriteObjectLockedTest, WritesOverOnlyTheRecordItShowed) {
  struct Case {
    const char* Name;
    std::vector<LanguageObject> Meanwhile;
    bool Written;
  };
  const LanguageObject& a = records_[0];
  const LanguageObject& b = records_[1];
  const LanguageObject& c = records_[2];
  // Only the content at position 1 decides. Swapping its neighbours does no harm, but deleting the
  // record before it moves c there, and a file cut to one record has nothing there to compare,
  // which counts as changed too.
  const Case cases[] = {
      {"NothingChanged", {a, b, c}, true},
      {"SameRecordWrittenBack", {c, b, a}, true},
      {"RecordBeforeDeleted", {b, c}, false},
      {"RecordItselfDeleted", {a, c}, false},
      {"RecordChanged", {a, NumberedObject(8), c}, false},
      {"CutBeforeIt", {a}, false},
  };
  for (const Case& t : cases) {
    WriteFileBytes(kObjectFileName, RecordBytes(records_));
    ShownRecord shown = ReadShownRecord(file_, 1);
    ASSERT_FALSE(shown.IsNew);
    WriteFileBytes(kObjectFileName, RecordBytes(t.Meanwhile));
    std::vector<LanguageObject> expected = t.Meanwhile;
    if (t.Written) expected[1] = NumberedObject(7);
    EXPECT_EQ(WriteObjectLocked(file_, shown, NumberedObject(7)),
              t.Written ? dos::kOk : dos::kChangedMeanwhile)
        << t.Name;
    EXPECT_TRUE(ReadFileBytes(kObjectFileName) == RecordBytes(expected)) << t.Name;
    EXPECT_EQ(shown.At, 1) << t.Name;
  }
  EXPECT_EQ(dos::ErrorText(dos::kChangedMeanwhile), "file changed by another program");

  // Written back as it was read, it writes nothing over another program's change.
  WriteFileBytes(kObjectFileName, RecordBytes(records_));
  ShownRecord shown = ReadShownRecord(file_, 1);
  WriteFileBytes(kObjectFileName, RecordBytes({a, c}));
  // Position 1 now holds c, yet the result is 0 because the object equals what was shown: there is
  // no edit to lose, and b is not brought back.
  EXPECT_EQ(WriteObjectLocked(file_, shown, b), dos::kOk);
  EXPECT_TRUE(ReadFileBytes(kObjectFileName) == RecordBytes({a, c}));
}

TEST_F(WriteObjectLockedTest, NewRecordGoesAtTheFilesCurrentEnd) {
  // Ends before and after the shown position 3; numbering from 10 keeps these records distinct
  // from the first three.
  for (int meanwhile : {0, 1, 2, 4}) {
    std::vector<LanguageObject> now;
    for (int p = 0; p < meanwhile; ++p) now.push_back(NumberedObject(10 + p));
    WriteFileBytes(kObjectFileName, RecordBytes(records_));
    ShownRecord shown = ReadShownRecord(file_, 3);
    ASSERT_TRUE(shown.IsNew);
    // The five extra bytes are no whole record, so they don't move the end: with two records the
    // new one goes at position 2, over the piece.
    WriteFileBytes(kObjectFileName, RecordBytes(now) + "piece");
    ASSERT_EQ(WriteObjectLocked(file_, shown, NumberedObject(7)), dos::kOk) << meanwhile;
    now.push_back(NumberedObject(7));
    EXPECT_TRUE(ReadFileBytes(kObjectFileName) == RecordBytes(now)) << meanwhile;
    EXPECT_EQ(shown.At, meanwhile);
  }
}

// The file as the editor has it, counting its own opens by name.
class CountingOpens : public ObjectFile {
 public:
  using ObjectFile::ObjectFile;
  int Open() override {
    ++Opens;
    return ObjectFile::Open();
  }
  int Opens = 0;
};

// The count, the read and the write of an F10 go through the descriptor that holds the
// lock: the file is opened once, by the lock, for a new record and for a shown one.
TEST_F(WriteObjectLockedTest, WritesThroughTheLocksOwnOpen) {
  for (const bool isNew : {true, false}) {
    CountingOpens file("langfile.DAT");
    ShownRecord shown{isNew ? 3 : 1, isNew, isNew ? LanguageObject{} : records_[1]};
    ASSERT_EQ(WriteObjectLocked(file, shown, NumberedObject(7)), dos::kOk) << isNew;
    EXPECT_EQ(file.Opens, 0) << isNew;
    std::vector<LanguageObject> expected = records_;
    if (isNew)
      expected.push_back(NumberedObject(7));
    else
      expected[1] = NumberedObject(7);
    EXPECT_TRUE(ReadFileBytes(kObjectFileName) == RecordBytes(expected)) << isNew;
    WriteFileBytes(kObjectFileName, RecordBytes(records_));
  }
}

}  // namespace

}  // namespace store
