// The modes that look into a built set, run in-process on small sets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "menuset/compact_mode.h"
#include "menuset/extract_mode.h"
#include "menuset/import_entry.h"
#include "menuset/list_mode.h"
#include "menuset/show_mode.h"
#include "menuset/verify_mode.h"
#include "testing/lock_holder.h"
#include "testing/menu_sets.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

// Entry 2 at 0 (body 5), entry 4 at 14 (body 11), entry 500 at 34 (body 1): 44 bytes.
const MenuEntries kSmallSet = {{2, "alpha"}, {4, "prompt-body"}, {500, "z"}};

// What one run of a mode gave. Code starts at -1, which is neither of the exit codes the tests
// expect, 0 and 1.
struct Output {
  int Code = -1;
  std::string Out;
  std::string Err;
};

// Calls the mode with two fresh string streams, so each Output holds the text of that one call and
// the two streams can be checked apart.
template <typename Mode>
Output Run(Mode mode) {
  std::ostringstream out, err;
  Output result;
  result.Code = mode(out, err);
  result.Out = out.str();
  result.Err = err.str();
  return result;
}

Output List(bool totals = true) {
  return Run([totals](std::ostream& out, std::ostream& err) {
    return ListMenuSet("NAME", totals, out, err);
  });
}
Output Verify() {
  return Run([](std::ostream& out, std::ostream& err) { return VerifyMenuSet("NAME", out, err); });
}
// Capturing by reference is enough, since Run calls the lambda before it returns.
Output Extract(const std::string& into, bool force = false) {
  return Run([&](std::ostream& out, std::ostream& err) {
    return ExtractMenuSet("NAME", into, force, out, err);
  });
}
Output Show(int entry) {
  return Run([entry](std::ostream& out, std::ostream& err) {
    return ShowEntry("NAME", entry, ShowAs::Raw, out, err);
  });
}
Output Compact() {
  return Run([](std::ostream& out, std::ostream& err) { return CompactMenuSet("NAME", out, err); });
}

// The fixture is made anew for each test, and folder_ is constructed before SetUp runs. Every test
// therefore begins with the 44 bytes of kSmallSet; a further BuildMenuSet on NAME appends to them
// and moves the slots, leaving the old copies behind.
class BuiltSetModesTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildMenuSet("NAME", kSmallSet); }
  TempFolder folder_;
};

TEST_F(BuiltSetModesTest, ListHasALineEachUsedSlotThenTheDataFile) {
  // An entry is 9 bytes plus its body. Entry 4 is appended at 44 and takes 20 bytes, entry 9 at 64
  // takes 51, which makes 115. The 20 bytes in no entry are the old copy of entry 4 at 14.
  BuildMenuSet(
      "NAME", {{4, "prompt-body"}, {9, std::string(kDefaultPrompt.begin(), kDefaultPrompt.end())}});
  // These files give the second column its names. Nothing here holds the body "z", so entry 500
  // shows a dash.
  WriteFileBytes("5002", "alpha");
  WriteFileBytes("PROMPT.ANS", "prompt-body");
  Output listed = List();
  EXPECT_EQ(listed.Code, 0);
  EXPECT_EQ(listed.Out,
            "2\t5002\t5\t0\tok\n"
            "4\tPROMPT.ANS\t11\t44\tok\n"
            "9\tdefault\t42\t64\tok\n"
            "500\t-\t1\t34\tok\n"
            "NAME.DSP: 115 bytes, 20 of them in no entry that a slot points at\n");
  EXPECT_EQ(listed.Err, "");
  // Without totals the same lines come, less the last one.
  EXPECT_EQ(List(false).Out, listed.Out.substr(0, listed.Out.rfind("NAME.DSP")));

  // Entry 4 runs from 44 to 64, so it is one byte short at 63, and entry 9 begins past the end.
  // Only the 14 bytes of entry 2 still count as used: 63 - 14 = 49.
  fs::resize_file("NAME.DSP", 63);
  // 4000 bytes hold slots 0 to 499, so entry 500 drops out of the list. Listing still returns 0 on
  // such a set.
  fs::resize_file("NAME.DSI", 4000);
  listed = List();
  EXPECT_EQ(listed.Code, 0);
  EXPECT_EQ(listed.Out,
            "2\t5002\t5\t0\tok\n"
            "4\tPROMPT.ANS\t11\t44\tshort\n"
            "9\t-\t42\t64\toutside\n"
            "NAME.DSP: 63 bytes, 49 of them in no entry that a slot points at\n");
  EXPECT_EQ(listed.Err, "tamzorin: NAME.DSI: 4000 bytes, not the 4008 of 501 slots\n");
}

