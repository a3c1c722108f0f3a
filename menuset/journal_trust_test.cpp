// A compaction journal that the board account could have put beside a set root builds:
// the real tamzorin binary trusts only its own kind, and never reads more of the data
// file than the journal's own index says its entries hold.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "menuset/compaction_journal.h"
#include "testing/board_account.h"
#include "testing/kill_points.h"
#include "testing/tamzorin_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournal = "MAIN.DSP-journal";
constexpr const char* kLeftAlone =
    "tamzorin: MAIN.DSP-journal: not a journal of this program's, left alone: ";

// MAIN.DSP-journal as a compaction writes it.
void WriteJournal(const CompactionJournal& journal) {
  dos::File data;
  ASSERT_EQ(data.OpenExisting("MAIN.DSP", dos::kModeRead), dos::kOk);
  ASSERT_EQ(WriteCompactionJournal("MAIN.DSP", data, journal), dos::kOk);
}

// A whole journal that would switch MAIN to an empty index: its data length 0 fits
// any data file.
void WriteEmptyingJournal() {
  WriteJournal({0, RunningChecksum().Value(), std::vector<uint8_t>(kIndexSize, 0)});
}

class JournalTrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
    BoardAccount::Owns(folder_.Path());
    WriteFileBytes("5002", "alpha");
    ASSERT_EQ(RunTamzorinWith({"--quiet", "MAIN"}).ExitCode, 0);
  }
  TempFolder folder_;
};

struct Planted {
  const char* What;
  std::function<bool()> Plant;
};

// Each journal is left where it is, told, and the set read and built as it stands.
TEST_F(JournalTrustTest, AJournalOfAnotherAccountIsLeftAloneAndTold) {
  const std::vector<Planted> cases = {
      {"another account's",
       [] { return chown(kJournal, BoardAccount::kUid, BoardAccount::kGid) == 0; }},
      {"a second link", [] { return link(kJournal, "kept") == 0; }},
      {"another account's link",
       [] {
         fs::rename(kJournal, "kept");
         return BoardAccount::PlantLink("kept", kJournal);
       }},
      {"a FIFO", [] { return BoardAccount::PlantFifo(kJournal); }},
  };
  for (const Planted& planted : cases) {
    SCOPED_TRACE(planted.What);
    if (std::string(planted.What) != "a FIFO") WriteEmptyingJournal();
    ASSERT_TRUE(planted.Plant());
    for (const std::vector<std::string>& mode :
         std::vector<std::vector<std::string>>{{"--list", "MAIN"}, {"--quiet", "MAIN"}}) {
      const RunResult run = RunTamzorinWith(mode);
      EXPECT_EQ(run.ExitCode, 0) << mode[0] << run.Err;
      EXPECT_NE(run.Err.find(kLeftAlone), std::string::npos) << mode[0] << run.Err;
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(kJournal)));
    EXPECT_EQ(MenuSet("MAIN").Entry(2), "alpha");
    fs::remove(kJournal);
    fs::remove("kept");
  }
}

// The set's own owner may leave a journal: that one is finished as ours.
TEST_F(JournalTrustTest, AJournalOfTheSetsOwnerIsFinished) {
  WriteEmptyingJournal();
  for (const char* name : {"MAIN.DSP", "MAIN.DSI", kJournal})
    ASSERT_EQ(chown(name, BoardAccount::kUid, BoardAccount::kGid), 0);
  const RunResult run = RunTamzorinWith({"--list", "MAIN"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err.find(kLeftAlone), std::string::npos) << run.Err;
  EXPECT_FALSE(fs::exists(kJournal));
  EXPECT_FALSE(MenuSet("MAIN").Entry(2));
}

// A journal of the set's owner that names 4 GiB of a sparse data file, and one whose
// index names an entry of 2 GiB there: neither costs a read of the data it names.
TEST_F(JournalTrustTest, AJournalNamingASparseDataFileReadsNoneOfIt) {
  if (!KillPoints::Available()) GTEST_SKIP() << KillPoints::SkipReason();
  const std::string index = ReadFileBytes("MAIN.DSI");
  std::vector<uint8_t> bigEntry(kIndexSize, 0);
  const auto slot = EncodeIndexSlot({0x7FFFFF00, 0});
  std::copy(slot.begin(), slot.end(), bigEntry.begin() + 2 * kIndexSlotSize);
  const std::vector<CompactionJournal> journals = {
      {int64_t{4} << 30, 0, std::vector<uint8_t>(index.begin(), index.end())},
      {kEntryHeaderSize + int64_t{0x7FFFFF00}, 0, bigEntry},
  };
  fs::resize_file("MAIN.DSP", std::uintmax_t{4} << 30);
  ASSERT_EQ(chown("MAIN.DSP", BoardAccount::kUid, BoardAccount::kGid), 0);
  for (const CompactionJournal& journal : journals) {
    WriteJournal(journal);
    ASSERT_EQ(chown(kJournal, BoardAccount::kUid, BoardAccount::kGid), 0);
    StartedProgram("/usr/bin/strace", "strace",
                   {{"-qq", "-o", "trace.log", "-e", "trace=pread64,read", TAMZORIN_BINARY,
                     "--verify", "MAIN"},
                    ""})
        .Wait();
    std::ifstream log("trace.log");
    long long bytesRead = 0;
    for (std::string line; std::getline(log, line);)
      if (std::size_t equals = line.rfind("= "); equals != std::string::npos)
        bytesRead += std::max(0LL, std::atoll(line.c_str() + equals + 2));
    EXPECT_LT(bytesRead, 1 << 20);
    EXPECT_FALSE(fs::exists(kJournal));  // not a journal of this data file
  }
}

}  // namespace
}  // namespace menuset
