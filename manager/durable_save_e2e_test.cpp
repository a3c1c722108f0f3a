// The real langfiler's editor under strace: an append and a save in place reach the
// disk (fdatasync of the file they wrote) before the editor goes on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/kill_points.h"
#include "testing/object_records.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

namespace manager {

namespace {

// Drives the editor through one append and one change to an existing record, then quits and reads
// strace's log as a list of calls. Each full-record write must be followed on the very next line
// by a successful fdatasync of the same descriptor.
constexpr const char* kMenuFooter = "<Enter> selects desired option.";

TEST(DurableSave, EveryRecordWrittenIsSyncedBeforeTheEditorGoesOn) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  TempFolder folder;
  WriteFileBytes("langfile.dat", RecordBytes({TextObject("Old")}));
  const std::string trace = (folder.Path() / "trace").string();
  PtySession session({"/usr/bin/strace", "-qq", "-o", trace, "-e",
                      "trace=pwrite64,pwritev,fdatasync,fsync", LANGFILER_BINARY},
                     folder.Path().string());
  ASSERT_TRUE(session.Start());
  const auto press = [&](std::string_view key, std::string_view shown) {
    session.SendKey(key);
    ASSERT_TRUE(session.WaitForText(shown)) << key << "\n" << session.ScreenText();
  };
  ASSERT_TRUE(session.WaitForText(kMenuFooter)) << session.ScreenText();
  press("Enter", "Record # 1/1");
  session.Send("Appended");
  press("F2", "Record # 2/2");
  press("PgUp", "Record # 1/2");
  press("PgUp", "Record # 0/2");
  // Typing changes record 0, so F10 has something to write in place before it returns to the menu.
  session.Send("Z");
  press("F10", kMenuFooter);
  session.SendKey("Esc");
  session.Settle();
  session.SendKey("Enter");
  int status = -1;
  // The trace is read only after the exit, when strace has written all of it.
  ASSERT_TRUE(session.WaitExit(status));

  std::vector<std::string> calls;
  std::istringstream lines(ReadFileBytes(trace));
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  // Group 1 captures the descriptor; " +=" allows for the spaces strace pads with before the
  // equals sign. A short write doesn't match.
  const std::regex recordWrite(R"(^pwrite64\((\d+), .*, 1051, \d+\) += 1051$)");
  int records = 0;
  for (std::size_t c = 0; c < calls.size(); ++c) {
    std::smatch fd;
    if (!std::regex_match(calls[c], fd, recordWrite)) continue;
    ++records;
    ASSERT_LT(c + 1, calls.size());
    EXPECT_TRUE(
        std::regex_match(calls[c + 1], std::regex("^fdatasync\\(" + fd[1].str() + "\\) += 0$")))
        << calls[c] << "\n"
        << calls[c + 1];
  }
  // One write from F2, one from F10; without this count, a trace with no matching write would pass
  // the loop.
  EXPECT_EQ(records, 2) << ReadFileBytes(trace);
}

}  // namespace

}  // namespace manager