TEST_F(BuiltSetModesTest, VerifyTellsOnlyWhatIsWrong) {
  EXPECT_EQ(Verify().Code, 0);
  EXPECT_EQ(Verify().Out, "");
  // The body's length is at byte 4 of an entry and its flag at byte 8. Entry 4 now says 12 where
  // its slot says 11, and the listed length stays the slot's.
  PatchFile("NAME.DSP", 14 + 4, Int32Bytes(12));
  PatchFile("NAME.DSP", 34 + 8, "\x02");
  Output verified = Verify();
  EXPECT_EQ(verified.Code, 1);
  EXPECT_EQ(verified.Out,
            "4\t-\t11\t14\tmismatch\n"
            "500\t-\t1\t34\tflag\n");
  // A missing index is told on err, unlike the faults of single entries, which go to Out.
  fs::remove("NAME.DSI");
  verified = Verify();
  EXPECT_EQ(verified.Code, 1);
  EXPECT_EQ(verified.Err, "tamzorin: NAME.DSI: No such file or directory (DOS error 2)\n");
}

TEST_F(BuiltSetModesTest, ExtractWritesEveryBodyAsItsSourceFile) {
  fs::create_directory("src");
  Output extracted = Extract("src");
  EXPECT_EQ(extracted.Code, 0) << extracted.Err;
  EXPECT_EQ(extracted.Out, "src/5002: 5 bytes\nsrc/5004: 11 bytes\nsrc/5500: 1 byte\n");
  EXPECT_EQ(FolderEntries("src"), (std::vector<std::string>{"5002", "5004", "5500"}));
  EXPECT_EQ(ReadFileBytes("src/5004"), "prompt-body");
}

TEST_F(BuiltSetModesTest, ExtractMakesOneFolderLevelAsMkdirDoes) {
  Output extracted = Extract("edit/");
  EXPECT_EQ(extracted.Code, 0) << extracted.Err;
  EXPECT_EQ(FolderEntries("edit"), (std::vector<std::string>{"5002", "5004", "5500"}));
  // Only the last folder of a path is made, so a missing parent fails and is not left behind half
  // made.
  Output deeper = Extract("new/edit");
  EXPECT_EQ(deeper.Code, 1);
  EXPECT_EQ(deeper.Err, "tamzorin: new/edit: No such file or directory (DOS error 3)\n");
  EXPECT_FALSE(fs::exists("new"));
}

TEST_F(BuiltSetModesTest, ExtractRefusesBeforeWritingAnything) {
  fs::create_directory("src");
  WriteFileBytes("src/5004", "mine");
  Output refused = Extract("src");
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err,
            "tamzorin: src/5004 exists; nothing was written (--force writes over them)\n");
  // 5002 comes before the file in the way, so its absence shows that all names are checked before
  // the first write.
  EXPECT_EQ(FolderEntries("src"), (std::vector<std::string>{"5004"}));
  // With two files in the way the first is named and the rest are counted.
  WriteFileBytes("src/5002", "mine");
  EXPECT_EQ(Extract("src").Err,
            "tamzorin: src/5002 and 1 more of the files exist; nothing was written (--force "
            "writes over "
            "them)\n");

  Output forced = Extract("src", true);
  EXPECT_EQ(forced.Code, 0) << forced.Err;
  EXPECT_EQ(ReadFileBytes("src/5004"), "prompt-body");

  // This is the flag of entry 2. The folder is emptied first, so that only the failed verification
  // can cause the refusal.
  PatchFile("NAME.DSP", 8, "\x01");
  fs::remove_all("src");
  fs::create_directory("src");
  refused = Extract("src");
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err,
            "tamzorin: NAME.DSI: entry 2 (5002): flag not 0: 1\n"
            "tamzorin: NAME.DSP: not extracted: the menu set does not verify\n");
  EXPECT_TRUE(FolderEntries("src").empty());
  // A folder not there yet would be made, so this failure too comes from the flag, which is still
  // wrong.
  EXPECT_EQ(Extract("gone").Code, 1);
}

TEST_F(BuiltSetModesTest, ShowGivesTheBodyExactlyOrSaysWhyNot) {
  // The length is given because of the NUL inside, where a plain conversion would stop after five
  // bytes.
  const std::string binary("\x1b[31m\0\xff|W@X@\r\n", 13);
  BuildMenuSet("NAME", {{9, binary}});
  Output shown = Show(9);
  EXPECT_EQ(shown.Code, 0);
  EXPECT_EQ(shown.Out, binary);
  EXPECT_EQ(Show(500).Out, "z");

  shown = Show(3);
  EXPECT_EQ(shown.Code, 1);
  EXPECT_EQ(shown.Out, "");
  EXPECT_EQ(shown.Err, "tamzorin: NAME.DSI: entry 3 (5003) is not in the menu set\n");
  // Entry 9 was appended at 44, so this cut removes it whole and leaves the first three entries as
  // they were.
  fs::resize_file("NAME.DSP", 44);
  shown = Show(9);
  EXPECT_EQ(shown.Code, 1);
  EXPECT_EQ(shown.Err, "tamzorin: NAME.DSI: entry 9 (5009): outside the data file\n");
  EXPECT_EQ(Show(4).Out, "prompt-body");  // other entries still show
}

