/*
 * Reads a small menu set back after damaging its real files and compares what the reader reports.
 * The fixture builds a set whose byte layout is known, a test cuts, patches, renames or removes
 * NAME.DSP or NAME.DSI, and Read then opens data_ and collects messages in err_. Slot states are
 * compared as text, and the bytes that no slot covers as a number worked out from the layout.
 */
#include "menuset/menu_set_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/dos_errors.h"
#include "testing/menu_sets.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

// Entry 2 at 0 (body 5), entry 4 at 14 (body 11), entry 500 at 34 (body 1): 44 bytes.
const MenuEntries kSmallSet = {{2, "alpha"}, {4, "prompt-body"}, {500, "z"}};

class MenuSetReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { Rebuild(); }

  // Both files go before the build, because building onto an existing set appends to NAME.DSP
  // instead of starting it over; the positions 0, 14 and 34 that the tests count on hold only in a
  // fresh file.
  static void Rebuild() {
    fs::remove("NAME.DSP");
    fs::remove("NAME.DSI");
    BuildMenuSet("NAME", kSmallSet);
  }

  // Leaves data_ open after a successful read, so that a test can go on to read bodies through it.
  std::optional<MenuSetContents> Read(const std::string& name = "NAME") {
    return ReadMenuSet(name, dos::kModeRead, data_, err_);
  }

  static std::vector<std::string> States(const MenuSetContents& set) {
    std::vector<std::string> states;
    for (const UsedSlot& used : set.Used)
      states.push_back(std::to_string(used.Entry) + " " + SlotState(used));
    return states;
  }

  TempFolder folder_;
  dos::File data_;
  std::ostringstream err_;
};

TEST_F(MenuSetReaderTest, ASoundSetHasEveryUsedSlotInEntryOrder) {
  std::optional<MenuSetContents> set = Read();
  ASSERT_TRUE(set) << err_.str();
  EXPECT_EQ(States(*set), (std::vector<std::string>{"2 ok", "4 ok", "500 ok"}));
  EXPECT_EQ(set->Used[1].Slot.HeaderPosition, 14);
  EXPECT_EQ(set->DataSize, 44);
  EXPECT_EQ(set->UnreferencedBytes(), 0);
  EXPECT_TRUE(set->Sound());
  std::vector<uint8_t> body;
  ASSERT_EQ(ReadEntryBody(data_, *set->Find(4), body), dos::kOk);
  EXPECT_EQ(std::string(body.begin(), body.end()), "prompt-body");
  EXPECT_EQ(set->Find(3), nullptr);
}

TEST_F(MenuSetReaderTest, EachDamageIsToldAtItsSlot) {
  struct Case {
    const char* What;
    std::function<void()> Damage;
    std::vector<std::string> States;
    int64_t Unreferenced;
  };
  // Unreferenced is the file's length less the entries that lie inside it. Cut to 43 bytes, entry
  // 500 would end at 34 + 9 + 1 = 44, so it drops out and 43 - 34 = 9 bytes remain. Losing entry 4
  // frees 9 + 11 = 20, losing entry 2 frees 9 + 5 = 14. A wrong header size or flag frees nothing,
  // since the slot's size sets the extent. In NAME.DSI a slot starts at entry * 8, size first,
  // position 4 bytes on.
  const Case kCases[] = {
      {"data file cut by one byte",
       [] { fs::resize_file("NAME.DSP", 43); },
       {"2 ok", "4 ok", "500 outside the data file"},
       9},
      {"header size changed",
       [] { PatchFile("NAME.DSP", 14 + 4, Int32Bytes(12)); },
       {"2 ok", "4 header size differs: the header says 12", "500 ok"},
       0},
      {"flag set",
       [] { PatchFile("NAME.DSP", 8, "\x07"); },
       {"2 flag not 0: 7", "4 ok", "500 ok"},
       0},
      {"size and flag",
       [] {
         // Entry 2 starts at 0, so its header's size is at byte 4 and its flag at byte 8; both
         // must be told, the size first.
         PatchFile("NAME.DSP", 4, Int32Bytes(6));
         PatchFile("NAME.DSP", 8, "\x01");
       },
       {"2 header size differs: the header says 6, flag not 0: 1", "4 ok", "500 ok"},
       0},
      {"position before the file",
       [] { PatchFile("NAME.DSI", 4 * 8 + 4, Int32Bytes(-1)); },
       {"2 ok", "4 outside the data file", "500 ok"},
       20},
      {"negative body size",
       [] { PatchFile("NAME.DSI", 4 * 8, Int32Bytes(-11)); },
       {"2 ok", "4 outside the data file", "500 ok"},
       20},
      {"body past the end",
       [] { PatchFile("NAME.DSI", 2 * 8, Int32Bytes(0x7FFFFFFF)); },
       {"2 outside the data file", "4 ok", "500 ok"},
       14},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.What);
    Rebuild();
    c.Damage();
    std::optional<MenuSetContents> set = Read();
    ASSERT_TRUE(set) << err_.str();
    EXPECT_EQ(States(*set), c.States);
    EXPECT_EQ(set->UnreferencedBytes(), c.Unreferenced);
    EXPECT_FALSE(set->Sound());
  }
}

