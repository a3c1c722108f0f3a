/*
 * Checks the whole report in a child process, since RunError never returns; the pattern's order
 * proves the cleanup ran before the message.
 */
#include "platform/run_error.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void SayRestored() {
  std::fputs("terminal restored\n", stderr);
}

TEST(RunErrorTest, ReportsAfterTheCleanupAndExitsWithTheNumber) {
  EXPECT_EXIT(
      {
        dos::SetRunErrorCleanup(SayRestored);
        dos::RunError(dos::kDiskWriteError, "SortObjects");
      },
      ::testing::ExitedWithCode(101), "^terminal restored\nRuntime error 101 at SortObjects\\.\n$");
}

}  // namespace
