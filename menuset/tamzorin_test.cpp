// The real tamzorin binary, run in a fresh folder with the menu set name piped in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "menuset/import_entry.h"
#include "menuset/menu_set_files.h"
#include "platform/dos_file.h"
#include "testing/lock_holder.h"
#include "testing/open_gate.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

class TamzorinTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// Prompt entries are stored in number order without gaps, each taking 51 bytes of header and text.
// Entry 14 is the third of them, after 4 and 9, so its header is at 2 * 51 = 102. Every other slot
// must stay all zero, the mark of an entry that has no body.
TEST_F(TamzorinTest, WithoutSourcesTheSetHoldsTheHundredDefaultPrompts) {
  RunResult run = RunTamzorin("NAME\n");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, Opening() + NotFoundLines("NAME") + EntryLines(PromptLine));

  MenuSet set("NAME");
  ASSERT_EQ(set.Data.size(), 5100u);
  ASSERT_EQ(set.Index.size(), 4008u);
  int32_t position = 0;
  for (int n = 0; n <= 500; ++n) {
    IndexSlot slot = set.Slot(n);
    if (!IsPromptEntry(n) || n < 2) {
      EXPECT_EQ(slot.BodySize, 0) << n;
      EXPECT_EQ(slot.HeaderPosition, 0) << n;
      continue;
    }
    EXPECT_EQ(slot.HeaderPosition, position) << n;
    EXPECT_EQ(set.Entry(n), kDefaultPromptText) << n;
    position += 51;
  }
  EXPECT_EQ(set.Slot(14).HeaderPosition, 102);
}

TEST_F(TamzorinTest, EachEntryTakesItsBodyFromTheFirstFileThatOpens) {
  WriteFileBytes("5000", "never read");
  WriteFileBytes("5001", "never read");
  std::string big(9000, '\0');
  // The pattern steps through all 256 byte values, since 7 and 256 share no factor. It therefore
  // includes zeros, line ends and control bytes, which a copy that treated the body as text could
  // drop or change.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteFileBytes("5002", big);
  WriteFileBytes("5003", "read-only");
  WriteFileBytes("5034", "read-only prompt");
  WriteFileBytes("5014", "");
  WriteFileBytes("5019", "own prompt");
  WriteFileBytes("5500", "last");
  WriteFileBytes("PROMPT.ANS", "fallback ans");
  WriteFileBytes("prompt.asc", "");
  // The modes are changed after the files are written, as a read-only file could refuse the write.
  fs::permissions("5003", fs::perms::owner_read);
  fs::permissions("5034", fs::perms::owner_read);

  RunResult run = RunTamzorin("NAME\n");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "tamzorin: Cut to 8192 bytes: 5002.\n");  // beside the run's own lines
  // The prompt lines go with the built-in prompt. Here each prompt entry finds a file, even if an
  // empty one, so no entry prints a line.
  EXPECT_EQ(run.Out, Opening() + NotFoundLines("NAME") + EntryLines([](int) { return ""; }));

  MenuSet set("NAME");
  struct Case {
    int Entry;
    std::optional<std::string> Body;
  } cases[] = {
      {0, std::nullopt},         // never imported
      {1, std::nullopt},         //
      {2, big.substr(0, 8192)},  // cut at 8192
      {3, std::nullopt},         // read-only counts as missing; no fallback
      {5, std::nullopt},         // missing, no fallback
      {4, "fallback ans"},       // PROMPT.ANS found without regard to case
      {34, "fallback ans"},      // read-only source, so the fallback
      {14, std::nullopt},        // empty source: skipped, fallback not tried
      {9, std::nullopt},         // empty fallback: skipped, no default prompt
      {19, "own prompt"},        //
      {500, "last"},             //
  };
  for (const auto& c : cases) EXPECT_EQ(set.Entry(c.Entry), c.Body) << c.Entry;
  auto bodies = set.Walk();
  ASSERT_TRUE(bodies);
  EXPECT_EQ(bodies->size(), 1u + 49u + 1u + 1u);  // 5002, the "4" prompts but 14, 5019, 5500
  // The data file starts with the first entry stored, 5002, at its cut length and not its 9000
  // bytes.
  EXPECT_EQ(bodies->front().size(), 8192u);
}

