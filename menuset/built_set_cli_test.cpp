// The real tamzorin binary looking into sets that it has built.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/lock_holder.h"
#include "testing/menu_sets.h"
#include "testing/pty_session.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

// Red in bold (bright), then blue behind, a double line and the board's own codes,
// and a title sequence that must never reach the user's terminal.
const std::string kColourBody =
    "\x1b[1;31mRed\x1b[0m \x1b[44mblue\x1b[0m \xCD\xCD |W@USER@\r\n\x1b]0;owned\x07"
    "end";

int LineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Each test starts from a freshly built NAME. The default prompts fall on the entries ending in 4
// or 9, from 4 to 499, which makes 100; entries without a source or a prompt, such as 7, stay out
// of the set.
class BuiltSetCliTest : public ::testing::Test {
 protected:
  // Two sources of their own and the 100 default prompts: 102 entries.
  void SetUp() override {
    WriteFileBytes("5002", "alpha\r\n");
    WriteFileBytes("5003", kColourBody);
    Build();
  }

  static void Build() { ASSERT_EQ(RunTamzorinWith({"--quiet", "NAME"}).ExitCode, 0); }

  TempFolder folder_;
};

TEST_F(BuiltSetCliTest, ListAndVerifyTellASoundSetFromADamagedOne) {
  RunResult listed = RunTamzorinWith({"--list", "NAME"});
  EXPECT_EQ(listed.ExitCode, 0);
  EXPECT_EQ(LineCount(listed.Out), 102);  // no totals line into a file
  EXPECT_TRUE(
      listed.Out.starts_with("2\t5002\t7\t0\tok\n"
                             "3\t5003\t55\t16\tok\n"
                             "4\tdefault\t42\t80\tok\n"))
      << listed.Out;
  // Each entry takes 9 bytes before its body: 7 + 9 = 16 for entry 2, 55 + 9 for entry 3 and 42 +
  // 9 = 51 for each default prompt, 5180 bytes in all.
  const int64_t size = 16 + 9 + 55 + 100 * 51;
  RunResult verified = RunTamzorinWith({"--verify", "NAME"});
  EXPECT_EQ(verified.ExitCode, 0);
  EXPECT_EQ(verified.Out + verified.Err, "");

  // One byte less cuts only the last entry, 499, which starts at 5180 - 51 = 5129. Its source
  // column turns to "-", and --verify prints this row alone.
  fs::resize_file("NAME.DSP", size - 1);
  listed = RunTamzorinWith({"--list", "NAME"});
  const std::string lastRow = "499\t-\t42\t" + std::to_string(size - 51) + "\tshort\n";
  EXPECT_TRUE(listed.Out.ends_with(lastRow)) << listed.Out;
  verified = RunTamzorinWith({"--verify", "NAME"});
  EXPECT_EQ(verified.ExitCode, 1);
  EXPECT_EQ(verified.Out, lastRow);

  // A build appends to a set that is there, so both files go first; otherwise the damage would
  // stay and entry 3 would no longer start at 16.
  fs::remove("NAME.DSP");
  fs::remove("NAME.DSI");
  Build();
  // Entry 3 starts at 16 and holds its length 4 bytes in. With 54 there and 55 in the index the
  // two disagree, which --verify fails but --list only reports.
  PatchFile("NAME.DSP", 16 + 4, Int32Bytes(54));
  verified = RunTamzorinWith({"--verify", "NAME"});
  EXPECT_EQ(verified.ExitCode, 1);
  EXPECT_EQ(verified.Out, "3\t5003\t55\t16\tmismatch\n");
  EXPECT_EQ(RunTamzorinWith({"--list", "NAME"}).ExitCode, 0);

  // A build makes a missing data file, but looking into a set must not leave one behind.
  verified = RunTamzorinWith({"--verify", "OTHER"});
  EXPECT_EQ(verified.ExitCode, 1);
  EXPECT_EQ(verified.Err, "tamzorin: OTHER.DSP: No such file or directory (DOS error 2)\n");
  EXPECT_FALSE(fs::exists("OTHER.DSP"));
}

