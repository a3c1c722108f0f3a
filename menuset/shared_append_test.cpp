/*
 * Checks appending to a shared file against real files and real locks: where entries land, what a
 * refusal leaves behind, and how long the file stays held. The fixture's helpers run one append
 * with stdout captured, AppendHeld keeping the outcome and so the lock, Append dropping both.
 * Expected bytes come from a header built by hand here, so that the encoder is not checked against
 * itself. Tests preset HeaderPosition to an unlikely number to see whether an append touched it.
 */
#include "menuset/shared_append.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/dos_errors.h"
#include "testing/lock_holder.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

class SharedAppendTest : public ::testing::Test {
 protected:
  // Appends body and gives the outcome, the file still held when written; stdout of
  // the append lands in printed_.
  AppendOutcome AppendHeld(const std::string& name, const std::string& body, AppendInfo& info) {
    info.BodySize = static_cast<int32_t>(body.size());
    testing::internal::CaptureStdout();
    // The default deadline is long past, so a held file is tried once and the test does not wait.
    AppendOutcome outcome = AppendToSharedFile(
        info, 0x11223344, reinterpret_cast<const uint8_t*>(body.data()), name, BusyDeadline{});
    std::fflush(stdout);
    printed_ = testing::internal::GetCapturedStdout();
    return outcome;
  }
  // The same, letting go at once: the error, kOk when written.
  dos::Error Append(const std::string& name, const std::string& body, AppendInfo& info) {
    // The temporary outcome dies with this statement and closes the file. An entry beyond slot
    // reach also leaves Error at kOk, so a test of that has to look at End.
    return AppendHeld(name, body, info).Error;
  }

  TempFolder folder_;
  std::string printed_;
};

std::string Header(int32_t bodySize) {
  // The value 0x11223344 and the size go low byte first, then a zero flag: a size of 5 gives 44 33
  // 22 11 05 00 00 00 00, nine bytes.
  std::string header("\x44\x33\x22\x11", 4);
  for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(bodySize >> (8 * i)));
  return header + '\0';
}

TEST_F(SharedAppendTest, EntriesGoAtTheEndBehindTheirHeaders) {
  WriteFileBytes("NAME.DSP", "");
  AppendInfo info;
  ASSERT_EQ(Append("NAME.DSP", "first", info), dos::kOk);
  EXPECT_EQ(info.HeaderPosition, 0);
  // The lower-case name must find the same file. The second entry starts at 14, after 9 bytes of
  // header and 5 of body.
  ASSERT_EQ(Append("name.dsp", "abc", info), dos::kOk);
  EXPECT_EQ(info.HeaderPosition, 14);
  EXPECT_EQ(ReadFileBytes("NAME.DSP"), Header(5) + "first" + Header(3) + "abc");
  EXPECT_EQ(printed_, "");
}

TEST_F(SharedAppendTest, AMissingFileIsCreatedWithTheEntryFirst) {
  AppendInfo info{77, 0};
  ASSERT_EQ(Append("NEW.DSP", "body", info), dos::kOk);
  EXPECT_EQ(info.HeaderPosition, 0);
  EXPECT_EQ(ReadFileBytes("NEW.DSP"), Header(4) + "body");
}

TEST_F(SharedAppendTest, OnlyTheFirstSeventyNineCharactersOfTheNameAreUsed) {
  const std::string name = std::string(81, 'N') + ".DSP";
  const std::string cut = name.substr(0, 79);
  AppendInfo info;
  ASSERT_EQ(Append(name, "x", info), dos::kOk);
  EXPECT_EQ(ReadFileBytes(cut), Header(1) + "x");
  EXPECT_FALSE(std::filesystem::exists(name));

  // The lock is on the cut name only, so the refusal shows that the long name leads to that file
  // again.
  LockHolder holder(cut, LockKind::Flock);
  ASSERT_TRUE(holder.Locked());
  EXPECT_EQ(Append(name, "y", info), dos::kAccessDenied);
  EXPECT_EQ(printed_, "File Busy: " + cut + "\n");
}

TEST_F(SharedAppendTest, AFileHeldByAnotherProcessIsLeftAlone) {
  for (LockKind kind : {LockKind::FlockCommand, LockKind::Flock, LockKind::Ofd, LockKind::Posix}) {
    WriteFileBytes("NAME.DSP", "old");
    LockHolder holder("NAME.DSP", kind);
    ASSERT_TRUE(holder.Locked());
    // The old content is no valid entry, and the append does not mind: it goes by length alone,
    // hence position 3 once the lock is gone.
    AppendInfo info{1234, 0};
    EXPECT_EQ(Append("NAME.DSP", "new", info), dos::kAccessDenied);
    EXPECT_EQ(printed_, "File Busy: NAME.DSP\n");
    EXPECT_EQ(info.HeaderPosition, 1234);
    EXPECT_EQ(ReadFileBytes("NAME.DSP"), "old");
    holder.Release();
    EXPECT_EQ(Append("NAME.DSP", "new", info), dos::kOk) << "once the holder has gone";
    EXPECT_EQ(info.HeaderPosition, 3);
  }
}