TEST_F(TamzorinTest, BuildingAgainAddsASecondCopyAndMovesTheSlots) {
  WriteFileBytes("5002", "two");
  ASSERT_EQ(RunTamzorin("Main\n").ExitCode, 0);
  // The second build must find both files by a name in another case. If it matched case, it would
  // create Main.DSP and Main.DSI beside them, and the size check below would fail too.
  fs::rename("Main.DSP", "Main.dsp");
  fs::rename("Main.DSI", "main.dsi");
  const MenuSet first("Main");
  WriteFileBytes("5002", "two again");

  RunResult run = RunTamzorin("Main\n");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, Opening() + EntryLines(PromptLine));
  EXPECT_FALSE(fs::exists("Main.DSP"));
  EXPECT_FALSE(fs::exists("Main.DSI"));
  MenuSet second("Main");
  // "two again" is 6 bytes longer than "two"; all the other entries are the same in both copies.
  EXPECT_EQ(second.Data.size(), 2 * first.Data.size() + 6);
  EXPECT_EQ(second.Data.substr(0, first.Data.size()), first.Data);
  for (int n = 2; n <= 500; ++n) {
    if (second.Slot(n).BodySize == 0) continue;
    // The old copy stays byte for byte where it was, and each used slot now points past its end,
    // into the new copy.
    EXPECT_GE(second.Slot(n).HeaderPosition, ssize(first.Data)) << n;
  }
  EXPECT_EQ(second.Entry(2), "two again");
  EXPECT_EQ(second.Entry(4), kDefaultPromptText);
}

// An empty line is a valid name and gives the file .DSP, while spaces are kept. The longest name
// has 75 characters, which makes 79 with the extension. The cases share one folder but not a name,
// so each build starts a new set.
TEST_F(TamzorinTest, TheTypedNameLosesItsLineEndAndNothingElse) {
  fs::create_directory("menus");
  const std::string longest(75, 'L');
  struct Case {
    std::string Input;
    std::string Name;
    std::string DataFile;
  } cases[] = {
      {"\n", "", ".DSP"},
      {"DOS\r\n", "DOS", "DOS.DSP"},
      {" spaced \n", " spaced ", " spaced .DSP"},
      {"no line end", "no line end", "no line end.DSP"},
      {"MENUS/sub\n", "MENUS/sub", "menus/sub.DSP"},  // folders matched without case
      {longest + "\n", longest, longest + ".DSP"},    // just 79 characters
  };
  for (const auto& c : cases) {
    RunResult run = RunTamzorin(c.Input);
    EXPECT_EQ(run.ExitCode, 0) << c.Name;
    EXPECT_EQ(run.Out, Opening() + NotFoundLines(c.Name) + EntryLines(PromptLine));
    EXPECT_EQ(ReadFileBytes(c.DataFile).size(), 5100u) << c.Name;
    // The data file's four-character extension is swapped for the index's, which keeps the folder
    // as it is spelled on disk.
    std::string index = c.DataFile.substr(0, c.DataFile.size() - 4) + ".DSI";
    EXPECT_EQ(ReadFileBytes(index).size(), 4008u) << c.Name;
  }
}

// 76 characters is one more than the longest name that is accepted. The last input has no bytes at
// all, not even a line end, and so differs from the empty line that the test above takes as a
// name.
TEST_F(TamzorinTest, AnUnusableNameIsRefusedBeforeAnythingIsCreated) {
  for (const std::string& input :
       {std::string(85, 'N') + "\n", std::string(76, 'N') + "\n", std::string()}) {
    RunResult run = RunTamzorin(input);
    EXPECT_EQ(run.ExitCode, 1) << input;
    EXPECT_EQ(run.Out, Opening());
    EXPECT_NE(run.Err, "");
    EXPECT_TRUE(fs::is_empty(".")) << input;
  }
}

// The output expected for entry n when its append is refused: the prompt line still comes first,
// and entries that print nothing stay silent.
std::string BusyPromptLines(int n) {
  return IsPromptEntry(n) ? PromptLine(n) + "File Busy: NAME.DSP\n" : "";
}

std::size_t CountLines(const std::string& text) {
  return std::count(text.begin(), text.end(), '\n');
}

// The run must respect each kind of lock. No slot may change either, since a slot written after a
// refused append would point at a body that is not there. The files are written anew for every
// kind.
TEST_F(TamzorinTest, ADataFileHeldThroughoutKeepsEveryEntryOut) {
  for (LockKind kind : {LockKind::FlockCommand, LockKind::Ofd, LockKind::Posix}) {
    WriteFileBytes("NAME.DSP", "held");
    WriteFileBytes("NAME.DSI", std::string(4008, '\0'));
    LockHolder holder("NAME.DSP", kind);
    ASSERT_TRUE(holder.Locked());
    RunResult run = RunTamzorin("NAME\n");
    // The lock goes before the checks, so that this process can read the files now and rewrite
    // them for the next kind.
    holder.Release();

    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, Opening() + EntryLines(BusyPromptLines));
    EXPECT_EQ(ReadFileBytes("NAME.DSP"), "held");
    EXPECT_TRUE(ReadFileBytes("NAME.DSI") == std::string(4008, '\0')) << "a slot changed";
    EXPECT_EQ(CountLines(run.Err), 100u);
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n') + 1),
              "tamzorin: entry #4 not recorded: could not append to NAME.DSP: in use by another "
              "program, or read-only (DOS error 5)\n");
  }
}

