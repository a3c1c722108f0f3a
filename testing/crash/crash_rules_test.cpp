#include "testing/crash/crash_rules.h"

#include <gtest/gtest.h>

namespace crash {
namespace {

constexpr const char* kRoot = "/board";

// Bytes as strace -xx writes them, "\x41\x42".
std::string Escaped(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char piece[5];
    std::snprintf(piece, sizeof piece, "\\x%02x", c);
    text += piece;
  }
  return text;
}
std::string Hex(const std::string& bytes) {
  return "\"" + Escaped(bytes) + "\"";
}
// A descriptor as -y shows it; -100 for AT_FDCWD.
std::string Fd(int number, const std::string& path) {
  return (number == -100 ? "AT_FDCWD" : std::to_string(number)) + "<" + Escaped(path) + ">";
}

// A new file written through an unnamed one and linked in as NAME: the log of a run,
// with or without the file's sync, linked straight or renamed over an old NAME.
std::string NewFileLog(bool fileSynced, bool overOld) {
  const std::string folder = Fd(3, kRoot), tmp = Fd(4, "/board/#12");
  std::string log = "7 openat(" + Fd(-100, kRoot) + ", " + Hex(".") +
                    ", O_RDONLY|O_DIRECTORY) = " + folder + "\n";
  log += "7 openat(" + folder + ", " + Hex(".") + ", O_RDWR|O_TMPFILE, 0600) = " + tmp + "\n";
  log += "7 pwrite64(" + tmp + ", " + Hex("new") + ", 3, 0 <unfinished ...>\n";
  log += "8 write(" + Fd(1, "pipe:[1]") + ", " + Hex("x") + ", 1) = 1\n";
  log += "7 <... pwrite64 resumed>) = 3\n";
  if (fileSynced) log += "7 fsync(" + tmp + ") = 0\n";
  const std::string name = overOld ? "NAME.new-1" : "NAME";
  log += "7 linkat(" + Fd(-100, kRoot) + ", " + Hex("/proc/self/fd/4") + ", " + folder + ", " +
         Hex(name) + ", AT_SYMLINK_FOLLOW) = 0\n";
  if (overOld)
    log +=
        "7 renameat(" + folder + ", " + Hex(name) + ", " + folder + ", " + Hex("NAME") + ") = 0\n";
  log += "7 fsync(" + folder + ") = 0\n";
  return log;
}

FolderState OldName() {
  FolderState state;
  state.Names["NAME"] = 0;
  state.Contents[0] = "old";
  return state;
}

TEST(FileHistoryTest, ReplaysALogToTheFolderItLeft) {
  const FileHistory history(kRoot, OldName(), ReadSystemCalls(NewFileLog(true, true)));
  ASSERT_EQ(history.Problem(), "");
  const FolderState after = history.After(history.Changes().size(), {});
  ASSERT_EQ(after.Names.size(), 1u);
  EXPECT_EQ(after.Contents.at(after.Names.at("NAME")), "new");
  EXPECT_EQ(history.After(0, {}).Key(), OldName().Key());
}

// Whether a cut after the whole run may leave NAME neither old nor new.
bool MayTear(const FileHistory& history, Rule rule) {
  const std::size_t all = history.Changes().size();
  for (const CrashState& state : CrashStates(history, rule, all)) {
    if (state.Count != all) continue;
    const FolderState folder = history.After(state.Count, state.Lost);
    auto name = folder.Names.find("NAME");
    const std::string bytes = name == folder.Names.end() ? "" : folder.Contents.at(name->second);
    if (bytes != "old" && bytes != "new") return true;
  }
  return false;
}

TEST(CrashRulesTest, AFileIsWholeOnlyWhenTheRuleKeepsItsBytes) {
  struct Case {
    bool FileSynced, OverOld;
    Rule Under;
    bool Torn;
  } cases[] = {
      {true, false, Rule::Ordered, false},   {true, false, Rule::FolderSync, false},
      {false, false, Rule::Ordered, true},   {false, false, Rule::FolderSync, true},
      {false, true, Rule::Ordered, false},  // the rename over the old file flushes it
      {false, true, Rule::FolderSync, true},
  };
  for (const Case& c : cases) {
    const FileHistory history(kRoot, c.OverOld ? OldName() : FolderState{},
                              ReadSystemCalls(NewFileLog(c.FileSynced, c.OverOld)));
    EXPECT_EQ(MayTear(history, c.Under), c.Torn)
        << "synced " << c.FileSynced << ", over the old file " << c.OverOld << ", "
        << RuleName(c.Under);
  }
}

}  // namespace
}  // namespace crash
