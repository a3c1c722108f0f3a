/*
 * Checks the object file lock against other holders, which LockHolder provides for each kind of
 * lock. The waiting tests let go from a second thread after 150 ms, far inside the 3000 ms
 * allowed, so the first attempts meet a held lock and a later one succeeds.
 */
#include "store/object_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/dos_errors.h"
#include "store/object_file.h"
#include "testing/lock_holder.h"
#include "testing/temp_folder.h"

namespace store {

namespace {

class ObjectFileLockTest : public ::testing::Test {
 protected:
  // The file must exist before each test, since Acquire does not create it; its contents play no
  // part in locking.
  ObjectFileLockTest() { WriteFileBytes(kObjectFileName, "records"); }
  TempFolder folder_;
};

class HeldLockTest : public ObjectFileLockTest, public ::testing::WithParamInterface<LockKind> {};

TEST_P(HeldLockTest, AnotherProcessLockOfAnyKindKeepsItOut) {
  LockHolder holder(kObjectFileName, GetParam());
  ASSERT_TRUE(holder.Locked());
  ObjectFileLock lock;
  EXPECT_EQ(lock.Acquire("LANGFILE.DAT", 100), dos::kAccessDenied);
  EXPECT_TRUE(lock.HeldElsewhere());
  holder.Release();
  // With a wait of 0 the lock must be free at once, so this also shows that the holder's release
  // is complete.
  EXPECT_EQ(lock.Acquire("LANGFILE.DAT", 0), dos::kOk);
  EXPECT_FALSE(lock.HeldElsewhere());
}

INSTANTIATE_TEST_SUITE_P(EveryLockKind, HeldLockTest,
                         ::testing::Values(LockKind::FlockCommand, LockKind::Flock, LockKind::Ofd,
                                           LockKind::Posix),
                         LockKindName);

TEST_F(ObjectFileLockTest, WhileHeldBothLockKindsAreTakenAndReleaseLetsGo) {
  ObjectFileLock lock;
  ASSERT_EQ(lock.Acquire(kObjectFileName, 0), dos::kOk);
  // Each holder is a temporary, gone before the next kind is tried, so the refusals can only come
  // from lock.
  for (LockKind kind : {LockKind::Flock, LockKind::Ofd})
    EXPECT_FALSE(LockHolder(kObjectFileName, kind).Locked());
  lock.Release();
  EXPECT_TRUE(LockHolder(kObjectFileName, LockKind::Ofd).Locked());
}

TEST_F(ObjectFileLockTest, AWaitingLockIsGrantedWhenTheHolderLetsGo) {
  LockHolder holder(kObjectFileName, LockKind::Ofd);
  std::thread letGo([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    holder.Release();
  });
  ObjectFileLock lock;
  EXPECT_EQ(lock.Acquire(kObjectFileName, 3000), dos::kOk);
  // The thread uses holder by reference and must end before holder goes out of scope.
  letGo.join();
}

// A writer that renames a new file over the name holds the old file's lock meanwhile;
// the waiter then gets the new file's lock, not the old one's.
TEST_F(ObjectFileLockTest, AFileRenamedOverTheNameWhileWaitingIsTheOneLocked) {
  LockHolder holder(kObjectFileName, LockKind::Flock);
  WriteFileBytes("langfile.new", "new records");
  std::thread rename([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // The rename has to come before the release; the other way round, the waiter could be granted
    // the old file.
    std::rename("langfile.new", kObjectFileName);
    holder.Release();
  });
  ObjectFileLock lock;
  EXPECT_EQ(lock.Acquire(kObjectFileName, 3000), dos::kOk);
  rename.join();
  // This holder opens by name and so reaches the new file. Its refusal proves that the lock is on
  // that one.
  EXPECT_FALSE(LockHolder(kObjectFileName, LockKind::Ofd).Locked());
}

TEST_F(ObjectFileLockTest, AMissingOrReadOnlyFileIsRefusedAtOnce) {
  ObjectFileLock lock;
  EXPECT_EQ(lock.Acquire("other.dat", 3000), dos::kFileNotFound);
  EXPECT_FALSE(lock.HeldElsewhere());
  chmod(kObjectFileName, 0444);
  EXPECT_EQ(lock.Acquire(kObjectFileName, 3000), dos::kAccessDenied);
  EXPECT_FALSE(lock.HeldElsewhere());  // so a writer tells it apart from a file in use
}

}  // namespace

}  // namespace store
