// The real langfiler binary importing a document as shells hand one over: by name,
// through a pipe, a FIFO or process substitution, and what it refuses to read from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/object_file.h"
#include "testing/bounded_run.h"
#include "testing/object_records.h"
#include "testing/temp_folder.h"

using store::kObjectFileName;
using store::kObjectSize;

namespace manager::batch {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDocument = R"({"records": [{"description": "Piped"}]})";

// The script run by bash, the binary as its $0.
ProgramRun Shell(const std::string& script) {
  return RunBounded("/bin/bash", {"-c", script, LANGFILER_BINARY});
}

class ImportSources : public ::testing::Test {
 protected:
  ImportSources() { WriteFileBytes("doc.json", kDocument); }
  TempFolder folder_;
};

TEST_F(ImportSources, TheDocumentComesThroughEveryWayAShellHandsItOver) {
  const char* scripts[] = {
      R"("$0" --import <(cat doc.json))",
      R"(cat doc.json | "$0" --import /dev/stdin)",
      R"("$0" --import /dev/stdin < doc.json)",
      R"("$0" --import /dev/fd/3 3< <(cat doc.json))",
      R"("$0" --import - < <(cat doc.json))",
      // A writer that pauses mid-document: the read waits for the rest.
      R"("$0" --import <(printf '{"records": ['; sleep 0.3; printf '{"description": "Piped"}]}'))",
      // A FIFO whose writer comes after the import has opened it.
      R"(mkfifo fifo && ln -s fifo link || exit; { sleep 0.3; cat doc.json > fifo; } &
         "$0" --import link; status=$?; wait; rm fifo link; exit $status)",
  };
  for (const char* script : scripts) {
    fs::remove(kObjectFileName);
    const ProgramRun run = Shell(script);
    EXPECT_EQ(run.ExitCode, 0) << script << "\n" << run.Err;
    EXPECT_EQ(run.Out, "1 record imported\n") << script;
    EXPECT_EQ(ReadFileBytes(kObjectFileName), RecordBytes({TextObject("Piped")})) << script;
  }
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"doc.json", kObjectFileName}));
}

// More than a pipe holds at once, so that the writer waits on the reader in between.
TEST_F(ImportSources, ALargeDocumentStreamsThroughAPipe) {
  const ProgramRun run = Shell(R"("$0" --import <(printf '{"records": [';
      for n in $(seq 2000); do printf '{"description": "Record %s"},' $n; done;
      printf '{}]}'))");
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "2001 records imported\n");
  EXPECT_EQ(fs::file_size(kObjectFileName), 2001 * kObjectSize);
}

TEST_F(ImportSources, WhatIsNoFileNorPipeIsRefusedAndNothingMade) {
  fs::create_directory("folder");
  const std::string device =
      "a device or socket, not a file or pipe; --import - reads standard input";
  const struct {
    const char* Script;
    std::string Err;
  } cases[] = {
      {R"("$0" --import /dev/null)", "langfiler: /dev/null: " + device},
      {R"("$0" --import /dev/stdin < /dev/zero)", "langfiler: /dev/stdin: " + device},
      {R"("$0" --import folder)", "langfiler: folder: Permission denied (DOS error 5)"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Shell(c.Script);
    EXPECT_EQ(run.ExitCode, 1) << c.Script;
    EXPECT_EQ(run.Err, c.Err + "\n") << c.Script;
  }
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"doc.json", "folder"}));
}

// A FIFO that nobody opens is the user's to end: the import waits on it as cat would,
// holding no lock, so that other modes go on meanwhile, and an interrupt ends it with
// nothing changed.
TEST_F(ImportSources, AFifoNobodyWritesWaitsHoldingNothingUntilInterrupted) {
  const std::string records = RecordBytes({TextObject("First"), TextObject("Second")});
  WriteFileBytes(kObjectFileName, records);
  mkfifo("fifo", 0666);
  StartedProgram waiting("/usr/bin/timeout", "timeout",
                         {{"-s", "INT", "1", LANGFILER_BINARY, "--import", "fifo"}, ""});
  const ProgramRun removed = RunBounded(LANGFILER_BINARY, {"--delete", "0"});
  EXPECT_EQ(removed.ExitCode, 0) << removed.Err;
  const ProgramRun interrupted = waiting.Wait();
  EXPECT_EQ(interrupted.ExitCode, kTimedOut) << interrupted.Err;
  EXPECT_EQ(interrupted.Out + interrupted.Err, "");
  EXPECT_EQ(ReadFileBytes(kObjectFileName), RecordBytes({TextObject("Second")}));
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"doc.json", "fifo", kObjectFileName}));
}

}  // namespace

}  // namespace manager::batch
