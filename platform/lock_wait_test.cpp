/*
 * Runs OpenWhenFree against real locks taken by a LockHolder. One test gives it no time at all, to
 * see how each refusal is reported; the other gives it plenty and frees the lock midway. Both look
 * at the code and at HeldElsewhere, since the code alone cannot tell a lock from a read-only file.
 */
#include "platform/lock_wait.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "testing/lock_holder.h"
#include "testing/temp_folder.h"

namespace {

class LockWaitTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// A held file is told apart from a read-only one, which no wait would open.
TEST_F(LockWaitTest, TellsHeldElsewhereFromReadOnlyAndMissing) {
  WriteFileBytes("FREE", "");
  WriteFileBytes("HELD", "");
  WriteFileBytes("READONLY", "");
  chmod("READONLY", 0444);
  LockHolder holder("HELD", LockKind::Flock);
  ASSERT_TRUE(holder.Locked());
  // HELD and READONLY both answer kAccessDenied under kModeExclusive, so only HeldElsewhere
  // separates them.
  struct Case {
    std::string Name;
    uint8_t Mode;
    dos::Error Code;
    bool HeldElsewhere;
  } cases[] = {
      {"FREE", dos::kModeExclusive, dos::kOk, false},
      {"HELD", dos::kModeExclusive, dos::kAccessDenied, true},
      {"READONLY", dos::kModeExclusive, dos::kAccessDenied, false},
      {"MISSING", dos::kModeExclusive, dos::kFileNotFound, false},
      {"HELD", dos::kModeReadDenyWrite, dos::kSharingViolation, true},
      {"READONLY", dos::kModeReadDenyWrite, dos::kOk, false},
  };
  for (const Case& c : cases) {
    dos::File file;
    // A default LockDeadline is the clock's epoch, long past, so each case makes a single try and
    // never sleeps.
    const dos::LockedOpen open = dos::OpenWhenFree(file, c.Name, c.Mode, dos::LockDeadline{});
    EXPECT_EQ(open.Code, c.Code) << c.Name << ' ' << int{c.Mode};
    EXPECT_EQ(open.HeldElsewhere, c.HeldElsewhere) << c.Name << ' ' << int{c.Mode};
    EXPECT_EQ(file.IsOpen(), c.Code == dos::kOk) << c.Name;
  }
}

// A holder that lets go while the open waits is waited out.
TEST_F(LockWaitTest, OpensOnceTheHolderLetsGoBeforeTheDeadline) {
  WriteFileBytes("HELD", "");
  LockHolder holder("HELD", LockKind::Ofd);
  ASSERT_TRUE(holder.Locked());
  // The lock outlasts several 20 ms pauses, so the open has to go round its loop before it
  // succeeds.
  std::thread letGo([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder.Release();
  });
  dos::File file;
  // The 30 seconds are only a ceiling, as the wait ends soon after the release. The lower-case
  // name must still find HELD.
  const dos::LockedOpen open = dos::OpenWhenFree(file, "held", dos::kModeExclusive,
                                                 dos::DeadlineAfter(std::chrono::seconds(30)));
  // Joined before the checks, because the thread uses holder and a std::thread destroyed unjoined
  // ends the program.
  letGo.join();
  EXPECT_EQ(open.Code, dos::kOk);
  EXPECT_FALSE(open.HeldElsewhere);
}

}  // namespace
