// The real tamzorin binary with options: help, version, usage errors and the build
// by name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testing/bounded_run.h"
#include "testing/lock_holder.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

// A run whose stdin is a file holding a name, and whether the run read any of it.
struct UnreadInput {
  // The flush puts the name into the file itself, where a child process can read it through the
  // descriptor; the seek then puts the offset back to 0, since writing moved it to 5.
  UnreadInput() : File(std::tmpfile()) {
    std::fputs("NAME\n", File);
    std::fflush(File);
    lseek(fileno(File), 0, SEEK_SET);
  }
  ~UnreadInput() { std::fclose(File); }
  RunResult Run(const std::vector<std::string>& arguments) {
    return TamzorinRun(RunSetup{arguments, "", fileno(File)}).Wait();
  }
  // A descriptor handed to a child shares its file offset with this one, so a read by the program
  // would show here as an offset other than 0.
  bool Untouched() const { return lseek(fileno(File), 0, SEEK_CUR) == 0; }

  std::FILE* File;
};

// The tests name files relative to the current folder and count on each test starting in an empty
// one.
class TamzorinCommandLineTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// No set name is given, so an untouched stdin also shows that these options end the run before the
// question for a name.
TEST_F(TamzorinCommandLineTest, HelpAndVersionReadNothingAndMakeNothing) {
  const std::string version = std::string("tamzorin ") + TAMZORIN_VERSION +
                              "\nBrivanta language development kit (brivanta-langkit)\n"
                              "License: MIT\n";
  struct Case {
    std::vector<std::string> Arguments;
    bool Help;
  } cases[] = {{{"--help"}, true}, {{"-h"}, true}, {{"--version"}, false}, {{"-V"}, false}};
  for (const auto& c : cases) {
    UnreadInput input;
    RunResult run = input.Run(c.Arguments);
    EXPECT_EQ(run.ExitCode, 0) << c.Arguments[0];
    EXPECT_EQ(run.Err, "") << c.Arguments[0];
    EXPECT_TRUE(input.Untouched()) << c.Arguments[0];
    EXPECT_TRUE(fs::is_empty(".")) << c.Arguments[0];
    if (!c.Help) {
      EXPECT_EQ(run.Out, version);
      continue;
    }
    for (const char* option : {"--list", "--verify", "--extract", "--into", "--force", "--show",
                               "--compact", "--quiet", "--wait", "--help", "--version"})
      EXPECT_NE(run.Out.find(option), std::string::npos) << option;
  }
}

// Covers unknown and clashing options, missing or bad values, options without the mode they belong
// to, and wrong counts of names. The entry number 501 is one past the last entry, 500. Untouched
// input and an empty folder show that the arguments are judged before anything else happens.
TEST_F(TamzorinCommandLineTest, AUsageErrorExitsTwoWithAHintAndMakesNothing) {
  const std::vector<std::string> cases[] = {
      {"--bogus"},
      {"--list", "--verify", "NAME"},
      {"--wait"},
      {"--wait", "soon", "NAME"},
      {"--wait", "-1", "NAME"},
      {""},
      {"--quiet"},
      {"--into", "menus", "NAME"},
      {"--force", "--list", "NAME"},
      {"--quiet", "--show", "NAME", "4"},
      {"--terminal-palette", "NAME"},
      {"--ice", "NAME"},
      {"--no-blink", "--list", "NAME"},
      {"--no-sauce", "--extract", "NAME"},
      {"--show", "NAME"},
      {"--show", "NAME", "501"},
      {"NAME", "4"},
      {"NAME", "OTHER"},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    // The brackets keep an empty argument visible in a failure message: the case of one empty name
    // shows as [].
    for (const auto& argument : arguments) shown += "[" + argument + "]";
    UnreadInput input;
    RunResult run = input.Run(arguments);
    EXPECT_EQ(run.ExitCode, 2) << shown;
    EXPECT_EQ(run.Out, "") << shown;
    EXPECT_TRUE(run.Err.starts_with("tamzorin: ")) << shown << run.Err;
    EXPECT_TRUE(run.Err.ends_with("\nTry 'tamzorin --help' for more information.\n")) << shown;
    EXPECT_TRUE(input.Untouched()) << shown;
    EXPECT_TRUE(fs::is_empty(".")) << shown;
  }
}

