/*
 * Checks on real files how a journal found beside the object file is finished, refused or left
 * alone. The fixture writes a whole journal for exchanging positions 1 and 3 of five records. The
 * completion tests put the object file into some stage of that exchange, call
 * CompleteJournalledExchange and compare its code, the file and the journal. Parameterised suites
 * run one body over several cases: where the sort was killed, how journal and file fail to match,
 * and what stands at the journal's name. In the cases that must change nothing, the state to
 * compare with is read after the set-up and before the call.
 */
#include "store/exchange_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dos_errors.h"
#include "store/write_lock.h"
#include "testing/board_account.h"
#include "testing/lock_holder.h"
#include "testing/object_records.h"
#include "testing/old_sort_journal.h"
#include "testing/temp_folder.h"

namespace store {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournal = "langfile.dat-journal";

// The cast wraps at 256, and records of two seeds differ at every offset, so a byte from the wrong
// record shows wherever it lands. At offset 20, seed 1 gives 261 - 256 = 5 and seed 3 gives 7.
LanguageObject Patterned(uint8_t seed) {
  LanguageObject object;
  for (std::size_t i = 0; i < kObjectSize; ++i)
    object.Bytes[i] = static_cast<uint8_t>(seed + i * 13);
  return object;
}

// The first bytes of one record, the rest of another: a write cut short.
LanguageObject Torn(const LanguageObject& head, const LanguageObject& tail, std::size_t at) {
  // Torn(B, A, 600) has bytes 0 to 599 from B and 600 to 1050 from A. at must not exceed
  // kObjectSize, since copy_n checks no bounds.
  LanguageObject object = tail;
  std::copy_n(head.Bytes.begin(), at, object.Bytes.begin());
  return object;
}

// The journal is the same at every stage of an exchange, so the constructor writes it once; a test
// picks the stage by what it gives StoreWith.
class ExchangeJournalTest : public ::testing::Test {
 public:  // the foreign journal cases spoil the fixture's file
  // Five records; the journalled exchange is of positions 1 and 3.
  ExchangeJournalTest() {
    for (uint8_t r = 0; r < 5; ++r) Records.push_back(Patterned(r));
    A = Records[1];
    B = Records[3];
    WriteOldJournal(kObjectFileName, 1, A, 3, B);
    Exchanged = Records;
    std::swap(Exchanged[1], Exchanged[3]);
  }

  // The other three records stay as in Records, so comparing the whole file also shows a write to
  // a wrong position.
  void StoreWith(const LanguageObject& atFirst, const LanguageObject& atSecond) {
    std::vector<LanguageObject> stored = Records;
    stored[1] = atFirst;
    stored[3] = atSecond;
    WriteFileBytes(kObjectFileName, RecordBytes(stored));
  }
  std::string Stored() const { return ReadFileBytes(kObjectFileName); }

