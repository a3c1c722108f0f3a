// The plan of faults itself: each fault meets the call it names and no other, the
// real calls come back after it, and the write paths' check catches a path that
// writes over its file in place or tells a failed sync as done.
#include "testing/system_call_faults.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/dos_file.h"
#include "platform/folder.h"
#include "testing/temp_folder.h"
#include "testing/write_path_faults.h"

namespace {

using faults::CallKind;
using faults::SystemCallFaults;

constexpr const char* kName = "file";

class SystemCallFaultsTest : public ::testing::Test {
 protected:
  // Runs before a test makes its plan, so this write is neither counted nor failed.
  SystemCallFaultsTest() { WriteFileBytes(kName, "old bytes"); }

  static dos::File Opened(uint8_t mode = dos::kModeReadWrite) {
    dos::File file;
    EXPECT_EQ(file.OpenExisting(kName, mode), dos::kOk);
    return file;
  }

  TempFolder folder_;
};

// The first write puts back the same "a" and the refused "Y" leaves "b" alone. The third lands as
// "X" in the first case, giving "abXd", and is refused in the second, leaving "abcd".
TEST_F(SystemCallFaultsTest, TheNthCallOfAKindFailsAloneOrFromThenOn) {
  struct Case {
    bool Onward;
    const char* Expected;
  };
  for (const Case& c : {Case{false, "abXd"}, Case{true, "abcd"}}) {
    WriteFileBytes(kName, "abcd");
    dos::File file = Opened();
    // Made anew for each case, so the counts start again at zero, and after the open, so only the
    // writes below meet it.
    SystemCallFaults plan;
    plan.Fail(CallKind::Write, 2, ENOSPC, c.Onward);
    EXPECT_EQ(file.WriteAll(0, "a", 1), dos::kOk);
    EXPECT_EQ(file.WriteAll(1, "Y", 1), dos::kDiskWriteError);
    EXPECT_EQ(file.WriteAll(2, "X", 1) == dos::kOk, !c.Onward);
    EXPECT_TRUE(plan.Hit());
    EXPECT_EQ(plan.Count(CallKind::Write), 3);
    EXPECT_EQ(ReadFileBytes(kName), c.Expected);
  }
}

TEST_F(SystemCallFaultsTest, AShortWriteIsCarriedOnByTheWriteThatFollows) {
  dos::File file = Opened();
  SystemCallFaults plan;
  plan.ShortWrite(1);
  EXPECT_EQ(file.WriteAll(0, "new bytes", 9), dos::kOk);
  // The first call moves 4 of the 9 bytes and the second the other 5.
  EXPECT_EQ(plan.Count(CallKind::Write), 2);
  EXPECT_EQ(ReadFileBytes(kName), "new bytes");
}

TEST_F(SystemCallFaultsTest, LocksHeldElsewhereAndAReadOnlyDiskAreToldApart) {
  {
    // In a scope of its own, since a second plan throws while the first still lives.
    SystemCallFaults plan;
    plan.LocksHeldElsewhere();
    dos::File file;
    EXPECT_EQ(file.OpenExisting(kName, dos::kModeExclusive), dos::kAccessDenied);
    EXPECT_TRUE(file.HeldElsewhere());
  }
  SystemCallFaults plan;
  plan.ReadOnly(EROFS);
  dos::File file;
  EXPECT_EQ(file.OpenExisting(kName, dos::kModeExclusive), dos::kAccessDenied);
  EXPECT_FALSE(file.HeldElsewhere());
  // A plain read open passes, as ReadOnly refuses only opens that write or create.
  EXPECT_EQ(file.OpenExisting(kName, dos::kModeRead), dos::kOk);
}

TEST_F(SystemCallFaultsTest, AHookRunsJustBeforeItsCallAndTheRealCallsComeBackAfter) {
  {
    SystemCallFaults plan;
    // Writes the file anew: had the hook run after the removal, the file would be there again.
    plan.Before(CallKind::Name, 1, [] { WriteFileBytes(kName, "swapped"); });
    EXPECT_EQ(dos::RemoveFile(kName), dos::kOk);
    EXPECT_FALSE(std::filesystem::exists(kName)) << "the hook ran after the call";
  }
  // The plan above is gone, so these calls reach the system.
  dos::File file;
  EXPECT_EQ(file.CreateNew(kName), dos::kOk);
  EXPECT_EQ(file.WriteAll(0, "real", 4), dos::kOk);
  EXPECT_EQ(file.SyncData(), dos::kOk);
}

// The first write is change 1 and passes. The second write, the cut, the sync, the removal and the
// creation are changes 2 to 6 and all fail, which also shows that none of them is retried.
TEST_F(SystemCallFaultsTest, FromTheKillPointNoChangeReachesTheDisk) {
  dos::File file = Opened();
  SystemCallFaults plan;
  plan.KillAt(2);
  EXPECT_EQ(file.WriteAll(0, "NEW", 3), dos::kOk);
  EXPECT_NE(file.WriteAll(3, "XXXXXX", 6), dos::kOk);
  EXPECT_NE(file.CutTo(0), dos::kOk);
  EXPECT_NE(file.SyncData(), dos::kOk);
  EXPECT_NE(dos::RemoveFile(kName), dos::kOk);
  dos::File other;
  EXPECT_NE(other.CreateNew("other"), dos::kOk);
  char bytes[9];
  std::size_t done = 0;
  // A read is not a change, so the kill point lets it through. Only "NEW" was written over "old",
  // so the rest is still the old text.
  EXPECT_EQ(file.ReadAt(0, bytes, sizeof bytes, done), dos::kOk) << "reads go on";
  EXPECT_EQ(std::string(bytes, done), "NEW bytes");
  EXPECT_TRUE(plan.Hit());
  EXPECT_EQ(plan.Changes(), 6);
}

// Paths that a real fault breaks, to show that the check sees it.
void Unsafe() {
  WriteFileBytes(kName, "the old bytes");
}

// The cut comes before the new bytes, so a kill between the two leaves an empty file.
int WritesInPlace() {
  dos::File file;
  if (file.OpenExisting(kName, dos::kModeExclusive) != dos::kOk || file.CutTo(0) != dos::kOk)
    return 1;
  return file.WriteAll(0, "new", 3) == dos::kOk ? 0 : 1;
}

// Returns 0 whatever the sync came to, so a failed sync is reported as success.
int IgnoresTheSync() {
  dos::File file;
  if (file.OpenExisting(kName, dos::kModeExclusive) != dos::kOk) return 1;
  if (file.WriteAll(0, "the new bytes", 13) != dos::kOk) return 1;
  (void)file.SyncData();
  return 0;
}

int LeavesItsLockHeld() {
  // Static, so the File is not destroyed on return and still has its lock when the check looks.
  static dos::File forgotten;
  return forgotten.OpenExisting(kName, dos::kModeExclusive) == dos::kOk ? 0 : 1;
}

// EXPECT_NONFATAL_FAILURE passes only when its statement gives exactly one non-fatal failure
// containing the text, so a check that stays silent about a bad path fails here.
TEST(WritePathFaultsCheck, CatchesAWriteInPlaceASyncToldAsDoneAndALockLeftHeld) {
  const WritePath inPlace{"InPlace", Unsafe,  WritesInPlace, {kName},
                          nullptr,   nullptr, false,         kName};
  EXPECT_NONFATAL_FAILURE(CheckUnderFault(inPlace, WriteFault::Kill),
                          "neither the old files nor the new");
  const WritePath unsynced{"Unsynced", Unsafe,  IgnoresTheSync, {kName},
                           nullptr,    nullptr, false,          kName};
  EXPECT_NONFATAL_FAILURE(CheckUnderFault(unsynced, WriteFault::SyncError), "a fault told as done");
  const WritePath held{"Held", Unsafe, LeavesItsLockHeld, {kName}, nullptr, nullptr, false, kName};
  EXPECT_NONFATAL_FAILURE(CheckUnderFault(held, WriteFault::Kill), "the lock is still held");
}

}  // namespace