TEST_F(BuiltSetCliTest, ExtractedSourcesRebuildTheSameBodies) {
  fs::create_directory("src");
  RunResult extracted = RunTamzorinWith({"--extract", "NAME", "--into", "src"});
  EXPECT_EQ(extracted.ExitCode, 0) << extracted.Err;
  EXPECT_EQ(LineCount(extracted.Out), 102);
  EXPECT_TRUE(extracted.Out.starts_with("src/5002: 7 bytes\nsrc/5003: 55 bytes\n"));
  EXPECT_EQ(ReadFileBytes("src/5003"), kColourBody);

  // All 102 files exist by now, so the message names the first and counts the other 101. The
  // edited text shows whether the refusal really came before any write.
  WriteFileBytes("src/5002", "edited");
  RunResult refused = RunTamzorinWith({"--extract", "NAME", "--into", "src"});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Err,
            "tamzorin: src/5002 and 101 more of the files exist; nothing was written (--force "
            "writes over them)\n");
  EXPECT_EQ(ReadFileBytes("src/5002"), "edited");
  EXPECT_EQ(RunTamzorinWith({"--extract", "NAME", "--into", "src", "--force"}).ExitCode, 0);
  EXPECT_EQ(ReadFileBytes("src/5002"), "alpha\r\n");

  // This build finds a source file for each of the 102 entries, the default prompts included,
  // where the first build had only two. The data file must still be the same byte for byte, so it
  // cannot depend on where a body came from.
  fs::current_path("src");
  Build();
  // Back to the first folder before the sets are read, as both names below are relative to it.
  fs::current_path("..");
  const MenuSet original("NAME");
  const MenuSet rebuilt("src/NAME");
  for (int entry = 0; entry <= kLastEntryNumber; ++entry)
    EXPECT_EQ(rebuilt.Entry(entry), original.Entry(entry)) << entry;
  EXPECT_EQ(rebuilt.Data, original.Data);
}

TEST_F(BuiltSetCliTest, ExtractWritesEveryFileWhenItsReaderHasGone) {
  int lines[2];
  ASSERT_EQ(pipe(lines), 0);
  // The read end is closed before the program starts, so its writes to standard output fail with
  // EPIPE from the first one, with no race against a reader that quits.
  close(lines[0]);
  fs::create_directory("src");
  RunSetup setup;
  setup.Arguments = {"--extract", "NAME", "--into", "src"};
  setup.StdoutFd = lines[1];
  RunResult extracted = TamzorinRun(setup).Wait();
  close(lines[1]);
  EXPECT_EQ(extracted.ExitCode, 1);
  EXPECT_EQ(extracted.Err, "tamzorin: standard output: Broken pipe\n");
  // 5499 is the last file of the set: its presence shows that the run went on to the end after its
  // output had failed.
  EXPECT_EQ(ReadFileBytes("src/5499"), kDefaultPromptText);
}

TEST_F(BuiltSetCliTest, ShowGivesAPipeTheRawBytes) {
  RunResult shown = RunTamzorinWith({"--show", "NAME", "3"});
  EXPECT_EQ(shown.ExitCode, 0);
  // The title sequence is in here too: only a terminal gets the filtered preview, while a pipe
  // gets the body unchanged.
  EXPECT_EQ(shown.Out, kColourBody);
  // Entry 7 has no source, and its number ends in neither 4 nor 9, so its slot was left unused.
  shown = RunTamzorinWith({"--show", "NAME", "7"});
  EXPECT_EQ(shown.ExitCode, 1);
  EXPECT_EQ(shown.Out, "");
  EXPECT_EQ(shown.Err, "tamzorin: NAME.DSI: entry 7 (5007) is not in the menu set\n");
}