  TempFolder Folder;
  std::vector<LanguageObject> Records, Exchanged;
  LanguageObject A, B;
};

TEST_F(ExchangeJournalTest, IsNamedAfterTheFileAsSpelledOnDisk) {
  EXPECT_EQ(fs::file_size(kJournal), kJournalSize);
  WriteFileBytes("LANGFILE.DAT", "");
  EXPECT_EQ(JournalName("langfile.dat"), "LANGFILE.DAT-journal");
}

struct Moment {
  const char* Name;
  int First;   // record at position 1: 0 for a, 1 for b, 2 for torn b over a
  int Second;  // record at position 3: 0 for b, 1 for a, 2 for torn a over b
};

class KilledAtTest : public ExchangeJournalTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(KilledAtTest, CompletingGivesTheExchangedRecordsAndDropsTheJournal) {
  // Moment's numbers index these arrays. InTheFirstWrite is {2, 0}: position 1 holds 600 bytes of
  // B and then 451 of A, while position 3 still holds B. The result must be B at 1 and A at 3 from
  // every start.
  const LanguageObject firstStates[] = {A, B, Torn(B, A, 600)};
  const LanguageObject secondStates[] = {B, A, Torn(A, B, 4)};
  StoreWith(firstStates[GetParam().First], secondStates[GetParam().Second]);
  EXPECT_EQ(CompleteJournalledExchange(kObjectFileName), dos::kOk);
  // Comparing inside EXPECT_TRUE keeps a failure from printing 5255 bytes of binary data twice, as
  // EXPECT_EQ would.
  EXPECT_TRUE(Stored() == RecordBytes(Exchanged));
  EXPECT_FALSE(fs::exists(kJournal));
}

// The pairs follow the order of the writes, position 1 before position 3, so none has the second
// write done and the first missing.
INSTANTIATE_TEST_SUITE_P(EveryMomentOfAnExchange, KilledAtTest,
                         ::testing::Values(Moment{"BeforeTheFirstWrite", 0, 0},
                                           Moment{"InTheFirstWrite", 2, 0},
                                           Moment{"BetweenTheWrites", 1, 0},
                                           Moment{"InTheSecondWrite", 1, 2},
                                           Moment{"AfterTheSecondWrite", 1, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct Foreign {
  const char* Name;
  // A plain function pointer takes only lambdas that capture nothing, so the fixture is handed in
  // as an argument.
  void (*Spoil)(ExchangeJournalTest&);
};

class ForeignJournalTest : public ExchangeJournalTest,
                           public ::testing::WithParamInterface<Foreign> {};

TEST_P(ForeignJournalTest, IsKeptAsideAndTheFileLeftAsItIs) {
  // Position 1 is already overwritten, so A survives only in the journal. Spoil comes after this
  // because a case may store other records or shorten the file.
  StoreWith(B, B);
  GetParam().Spoil(*this);
  const std::string before = Stored();
  const std::string journal = ReadFileBytes(kJournal);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CompleteJournalledExchange(kObjectFileName), dos::kOk);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("kept as langfile.dat-journal.kept-1"),
            std::string::npos);
  EXPECT_TRUE(Stored() == before);
  EXPECT_FALSE(fs::exists(kJournal));
  EXPECT_TRUE(ReadFileBytes(std::string(kJournal) + ".kept-1") == journal);
}

// The first two cases damage the journal: half of 2126 bytes leaves 1063. The last two leave it
// whole and change the object file: position 3 holds neither A nor B, or the file ends after
// position 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignJournalTest,
    ::testing::Values(
        Foreign{"TornWrite",
                [](ExchangeJournalTest&) { fs::resize_file(kJournal, kJournalSize / 2); }},
        Foreign{"BadChecksum",
                [](ExchangeJournalTest&) {
                  std::string bytes = ReadFileBytes(kJournal);
                  // The records start at 8 + 4 + 4 = 16, so this flips a bit in byte 684 of the
                  // first one. Size, mark and positions stay right; the checksum no longer fits.
                  bytes[700] ^= 1;
                  WriteFileBytes(kJournal, bytes);
                }},
        Foreign{"OtherRecordsThere",
                [](ExchangeJournalTest& t) { t.StoreWith(t.A, Patterned(99)); }},
        Foreign{"FileShorterThanItsPositions",
                [](ExchangeJournalTest&) { fs::resize_file(kObjectFileName, 3 * kObjectSize); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ExchangeJournalTest, IsLeftAloneWhileAnotherProcessHoldsTheFileOrItCannotBeWritten) {
  StoreWith(B, B);
  const std::string before = Stored();
  {
    LockHolder sort(kObjectFileName, LockKind::Ofd);
    ASSERT_TRUE(sort.Locked());
    // kOk does not mean that the exchange was finished: here it was left to the lock's holder. The
    // two checks after the second attempt cover this one too.
    EXPECT_EQ(CompleteJournalledExchange(kObjectFileName), dos::kOk);
  }
  chmod(kObjectFileName, 0444);
  EXPECT_EQ(CompleteJournalledExchange(kObjectFileName), dos::kAccessDenied);
  EXPECT_TRUE(Stored() == before);
  EXPECT_TRUE(fs::exists(kJournal));

  // A refusal is not final: the same journal finishes the exchange once the file can be written.
  chmod(kObjectFileName, 0644);
  EXPECT_EQ(CompleteJournalledExchange(kObjectFileName), dos::kOk);
  EXPECT_TRUE(Stored() == RecordBytes(Exchanged));
}

}  // namespace

// What another account may put at the journal's name, or a journal the run cannot
// read. One that is not ours is left alone, told, and the file written as if it were
// not there; one the run cannot read stays, told, and holds every write back. Nothing
// is ever written through a link, nor is a FIFO waited on.
struct Planted {
  const char* Name;
  bool (*Plant)();  // at kJournal, beside a half-done exchange
  // The expected message after the program's and the journal's names; it is compared whole, so a
  // second line would fail the test.
  const char* Told;
  dos::Error Finished;
};

// GoogleTest finds this by the argument's namespace, so it must stay in the same one as Planted;
// otherwise a case would be printed as raw bytes.
void PrintTo(const Planted& planted, std::ostream* os) {
  *os << planted.Name;
}

class UntrustedJournalTest : public ExchangeJournalTest,
                             public ::testing::WithParamInterface<Planted> {};

TEST_P(UntrustedJournalTest, IsNeitherTrustedNorThrownAway) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  const Planted& planted = GetParam();
  StoreWith(B, B);  // the first write of the exchange done: A is only in the journal
  BoardAccount::Owns(Folder.Path());
  ASSERT_EQ(chown(kObjectFileName, BoardAccount::kUid, BoardAccount::kGid), 0);
  // This frees the journal's name for Plant and keeps a whole journal for the cases to link to or
  // copy.
  fs::rename(kJournal, "whole-journal");
  ASSERT_TRUE(planted.Plant());
  const std::string before = Stored();
  const std::string whole = ReadFileBytes("whole-journal");
  // lstat looks at the entry itself, not at a link's target, and opens nothing: reading a FIFO
  // would wait for a writer. The inode number shows whether the entry was replaced by another of
  // the same kind and size.
  const auto entry = [] {
    struct stat info {};
    lstat(kJournal, &info);
    return std::make_tuple(info.st_mode, info.st_ino, info.st_size);
  };
  const auto plantedEntry = entry();
  testing::internal::CaptureStderr();
  const bool finished = BoardAccount::Run(
      [&planted] { return CompleteJournalledExchange(kObjectFileName) == planted.Finished; });
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(finished);
  EXPECT_EQ(told, std::string("langfiler: langfile.dat-journal: ") + planted.Told + "\n");
  EXPECT_TRUE(Stored() == before);
  EXPECT_EQ(entry(), plantedEntry);
  // In the two link cases this is the file that a write through the journal's name would have
  // changed.
  EXPECT_TRUE(ReadFileBytes("whole-journal") == whole);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UntrustedJournalTest,
    ::testing::Values(
        Planted{"Link", [] { return symlink("whole-journal", kJournal) == 0; },
                "not a regular file; left alone", dos::kOk},
        Planted{"Fifo", [] { return mkfifo(kJournal, 0666) == 0; },
                "not a regular file; left alone", dos::kOk},
        Planted{"HardLink", [] { return link("whole-journal", kJournal) == 0; },
                "has more than one link; left alone", dos::kOk},
        Planted{"AnotherAccounts",
                [] {
                  // A copy is a new file with one link, so the owner is the only thing wrong with
                  // it.
                  fs::copy_file("whole-journal", kJournal);
                  return chown(kJournal, BoardAccount::kUid + 1, BoardAccount::kGid) == 0;
                },
                "belongs to another account; left alone", dos::kOk},
        Planted{"RootsUnderUmask077",
                [] {
                  // The copy belongs to the account running the test, and mode 0600 leaves the
                  // board account no right to read it.
                  fs::copy_file("whole-journal", kJournal);
                  return chmod(kJournal, 0600) == 0;
                },
                "cannot be read: Permission denied (DOS error 5); langfile.dat is not changed "
                "until it can be",
                dos::kUnreadJournal}),
    [](const auto& info) { return std::string(info.param.Name); });

// The journal is named after the file a link leads to only where the link would be
// followed: another account's link must not put a journal beside a file of root's.
TEST(PlantedJournalTest, IsNamedAfterALinksTargetOnlyWhenTheLinkIsFollowed) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  TempFolder folder;
  ProtectedFiles protectedFiles;
  BoardAccount::Owns(folder.Path());
  ASSERT_TRUE(BoardAccount::PlantLink(protectedFiles.Passwd(), kObjectFileName));
  EXPECT_EQ(JournalName(kObjectFileName), std::string(kObjectFileName) + "-journal");
  // This link is made by the test's own account and is followed, so the journal's name takes the
  // target's folder and file name instead of mine.dat.
  fs::create_directory("real");
  WriteFileBytes("real/board.dat", "");
  fs::create_symlink("real/board.dat", "mine.dat");
  EXPECT_EQ(JournalName("mine.dat"), (fs::canonical("real") / "board.dat-journal").string());
}

}  // namespace store