// The data file does not exist and so gets its "not found" line, while the index exists and gets
// none. Entries without a source print nothing and do not fail, which leaves 100 failure lines,
// one for each prompt entry.
TEST_F(TamzorinTest, AnIndexThatCannotBeWrittenFailsEachEntryAndTheRun) {
  WriteFileBytes("NAME.DSI", std::string(4008, '\0'));
  fs::permissions("NAME.DSI", fs::perms::owner_read);
  RunResult run = RunTamzorin("NAME\n");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, Opening() + "Error.  NAME.dsp not found.  Creating...\n" +
                         EntryLines(PromptLine));  // the read-only index: no line
  EXPECT_EQ(CountLines(run.Err), 100u);
  EXPECT_EQ(run.Err.substr(0, run.Err.find('\n') + 1),
            "tamzorin: entry #4 not recorded: could not write its slot in NAME.DSI: Permission "
            "denied (DOS error 5)\n");
  EXPECT_TRUE(ReadFileBytes("NAME.DSI") == std::string(4008, '\0'));
}

TEST_F(TamzorinTest, AFailureLineFollowsItsEntryInALogOfBoth) {
  WriteFileBytes("NAME.DSI", std::string(4008, '\0'));
  fs::permissions("NAME.DSI", fs::perms::owner_read);
  std::FILE* log = std::tmpfile();
  // Both outputs go to one descriptor and share its offset, so the log holds the writes in the
  // order they were made. Lines for stdout that were still buffered when a failure line went out
  // would land after it and fail the comparison.
  RunResult run = TamzorinRun("NAME\n", fileno(log), fileno(log)).Wait();
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(
      ReadCapture(log),
      Opening() + "Error.  NAME.dsp not found.  Creating...\n" + EntryLines([](int n) {
        return IsPromptEntry(n)
                   ? PromptLine(n) + "tamzorin: entry #" + std::to_string(n) +
                         " not recorded: could not write its slot in NAME.DSI: Permission denied "
                         "(DOS error 5)\n"
                   : "";
      }));
}

// Reads exactly n bytes, waiting for them.
std::string ReadExactly(int fd, std::size_t n) {
  // A read from a pipe may return fewer bytes than asked for, so the loop adds up the parts.
  std::string bytes(n, '\0');
  std::size_t done = 0;
  ssize_t got = 0;
  while (done < n && (got = read(fd, bytes.data() + done, n - done)) > 0) done += got;
  // The result is shorter than n if the stream ended or a read failed, which the caller sees as a
  // mismatch.
  bytes.resize(done);
  return bytes;
}

TEST_F(TamzorinTest, AHolderThatLetsGoLetsTheLaterEntriesThrough) {
  WriteFileBytes("NAME.DSP", "");
  WriteFileBytes("NAME.DSI", std::string(4008, '\0'));
  // A one-page pipe that is not read stops the run at its second block of lines: the
  // first block shows entries that met the held file, and the rest come after it is let go.
  int out[2];
  // Close-on-exec keeps stray copies of the pipe's ends out of the programs started below; a write
  // end left open in the lock holder would keep the reader from seeing the end of the output.
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_GT(fcntl(out[1], F_SETPIPE_SZ, 4096), 0);
  LockHolder holder("NAME.DSP", LockKind::FlockCommand);
  ASSERT_TRUE(holder.Locked());
  TamzorinRun started("NAME\n", out[1]);
  // This process must give up its own write end too, or ReadAll below would wait for ever.
  close(out[1]);
  // Exactly the opening is taken out, so that whatever poll reports next is the first block of
  // entry lines.
  std::string printed = ReadExactly(out[0], Opening().size());
  ASSERT_EQ(printed, Opening());
  pollfd firstBlock{out[0], POLLIN, 0};
  ASSERT_EQ(poll(&firstBlock, 1, 10000), 1);
  // The order matters: reading the block before the release would make room in the pipe and let
  // the run go on to more entries against a held file. The poll above waits without reading.
  holder.Release();
  printed += ReadAll(out[0]);
  close(out[0]);
  RunResult run = started.Wait();

  EXPECT_EQ(run.ExitCode, 1);
  MenuSet set("NAME");
  ASSERT_TRUE(set.Walk());
  bool through = false;
  for (int n = 4; n <= 500; n += 5) {
    // The leading # keeps the search for entry 4 from matching entry 14.
    const std::string busy = "#" + std::to_string(n) + " - Prompt\nFile Busy: NAME.DSP\n";
    const bool wasBusy = printed.find(busy) != std::string::npos;
    // A busy line and a stored body exclude each other for each entry. Once one entry is through,
    // no later one may be busy.
    EXPECT_EQ(set.Entry(n), wasBusy ? std::nullopt : std::optional(kDefaultPromptText)) << n;
    if (!wasBusy) through = true;
    EXPECT_FALSE(through && wasBusy) << "entry " << n << " busy after the file was let go";
  }
  // The test proves something only if both sides happened: the first prompt entry met the lock and
  // the last one was stored.
  EXPECT_NE(printed.find("#4 - Prompt\nFile Busy: NAME.DSP\n"), std::string::npos);
  EXPECT_EQ(set.Entry(499), kDefaultPromptText);
}