TEST_F(BuiltSetCliTest, ShowGivesATerminalAPreviewInItsColours) {
  PtySession session({TAMZORIN_BINARY, "--show", "NAME", "3"}, folder_.Path().string());
  ASSERT_TRUE(session.Start());
  int status = 0;
  // "end" is the last text of the body, so the whole preview has been drawn once it is seen.
  ASSERT_TRUE(session.WaitForText("end"));
  ASSERT_TRUE(session.WaitExit(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The two 0xCD bytes are double lines in the PC character set and must arrive as such, while the
  // board's own codes stay plain text.
  EXPECT_EQ(session.RowText(1), "Red blue ══ |W@USER@");
  EXPECT_EQ(session.RowText(2), "end");
  PtyCell red = session.CellAt(1, 1);
  // Bold red is shown as bright red: colour 1 + 8 = 9.
  EXPECT_EQ(red.FgIndex, 9);
  EXPECT_EQ(red.BgIndex, 0);  // the PC's black, never the terminal's own background
  // Column 4 is the blank after "Red", back to the normal colour 7. Blue starts at column 5 and is
  // off again at the double line in column 10; column 80 was never written to.
  EXPECT_EQ(session.CellAt(4, 1).FgIndex, 7);
  EXPECT_EQ(session.CellAt(5, 1).BgIndex, 4);
  EXPECT_EQ(session.CellAt(10, 1).BgIndex, 0);
  EXPECT_EQ(session.CellAt(80, 1).BgIndex, 0);
  EXPECT_EQ(session.Output().find("\x1b]"), std::string::npos);
  EXPECT_EQ(session.Output().find("owned"), std::string::npos);
  // The colours above are right although the body's own sequence is absent: the preview writes
  // sequences of its own instead of passing the entry's through.
  EXPECT_EQ(session.Output().find("\x1b[1;31m"), std::string::npos);
}

// Sets made by other tools may hold entries of any size: a long run of text once made
// libvterm's stack overflow, and every scrolled line kept took gigabytes.
TEST_F(BuiltSetCliTest, ShowOfAHugeEntryStaysWithinItsBounds) {
  BuildMenuSet("HUGE", {{3, std::string(2'100'000, 'A')}, {5, std::string(1'000'000, '\n')}});
  struct Case {
    const char* Entry;
    std::vector<std::string> Notices;
  };
  // The counts fit a screen of 80 by 25. For entry 3, 1048576 bytes fill 13108 rows, 13083 scroll
  // off and 10000 are kept, which leaves 3083; 2100000 - 1048576 = 1051424 bytes are left out. For
  // entry 5, 1000001 rows less 25 and 10000 give 989976, and its size is under the byte limit, so
  // there is no second notice.
  const Case kCases[] = {
      {"3",
       {"[3083 earlier lines scrolled away: the preview keeps the last 10000]",
        "[the preview ends after 1048576 bytes: the other 1051424 bytes of the entry were left "
        "out]"}},
      {"5", {"[989976 earlier lines scrolled away: the preview keeps the last 10000]"}},
  };
  for (const Case& c : kCases) {
    PtySession session({TAMZORIN_BINARY, "--show", "HUGE", c.Entry}, folder_.Path().string());
    ASSERT_TRUE(session.Start());
    int status = 0;
    ASSERT_TRUE(session.WaitExit(status, std::chrono::seconds(60))) << c.Entry;
    // Checked before the exit status, which means something only after a normal exit; a stack
    // overflow would show up here as a signal.
    ASSERT_TRUE(WIFEXITED(status)) << c.Entry << " ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.Entry;
    for (const std::string& notice : c.Notices)
      EXPECT_NE(session.Output().find(notice + "\r\n"), std::string::npos) << notice;
  }
}

TEST_F(BuiltSetCliTest, CompactLeavesOneBuildsWorthOfTheSameEntries) {
  const MenuSet firstBuild("NAME");
  // The second build appends a full copy and moves the slots to it, so the first half of the data
  // is now dead.
  Build();
  const MenuSet secondBuild("NAME");
  ASSERT_EQ(secondBuild.Data.size(), 2 * firstBuild.Data.size());

  {
    // The holder lives only in this block, because the compaction after it needs the data file
    // unlocked.
    LockHolder holder("NAME.DSP", LockKind::FlockCommand);
    ASSERT_TRUE(holder.Locked());
    RunResult busy = RunTamzorinWith({"--compact", "NAME"});
    EXPECT_EQ(busy.ExitCode, 1);
    EXPECT_EQ(busy.Err,
              "tamzorin: NAME.DSP: in use by another program, or read-only (DOS error 5)\n");
    EXPECT_EQ(MenuSet("NAME").Data, secondBuild.Data);
    EXPECT_EQ(MenuSet("NAME").Index, secondBuild.Index);
  }

  RunResult compacted = RunTamzorinWith({"--compact", "NAME"});
  EXPECT_EQ(compacted.ExitCode, 0) << compacted.Err;
  // Half of the doubled file goes, so the bytes reclaimed and the bytes left are the same number.
  const std::string size = std::to_string(firstBuild.Data.size());
  EXPECT_EQ(compacted.Out, "NAME.DSP: " + size + " bytes reclaimed, " + size + " bytes left\n");
  const MenuSet compact("NAME");
  EXPECT_EQ(compact.Data.size(), firstBuild.Data.size());
  for (int entry = 0; entry <= kLastEntryNumber; ++entry)
    EXPECT_EQ(compact.Entry(entry), secondBuild.Entry(entry)) << entry;
  // Entries in entry order, as one build writes them: the first build's very files.
  EXPECT_EQ(compact.Data, firstBuild.Data);
  // The second build's offsets were all one build's size higher; compaction must bring them back
  // down.
  EXPECT_EQ(compact.Index, firstBuild.Index);
  EXPECT_EQ(RunTamzorinWith({"--verify", "NAME"}).ExitCode, 0);
}

}  // namespace
}  // namespace menuset