// Slot 500 takes bytes 4000 to 4007, so a file of 4007 bytes lacks its last byte and the partial
// slot is not read.
TEST_F(MenuSetReaderTest, AShortIndexIsNotSoundAndLosesTheSlotsItLacks) {
  fs::resize_file("NAME.DSI", 4007);
  std::optional<MenuSetContents> set = Read();
  ASSERT_TRUE(set);
  EXPECT_EQ(States(*set), (std::vector<std::string>{"2 ok", "4 ok"}));
  EXPECT_FALSE(set->Sound());
  EXPECT_EQ(IndexProblemLine(*set), "NAME.DSI: 4007 bytes, not the 4008 of 501 slots");
  std::ostringstream problems;
  WriteProblems(*set, problems);
  EXPECT_EQ(problems.str(), "NAME.DSI: 4007 bytes, not the 4008 of 501 slots\n");
}

// Entry 4 is appended at 44 and its slot moved there, which leaves the old 9 + 11 = 20 bytes
// without a slot; entries 2 and 500 keep theirs, or the count would be higher.
TEST_F(MenuSetReaderTest, RebuiltEntriesLeaveTheirOldCopiesUnreferenced) {
  BuildMenuSet("NAME", {{4, "prompt-body"}});
  std::optional<MenuSetContents> set = Read();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Find(4)->Slot.HeaderPosition, 44);
  EXPECT_EQ(set->UnreferencedBytes(), 20);
  EXPECT_TRUE(set->Sound());
}

TEST_F(MenuSetReaderTest, AReadOnlyCopyInOtherCaseIsRead) {
  fs::rename("NAME.DSP", "name.dsp");
  fs::rename("NAME.DSI", "Name.Dsi");
  fs::permissions("name.dsp", fs::perms::owner_read);
  fs::permissions("Name.Dsi", fs::perms::owner_read);
  std::optional<MenuSetContents> set = Read();
  ASSERT_TRUE(set) << err_.str();
  EXPECT_TRUE(set->Sound());
  EXPECT_EQ(set->DataName, "NAME.DSP");
}

TEST_F(MenuSetReaderTest, UnreadableSetsAreErrorsNamingTheFile) {
  struct Case {
    const char* What;
    std::function<void()> Damage;
    std::string Name;
    std::string Error;
  };
  // 76 characters plus ".DSP" make 80, one over the limit. The explicit length 5 keeps the NUL
  // inside the name, which would otherwise end at "NA".
  const Case kCases[] = {
      {"no data file", [] { fs::remove("NAME.DSP"); }, "NAME",
       "tamzorin: NAME.DSP: No such file or directory (DOS error 2)\n"},
      {"no index", [] { fs::remove("NAME.DSI"); }, "NAME",
       "tamzorin: NAME.DSI: No such file or directory (DOS error 2)\n"},
      {"no folder", [] {}, "gone/NAME",
       "tamzorin: gone/NAME.DSP: No such file or directory (DOS error 3)\n"},
      {"name too long", [] {}, std::string(76, 'n'),
       "tamzorin: the menu file name is too long: " + std::string(76, 'n') +
           ".DSP must be at most 79 characters\n"},
      {"name with NUL", [] {}, std::string("NA\0ME", 5),
       "tamzorin: the menu file name holds a NUL byte\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.What);
    Rebuild();
    c.Damage();
    err_.str("");
    EXPECT_FALSE(Read(c.Name));
    EXPECT_EQ(err_.str(), c.Error);
  }
}

}  // namespace
}  // namespace menuset