// The same sources in the current folder and in folder "by name".
void WriteSources(const fs::path& folder) {
  // Sources for each line of kSummary: 5002 is longer than the 8192-byte cut, 5003 is plain, 5006
  // is read-only, 5014 is empty, and 5001, 5005.ANS and 5007.bak only look like sources.
  WriteFileBytes(folder / "5002", std::string(9000, 'B'));
  WriteFileBytes(folder / "5003", "three");
  WriteFileBytes(folder / "5006", "read-only");
  fs::permissions(folder / "5006", fs::perms::owner_read);
  WriteFileBytes(folder / "5014", "");
  WriteFileBytes(folder / "PROMPT.ANS", "ans");
  WriteFileBytes(folder / "5001", "never read");
  WriteFileBytes(folder / "5005.ANS", "not a source");
  WriteFileBytes(folder / "5007.bak", "not a source");
  fs::create_directory(folder / "5008.d");  // a folder is no file name
}

// The counts follow from WriteSources. Of the 100 prompt entries (4, 9, 14 up to 499), the 50
// whose number ends in 4 fall back to prompt.ans; entry 14 has an empty source and is skipped,
// which leaves 49. The 50 ending in 9 find no prompt.asc and take the default. With 5002 and 5003
// that makes 2 + 49 + 50 = 101.
const char* const kSummary =
    "tamzorin: Menu set NAME: 101 entries stored: 2 from sources, 49 from prompt.ans / "
    "prompt.asc, 50 default prompts.\n"
    "tamzorin: Cut to 8192 bytes: 5002.\n"
    "tamzorin: Skipped, empty or unreadable: 5006 (unreadable), 5014 (empty).\n"
    "tamzorin: Not used, though named like sources: 5001, 5005.ANS, 5007.bak.\n"
    "tamzorin: Entries failed: 0.\n";

TEST_F(TamzorinCommandLineTest, ABuildByNameMakesTheFilesTheQuestionMakes) {
  WriteSources(".");
  RunResult asked = RunTamzorin("NAME\n");
  ASSERT_EQ(asked.ExitCode, 0);
  // A build that asked for its name reports just the cut on stderr; the full summary belongs to a
  // build by name.
  EXPECT_EQ(asked.Err, "tamzorin: Cut to 8192 bytes: 5002.\n");
  const MenuSet byQuestion("NAME");

  fs::create_directory("by name");
  WriteSources("by name");
  fs::current_path("by name");
  RunResult run = RunTamzorinWith({"NAME"});
  EXPECT_EQ(run.ExitCode, 0);
  // The two runs print the same lines except for the opening, which the run that is given a name
  // leaves out.
  EXPECT_EQ(Opening() + run.Out, asked.Out);
  EXPECT_EQ(run.Err, kSummary);
  const MenuSet byName("NAME");
  EXPECT_TRUE(byName.Data == byQuestion.Data) << "NAME.DSP differs";
  EXPECT_TRUE(byName.Index == byQuestion.Index) << "NAME.DSI differs";

  RunResult quiet = RunTamzorinWith({"--quiet", "NAME"});
  EXPECT_EQ(quiet.ExitCode, 0);
  EXPECT_EQ(quiet.Out, "");
  EXPECT_EQ(quiet.Err, kSummary);
  // Building on an existing set appends a second copy of each entry, and the sources have not
  // changed, so the data file is exactly twice as long.
  EXPECT_EQ(MenuSet("NAME").Data.size(), 2 * byName.Data.size());
}

TEST_F(TamzorinCommandLineTest, QuietStillPrintsTheFailureLines) {
  WriteFileBytes("NAME.DSP", "");
  // An index of 4008 zero bytes is 501 empty slots of 8 bytes, for entries 0 to 500. With both
  // files in place the run prints no "not found" lines, so the output below is the busy lines
  // alone.
  WriteFileBytes("NAME.DSI", std::string(4008, '\0'));
  LockHolder holder("NAME.DSP", LockKind::Flock);
  ASSERT_TRUE(holder.Locked());
  RunResult run = RunTamzorinWith({"NAME", "--quiet"});
  EXPECT_EQ(run.ExitCode, 1);
  std::string busy;
  for (int n = 0; n < 100; ++n) busy += "File Busy: NAME.DSP\n";
  EXPECT_EQ(run.Out, busy);
  EXPECT_NE(run.Err.find("\ntamzorin: Entries failed: 100 (#4, #9, #14, "), std::string::npos)
      << run.Err;
}