// True when another process holds the file's flock.
bool HeldElsewhere(const std::string& path) {
  // An flock belongs to the open file and not to the process, so a fresh open conflicts with any
  // lock taken through another one. LOCK_NB makes a held file an answer instead of a wait, and a
  // lock won here ends with the close. A file that cannot be opened counts as not held.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (fd >= 0) close(fd);
  return held;
}

TEST_F(TamzorinTest, EachSlotIsWrittenWhileTheDataFileIsStillHeld) {
  WriteFileBytes("NAME.DSP", "");
  WriteFileBytes("NAME.DSI", std::string(4008, '\0'));
  std::optional<TamzorinRun> build;
  std::vector<bool> heldAtOpen;
  {
    // The gate has to be ready before the build starts, or the first open of the index could slip
    // past it.
    OpenGate gate("NAME.DSI");  // gone before this process opens the index itself
    if (!gate.Ready()) GTEST_SKIP() << OpenGate::SkipReason();
    build.emplace("NAME\n");
    // The look at the index before the entries, then one slot write for each of the
    // 100 prompt entries: a compaction, which holds NAME.DSP, can come between none of
    // those and its entry's append.
    while (heldAtOpen.size() < 101 && gate.NextOpen(10000)) {
      // The probe runs while the build is stopped at its open of the index. After Allow the build
      // could write the slot and let the data file go, and the answer would mean nothing.
      heldAtOpen.push_back(HeldElsewhere("NAME.DSP"));
      gate.Allow();
    }
  }
  std::vector<bool> expected(101, true);
  // The first open is the look at the index before any entry, when the data file is not yet held.
  // If the loop ended early, the vector is shorter than 101 and the comparison fails.
  expected[0] = false;
  EXPECT_EQ(heldAtOpen, expected);
  RunResult run = build->Wait();
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(MenuSet("NAME").Entry(499), kDefaultPromptText);
}

// Each source a different length and filling, so a body shows whose it is.
std::string SourceOf(int n) {
  // Entry 2 gets 26 filling characters, entry 61 none and entry 500 gets 12 * 13 = 156; the
  // longest filling is 780, far below the 8192-byte cut. Filling characters repeat every 256
  // entries, but the number in front keeps each body unique.
  return "entry " + std::to_string(n) + ":" + std::string(n % 61 * 13, static_cast<char>(n));
}

// An entry that finds the file in use by the other run may fail, so either exit code will do. What
// must hold is that the data file is a chain of complete bodies and that each used slot leads to
// its own entry's body. The bodies are looked up in a set because the order in which two runs
// append is not fixed.
TEST_F(TamzorinTest, TwoRunsOnOneNameAtOnceKeepTheSetWhole) {
  std::set<std::string> sources;
  for (int n = 2; n <= 500; ++n) {
    WriteFileBytes(std::to_string(5000 + n), SourceOf(n));
    sources.insert(SourceOf(n));
  }
  TamzorinRun first("NAME\n");
  TamzorinRun second("NAME\n");
  RunResult one = first.Wait();
  RunResult two = second.Wait();
  EXPECT_TRUE(one.ExitCode == 0 || one.ExitCode == 1) << one.ExitCode;
  EXPECT_TRUE(two.ExitCode == 0 || two.ExitCode == 1) << two.ExitCode;

  MenuSet set("NAME");
  auto bodies = set.Walk();
  ASSERT_TRUE(bodies) << "NAME.DSP holds a torn entry";
  for (const auto& body : *bodies) EXPECT_TRUE(sources.count(body)) << "a body of no entry";
  for (int n = 2; n <= 500; ++n) {
    // An empty slot is allowed: both runs may have failed on that entry.
    if (set.Slot(n).BodySize == 0) continue;
    EXPECT_EQ(set.Entry(n), SourceOf(n)) << n;
  }
}

}  // namespace
}  // namespace menuset
