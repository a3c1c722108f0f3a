// The real tamzorin binary against a full disk, a data file past a slot's reach, a
// reader that goes away and a name it cannot use: the set it leaves stays whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "testing/small_tmpfs.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Each source a different length and filling, so a body shows whose it is.
std::string SourceOf(int n) {
  // The longest source, for 500, has 10 + 5500 bytes, below the cut at 8192, so a stored body can
  // be compared with the whole source.
  return "entry " + std::to_string(n) + ":" + std::string(2000 + n * 7, static_cast<char>(n));
}

class TamzorinFaultsTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// The sources together far exceed the disk, so some appends fail. What must hold afterwards is
// that the data file can be walked from end to end, and that slots, bodies and error lines agree
// in number.
TEST_F(TamzorinFaultsTest, AFullDiskLeavesOnlyWholeEntriesAndFailsTheRun) {
  SmallTmpfs disk(96);
  if (!disk.Mounted()) GTEST_SKIP() << SmallTmpfs::SkipReason();
  for (int n = 2; n <= 500; ++n) WriteFileBytes(std::to_string(5000 + n), SourceOf(n));
  const std::string name = (disk.Path() / "NAME").string();

  RunResult run = RunTamzorin(name + "\n");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_GT(CountOf(run.Err, ".DSP: No space left on device (DOS error 101)\n"), 0u) << run.Err;

  MenuSet set(name);
  EXPECT_EQ(set.Index.size(), 4008u);
  auto bodies = set.Walk();
  ASSERT_TRUE(bodies) << "NAME.DSP holds a torn entry";
  EXPECT_GT(bodies->size(), 2u);
  int recorded = 0;
  for (int n = 2; n <= 500; ++n) {
    // A size of 0 marks an entry that was not recorded.
    if (set.Slot(n).BodySize == 0) continue;
    EXPECT_EQ(set.Entry(n), SourceOf(n)) << n;
    ++recorded;
  }
  // Equal counts mean that no body lies in the data file without a slot that names it.
  EXPECT_EQ(recorded, static_cast<int>(bodies->size()));
  // Entries 2 to 500 are 499, and each is either recorded or reported, never neither.
  EXPECT_EQ(CountOf(run.Err, "not recorded"), 499u - recorded);
}

TEST_F(TamzorinFaultsTest, AnIndexThatCannotBeMadeWholeIsToldAndRemoved) {
  SmallTmpfs disk(64);
  if (!disk.Mounted()) GTEST_SKIP() << SmallTmpfs::SkipReason();
  // Filled before the run starts, so the empty data file can still be created but the index finds
  // no room for its bytes.
  disk.Fill();
  const std::string name = (disk.Path() / "NAME").string();

  RunResult run = RunTamzorin(name + "\n");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, Opening() + NotFoundLines(name) + EntryLines(PromptLine));
  // Compares just the first error line, which must be the one about the index.
  EXPECT_EQ(
      run.Err.substr(0, run.Err.find('\n') + 1),
      "tamzorin: index not created: " + name + ".DSI: No space left on device (DOS error 101)\n");
  EXPECT_FALSE(fs::exists(name + ".DSI")) << "a part of an index was left";
  EXPECT_EQ(fs::file_size(name + ".DSP"), 0u);
}

TEST_F(TamzorinFaultsTest, ADataFileBeyondASlotsReachTakesNoEntry) {
  const auto threeGiB = std::uintmax_t{3} << 30;
  // At 3 GiB, the end of the file is beyond what a 32-bit header position can hold.
  WriteFileBytes("NAME.DSP", "");
  fs::resize_file("NAME.DSP", threeGiB);  // sparse: takes no room
  // A filling other than zero makes a slot that was cleared show up as a change, not just one that
  // was filled in.
  const std::string index(4008, '\x5A');
  WriteFileBytes("NAME.DSI", index);

  RunResult run = RunTamzorin("NAME\n");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(CountOf(run.Err,
                    ": could not append to NAME.DSP: the file would grow past 2 GiB, beyond a "
                    "slot's reach\n"),
            100u);
  EXPECT_EQ(fs::file_size("NAME.DSP"), threeGiB);
  EXPECT_TRUE(ReadFileBytes("NAME.DSI") == index) << "a slot changed";
}

TEST_F(TamzorinFaultsTest, AReaderThatGoesAwayDoesNotCutTheBuildShort) {
  struct Case {
    const char* What;
    std::vector<std::string> Arguments;
  } cases[] = {{"the question", {}}, {"a name argument", {"NAME"}}};
  for (const auto& c : cases) {
    // The second case must start without a set, or its build would append and the data file would
    // come to 10200 bytes, not 5100.
    fs::remove("NAME.DSP");
    fs::remove("NAME.DSI");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // Closed before the run starts, so there is no moment at which its output has a reader.
    close(out[0]);  // as head -1 does once it has its line
    RunResult run = TamzorinRun(RunSetup{c.Arguments, "NAME\n", -1, out[1]}).Wait();
    close(out[1]);
    EXPECT_EQ(run.ExitCode, 1) << c.What << ": ended by a signal, or said all went well";
    EXPECT_TRUE(run.Err.ends_with("tamzorin: standard output: Broken pipe\n")) << c.What;
    MenuSet set("NAME");
    EXPECT_EQ(set.Data.size(), 5100u) << c.What;
    EXPECT_EQ(set.Entry(499), kDefaultPromptText) << c.What;
  }
}

TEST_F(TamzorinFaultsTest, ANameWithANulByteIsRefusedBeforeAnythingIsCreated) {
  // The length is given because a string made from the bare literal would end at the NUL, after
  // "NA".
  RunResult run = RunTamzorin(std::string("NA\0ME\n", 6));
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, Opening());
  EXPECT_EQ(run.Err, "tamzorin: the menu file name holds a NUL byte; nothing was built\n");
  EXPECT_TRUE(fs::is_empty("."));
}

}  // namespace
}  // namespace menuset