TEST_F(SharedAppendTest, AWrittenEntryHandsBackTheFileStillHeldAndOnlyThen) {
  WriteFileBytes("NAME.DSP", "old");
  AppendInfo info;
  {
    AppendOutcome written = AppendHeld("NAME.DSP", "new", info);
    ASSERT_TRUE(written.Written());
    EXPECT_EQ(info.HeaderPosition, 3);
    EXPECT_EQ(ReadFileBytes("NAME.DSP"), "old" + Header(3) + "new");
    // A second open in the same process is refused too. The block's end lets go of other, so that
    // the holder below can take its lock.
    dos::File other;
    EXPECT_EQ(other.OpenExisting("NAME.DSP", dos::kModeExclusive), dos::kAccessDenied);
    written.Held.Close();
    EXPECT_EQ(other.OpenExisting("NAME.DSP", dos::kModeExclusive), dos::kOk) << "let go";
  }
  WriteFileBytes("NAME.DSP", "old");
  LockHolder holder("NAME.DSP", LockKind::Flock);
  ASSERT_TRUE(holder.Locked());
  // The first name meets the lock, the second a missing folder; only the first may claim another
  // holder.
  for (const std::string name : {"NAME.DSP", "nofolder/NAME.DSP"}) {
    const AppendOutcome refused = AppendHeld(name, "new", info);
    EXPECT_FALSE(refused.Written()) << name;
    EXPECT_FALSE(refused.Held.IsOpen()) << name;
    EXPECT_EQ(refused.HeldElsewhere, name == "NAME.DSP") << name;
  }
}

// A read-only file is refused with the busy line of old, and told apart from a held one.
TEST_F(SharedAppendTest, AReadOnlyFileIsRefusedAndToldApartFromAHeldOne) {
  WriteFileBytes("NAME.DSP", "old");
  chmod("NAME.DSP", 0444);
  AppendInfo info{1234, 0};
  const AppendOutcome refused = AppendHeld("NAME.DSP", "new", info);
  EXPECT_EQ(refused.Error, dos::kAccessDenied);
  EXPECT_FALSE(refused.HeldElsewhere);
  EXPECT_EQ(printed_, "File Busy: NAME.DSP\n");
  EXPECT_EQ(ReadFileBytes("NAME.DSP"), "old");
}

TEST_F(SharedAppendTest, AnOpenFailingOtherwiseWritesAndCreatesNothing) {
  AppendInfo info{1234, 0};
  // A missing folder is a different error from a missing file, so the append returns before its
  // step that creates one.
  EXPECT_EQ(Append("nofolder/NAME.DSP", "x", info), dos::kPathNotFound);
  EXPECT_EQ(info.HeaderPosition, 1234);
  EXPECT_FALSE(std::filesystem::exists("nofolder"));
  EXPECT_EQ(printed_, "");
}

TEST_F(SharedAppendTest, AFileThatCannotBeMadeIsMissingNotBusy) {
  // sysfs refuses new files even to root, as a folder without write permission would.
  const std::string name = "/sys/NAME.DSP";
  if (!std::filesystem::is_directory("/sys")) GTEST_SKIP() << "no /sys";
  AppendInfo info{1234, 0};
  // The first open finds no file, making one fails, and the second open reports it missing again.
  // The busy line is printed for kAccessDenied alone.
  EXPECT_EQ(Append(name, "x", info), dos::kFileNotFound);
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(info.HeaderPosition, 1234);
}

TEST_F(SharedAppendTest, AnEntryMustStartAndEndWithinASignedThirtyTwoBitPosition) {
  constexpr int64_t kLast = 0x7FFFFFFF;
  using Ending = AppendOutcome::Ending;
  // Each entry takes 12 bytes, 9 of header and 3 of body. From kLast - 12 it ends exactly at
  // kLast; from kLast - 11 it starts in reach but ends one past. The last two lengths would turn
  // negative if cut to a signed 32 bits.
  struct Case {
    int64_t Length;
    Ending End;
  } cases[] = {
      {kLast - 9 - 3, Ending::Written},             // ends at the last position a slot can hold
      {kLast - 9 - 2, Ending::BeyondSlotReach},     // one byte further
      {kLast + 1, Ending::BeyondSlotReach},         // would start past it
      {int64_t{3} << 30, Ending::BeyondSlotReach},  //
  };
  for (const auto& c : cases) {
    WriteFileBytes("BIG.DSP", "");
    std::filesystem::resize_file("BIG.DSP", c.Length);  // sparse
    AppendInfo info{-1, 0};
    EXPECT_EQ(AppendHeld("BIG.DSP", "abc", info).End, c.End) << c.Length;
    const bool written = c.End == Ending::Written;
    EXPECT_EQ(info.HeaderPosition, written ? c.Length : -1) << c.Length;
    EXPECT_EQ(std::filesystem::file_size("BIG.DSP"), c.Length + (written ? 12 : 0)) << c.Length;
  }
}

}  // namespace
}  // namespace menuset