TEST_F(BuiltSetModesTest, CompactKeepsOneCopyOfEachEntryInEntryOrder) {
  // The second build doubles the data to 88 bytes, and its first 44 are no longer pointed at:
  // those are what compaction reclaims.
  BuildMenuSet("NAME", kSmallSet);
  // Two slots at one entry keep sharing it.
  PatchFile("NAME.DSI", 7 * 8, Int32Bytes(11) + Int32Bytes(44 + 14));
  fs::permissions("NAME.DSP", fs::perms(0640));
  std::map<int, std::string> bodies;
  // The bodies are read before compaction, to be compared with what the moved slots give
  // afterwards.
  for (int entry : {2, 4, 7, 500}) bodies[entry] = Show(entry).Out;
  Output compacted = Compact();
  EXPECT_EQ(compacted.Code, 0) << compacted.Err;
  EXPECT_EQ(compacted.Out, "NAME.DSP: 44 bytes reclaimed, 44 bytes left\n");
  // Entry 4's live copy was at 44 + 14 = 58; both slots now point at 14, so the shared entry was
  // moved once and not doubled.
  EXPECT_EQ(Verify().Out,
            "NAME.DSI: entries 4, 7 (5004, 5007) share the entry at byte 14 of "
            "NAME.DSP\n");
  EXPECT_EQ(List().Out,
            "2\t-\t5\t0\tok\n"
            "4\t-\t11\t14\tok\n"
            "7\t-\t11\t14\tok\n"
            "500\t-\t1\t34\tok\n"
            "NAME.DSP: 44 bytes, 0 of them in no entry that a slot points at\n");
  for (const auto& [entry, body] : bodies) EXPECT_EQ(Show(entry).Out, body) << entry;
  EXPECT_EQ(fs::status("NAME.DSP").permissions(), fs::perms(0640));
  // No working file of the compaction may remain beside the pair.
  EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"NAME.DSI", "NAME.DSP"}));
}

TEST_F(BuiltSetModesTest, CompactChangesNothingWhenItCannot) {
  // Old copies give compaction something to remove, so unchanged bytes show that it really
  // stopped.
  BuildMenuSet("NAME", kSmallSet);
  const std::string data = ReadFileBytes("NAME.DSP");
  const std::string index = ReadFileBytes("NAME.DSI");
  auto unchanged = [&] {
    EXPECT_EQ(ReadFileBytes("NAME.DSP"), data);
    EXPECT_EQ(ReadFileBytes("NAME.DSI"), index);
    EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"NAME.DSI", "NAME.DSP"}));
  };
  // The holder goes at the end of each pass, so the next kind of lock meets a free file.
  for (LockKind kind : {LockKind::FlockCommand, LockKind::Flock, LockKind::Ofd, LockKind::Posix}) {
    LockHolder holder("NAME.DSP", kind);
    // Without the lock Compact would succeed and spoil the set for the later checks, so the test
    // ends here.
    ASSERT_TRUE(holder.Locked());
    Output busy = Compact();
    EXPECT_EQ(busy.Code, 1);
    EXPECT_EQ(busy.Err,
              "tamzorin: NAME.DSP: in use by another program, or read-only (DOS error 5)\n");
    unchanged();
  }
  fs::permissions("NAME.DSI", fs::perms::owner_read);
  EXPECT_EQ(Compact().Err, "tamzorin: NAME.DSI: Permission denied (DOS error 5)\n");
  unchanged();
  // Write permission comes back so that the next refusal can only come from the flags.
  fs::permissions("NAME.DSI", fs::perms(0644));

  // Byte 66 is the flag of entry 4's live copy. The old copy of entry 2 is damaged as well, yet
  // only entry 4 is reported: verification follows the slots.
  PatchFile("NAME.DSP", 44 + 14 + 8, "\x01");
  PatchFile("NAME.DSP", 8, "\x01");  // an old copy: no slot points at it
  Output refused = Compact();
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err,
            "tamzorin: NAME.DSI: entry 4 (5004): flag not 0: 1\n"
            "tamzorin: NAME.DSP: not compacted: the menu set does not verify\n");
}

}  // namespace
}  // namespace menuset