// A name given with the set's extension, or a folder without one source: the build is
// the one asked for, and even a quiet one says what it made.
TEST_F(TamzorinCommandLineTest, AQuietBuildStillTellsOfANameOrAFolderThatLooksWrong) {
  const std::string extension =
      "tamzorin: The name ends in .DSP: this built MAIN.DSP.DSP and MAIN.DSP.DSI; the set's "
      "name is the part before .DSP.\n";
  const std::string noSource = "tamzorin: No entry came from a menu source file (5002 to 5500) in ";
  const struct {
    std::string Name;
    bool WithSource;
    std::string Told;  // among the summary's lines; empty: nothing on stderr
  } cases[] = {
      {"MAIN.DSP", true, extension},
      {"main.dsi", true, "tamzorin: The name ends in .dsi: this built main.dsi.DSP and "},
      {"MAIN", false, noSource},
      {"MAIN", true, ""},
      {"MAINDSP", true, ""},
  };
  for (const auto& c : cases) {
    // A folder of its own for each case, so that a source or a set from the case before cannot
    // change what this build finds.
    TempFolder folder;
    if (c.WithSource) WriteFileBytes("5002", "alpha");
    const RunResult run = RunTamzorinWith({"-q", c.Name});
    EXPECT_EQ(run.ExitCode, 0) << c.Name;
    EXPECT_EQ(run.Out, "") << c.Name;
    if (c.Told.empty()) {
      EXPECT_EQ(run.Err, "") << c.Name;
    } else {
      EXPECT_NE(run.Err.find(c.Told), std::string::npos) << c.Name << "\n" << run.Err;
    }
    if (!c.WithSource) {
      EXPECT_NE(run.Err.find(" in " + fs::canonical(".").string() + ".\n"), std::string::npos)
          << run.Err;
    }
    // The same folder is built again under a plain name: equal bytes show that an odd name gets a
    // hint but changes nothing in the set.
    RunTamzorinWith({"-q", "SET"});
    EXPECT_TRUE(MenuSet(c.Name).Data == MenuSet("SET").Data) << c.Name;
    EXPECT_TRUE(MenuSet(c.Name).Index == MenuSet("SET").Index) << c.Name;
  }
}

TEST_F(TamzorinCommandLineTest, WaitOutlastsAHolderThatLetsGo) {
  WriteFileBytes("NAME.DSP", "");
  WriteFileBytes("NAME.DSI", std::string(4008, '\0'));
  LockHolder holder("NAME.DSP", LockKind::Ofd);
  ASSERT_TRUE(holder.Locked());
  TamzorinRun started(RunSetup{{"--wait", "30", "NAME"}, ""});
  // A second gives the run time to meet the lock, and the 30 second wait leaves ample room after
  // the release. A run that starts later than that finds the file free, and the checks below still
  // hold.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  holder.Release();
  RunResult run = started.Wait();

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, EntryLines(PromptLine));
  MenuSet set("NAME");
  // 100 default prompts at 51 bytes each, header included, with no entry lost and none stored
  // twice.
  EXPECT_EQ(set.Data.size(), 5100u);
  for (int n = 4; n <= 500; n += 5) EXPECT_EQ(set.Entry(n), kDefaultPromptText) << n;
}

// A data file held for ever: the wait is spent once for the whole run, not once for
// each of the 100 entries (which would take 200 s, past the run's bound).
TEST_F(TamzorinCommandLineTest, WaitIsOneBudgetForTheWholeRun) {
  WriteFileBytes("NAME.DSP", "");
  WriteFileBytes("NAME.DSI", std::string(4008, '\0'));
  LockHolder holder("NAME.DSP", LockKind::Flock);
  ASSERT_TRUE(holder.Locked());
  const RunResult run = RunBounded(TAMZORIN_BINARY, {"--quiet", "--wait", "2", "NAME"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err;  // not kTimedOut
  std::size_t busy = 0;
  for (std::size_t at = run.Out.find("File Busy: NAME.DSP\n"); at != std::string::npos;
       at = run.Out.find("File Busy: NAME.DSP\n", at + 1))
    ++busy;
  EXPECT_EQ(busy, 100u);
  // Each entry gave up without leaving part of itself behind, so the data file is as empty as it
  // was.
  EXPECT_EQ(ReadFileBytes("NAME.DSP"), "");
}

}  // namespace
}  // namespace menuset
