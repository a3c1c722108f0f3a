/*
 * Runs the menu's sort on real record files in a temporary folder and checks the bytes left on
 * disk, the message on row 20 and the way a failing run ends. Subclasses of ObjectFile stand
 * between the sort and the file to count steps, return error codes, raise signals or plant a link.
 * ModelSort repeats the algorithm in memory to give the expected order. Runs that must exit or die
 * do so in a child process, after which the parent inspects the file. The step numbers given to
 * the probes rest on two reads per comparison and two writes per exchange.
 */
#include "manager/sort_objects.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "manager/main_menu.h"
#include "manager/object_list.h"
#include "manager/record_editor.h"
#include "platform/dos_errors.h"
#include "screenkit/key_codes.h"
#include "store/exchange_journal.h"
#include "store/sort_key.h"
#include "testing/killed_file.h"
#include "testing/lock_holder.h"
#include "testing/object_records.h"
#include "testing/old_sort_journal.h"
#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"
#include "testing/small_tmpfs.h"
#include "testing/temp_folder.h"

using screenkit::Attribute;
using screenkit::BarMenu;
using screenkit::CellScreen;
using screenkit::Kit;
namespace key = screenkit::key;
using store::JournalName;
using store::kObjectFileName;
using store::LanguageObject;
using store::ObjectFile;
using store::Position;
using store::SortObjectFile;
using store::TextField;

namespace manager {

namespace {

// Sets all three texts, so an argument left out gives an empty field, which sorts before any text
// under orders 1 and 2.
LanguageObject Record(std::string_view language, std::string_view menuPath = "",
                      std::string_view description = "") {
  LanguageObject object;
  object.SetText(TextField::Language, language);
  object.SetText(TextField::MenuPath, menuPath);
  object.SetText(TextField::Description, description);
  return object;
}

// Counts the steps and fails the chosen read or write (1-based) with a code; notes
// what the terminal showed on row 20 when the sort began to read.
class ProbedFile : public ObjectFile {
 public:
  // The terminal is kept by reference and must outlive the probe.
  explicit ProbedFile(const ScriptedTerminal& terminal)
      : ObjectFile(kObjectFileName), terminal_(terminal) {}

  // FailCount is both the switch and the code returned: 0 lets the real count through, 5 makes the
  // call fail with 5. FailRead and FailWrite hold call numbers instead and share FailCode.
  int Count(int32_t& count) override { return FailCount ? FailCount : ObjectFile::Count(count); }
  int Read(Position position, LanguageObject& object) override {
    // Takes what the terminal was last shown, not the kit's own screen, so it proves that the
    // message went out before the first record was read. Columns 30 to 47 are 18 cells, the length
    // of " 3 records sorted ".
    if (++Reads == 1) MessageAtFirstRead = RowText(terminal_.LastShown(), 20, 30, 47);
    return Reads == FailRead ? FailCode : ObjectFile::Read(position, object);
  }
  int Write(Position position, const LanguageObject& object) override {
    // The failing call is counted but writes nothing: with FailWrite at 4, three writes reach the
    // file and the second exchange stays half done.
    ++Writes;
    return Writes == FailWrite ? FailCode : ObjectFile::Write(position, object);
  }

  int Reads = 0, Writes = 0;
  // The counters are raised before they are compared, so calls number from 1 and a 0 here fails
  // none.
  int FailRead = 0, FailWrite = 0, FailCount = 0, FailCode = 0;
  std::string MessageAtFirstRead;

 private:
  const ScriptedTerminal& terminal_;
};

class SortObjectsTest : public ::testing::Test {
 protected:
  // In the fast style the child is forked from the test as it stands, with its probe settings and
  // its folder, so the parent can check the very file the child worked on.
  SortObjectsTest() { GTEST_FLAG_SET(death_test_style, "fast"); }

  // The tail goes in raw behind the last record, for a file that does not end with a whole record.
  void Store(const std::vector<LanguageObject>& records, const std::string& tail = "") {
    WriteFileBytes(kObjectFileName, RecordBytes(records) + tail);
  }
  std::string Stored() const { return ReadFileBytes(kObjectFileName); }

  TempFolder folder_;
  // Must stay declared before kit_ and file_, which are built from it: members are constructed in
  // this order and destroyed in reverse.
  ScriptedTerminal terminal_;
  Kit kit_{terminal_};
  ProbedFile file_{terminal_};
};

// Three records give a single gap of 1. Beta and Gamma stay, Gamma and Alpha change places, then
// Beta and Alpha do. Three comparisons of two reads make 6, and two exchanges of two writes make
// 4.
TEST_F(SortObjectsTest, BetaGammaAlphaTakesThreeComparisonsAndTwoExchanges) {
  Store({Record("Beta"), Record("Gamma"), Record("Alpha")});
  SortObjects(kit_, 1, file_);
  EXPECT_EQ(file_.Reads, 6);
  EXPECT_EQ(file_.Writes, 4);
  EXPECT_EQ(Stored(), RecordBytes({Record("Alpha"), Record("Beta"), Record("Gamma")}));
  EXPECT_EQ(file_.MessageAtFirstRead, " 3 records sorted ");
  EXPECT_TRUE(RowHasAttr(kit_.Screen(), 20, 30, 47, Attribute(15, 1)));
}

TEST_F(SortObjectsTest, OrderedOrEqualRecordsAreNeverWritten) {
  for (uint8_t order : {1, 2, 3}) {
    // One list in order under all three keys. Languages rise by byte value, so Zulu comes before
    // alpha; menu paths do the same; and by filled fields the keys run 0, 0, 1, 3, 3, 3. The first
    // two records differ only in Description, so exchanging equal keys would show.
    std::vector<LanguageObject> sorted = {Record("", "", "x"),    Record("", "", "y"),
                                          Record("", "Menu"),     Record("Alpha", "Menu"),
                                          Record("Zulu", "Path"), Record("alpha", "path")};
    Store(sorted);
    ProbedFile probe(terminal_);
    SortObjects(kit_, order, probe);
    EXPECT_EQ(probe.Writes, 0) << "order " << int(order);
    EXPECT_GT(probe.Reads, 0);
    EXPECT_EQ(Stored(), RecordBytes(sorted));
  }
}

TEST_F(SortObjectsTest, SmallFilesShowTheirCountAndMoveNothing) {
  // The first gap is half the count, which is 0 for both sizes, so no record is read, yet the
  // count is still reported.
  for (int n : {0, 1}) {
    std::vector<LanguageObject> records(n, Record("Only"));
    Store(records);
    ProbedFile probe(terminal_);
    SortObjects(kit_, 1, probe);
    EXPECT_EQ(RowText(kit_.Screen(), 20, 30, 47), " " + std::to_string(n) + " records sorted ");
    EXPECT_EQ(probe.Reads + probe.Writes, 0);
  }
}

TEST_F(SortObjectsTest, AFileInUseIsNamedAsOnDiskAndLeftAsItWas) {
  const std::string bytes = RecordBytes({Record("Beta"), Record("Alpha")});
  WriteFileBytes("Langs.DAT", bytes);
  LockHolder other("Langs.DAT", LockKind::Ofd);
  ASSERT_TRUE(other.Locked());
  // Opened under another spelling than the one on disk, which is the one the message must show.
  // That message fills 21 cells, columns 30 to 50.
  ObjectFile given("LANGS.dat");
  SortObjects(kit_, 1, given);
  EXPECT_EQ(RowText(kit_.Screen(), 20, 30, 50), " Langs.DAT is in use ");
  EXPECT_TRUE(ReadFileBytes("Langs.DAT") == bytes);
}

TEST_F(SortObjectsTest, MissingOrReadOnlyFileIsLeftAlone) {
  const CellScreen before = kit_.Screen();
  // Sorting a missing file must not create it.
  SortObjects(kit_, 1);
  EXPECT_FALSE(dos::EntryExists(kObjectFileName));

  std::string bytes = RecordBytes({Record("b"), Record("a")});
  WriteFileBytes(kObjectFileName, bytes);
  chmod(kObjectFileName, 0444);
  SortObjects(kit_, 1);
  EXPECT_EQ(Stored(), bytes);
  // Compared with the screen from before both calls, so neither the missing nor the read-only file
  // may leave a message.
  EXPECT_EQ(RowText(kit_.Screen(), 20), RowText(before, 20));
}

// The algorithm as written down, on records in memory, with its own key order.
void ModelSort(std::vector<LanguageObject>& records, uint8_t order) {
  // Order 3 makes a digit from which fields are filled: 1 for a menu path plus 2 for a language.
  // Neither gives '0', a path alone '1', a language alone '2', both '3'.
  auto key = [order](const LanguageObject& r) -> std::string {
    if (order == 1) return r.Text(TextField::Language);
    if (order == 2) return r.Text(TextField::MenuPath);
    return std::string(1, static_cast<char>('0' + (r.IsEmpty(TextField::MenuPath) ? 0 : 1) +
                                            (r.IsEmpty(TextField::Language) ? 0 : 2)));
  };
  // True only when b comes strictly before a, so equal keys never change places. Bytes are
  // compared unsigned; as signed characters, \x82 and \xE9 would sort before the ASCII letters
  // where char is signed.
  auto greater = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
  };
  const int n = static_cast<int>(records.size());
  // A Shell sort with the gap halved down to 1: 333 records take 166, 83, 41, 20, 10, 5, 2 and 1.
  // It is not stable, so records with equal keys end where the exchanges put them. Another gap
  // sequence here would still sort, but would fail the byte comparisons with the stored file.
  for (int gap = n / 2; gap > 0; gap /= 2)
    for (int i = gap; i < n; ++i)
      for (int j = i - gap; j >= 0 && greater(key(records[j]), key(records[j + gap])); j -= gap)
        std::swap(records[j], records[j + gap]);
}

std::vector<LanguageObject> RandomRecords(int n, unsigned seed) {
  // Repeated texts make equal keys common. The others try a prefix (Alp, Alpha), a trailing blank,
  // upper against lower case, and bytes above 127.
  static const char* const kTexts[] = {"",     "",     "A",         "Alpha", "Alp", "alpha",
                                       "Zulu", "Zulu", "\xE9t\xE9", "\x82",  "a b", "Alpha "};
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, std::size(kTexts) - 1);
  std::vector<LanguageObject> records;
  // The number in Description makes records with equal keys distinct, so their final order can be
  // checked too.
  for (int r = 0; r < n; ++r)
    records.push_back(Record(kTexts[pick(random)], kTexts[pick(random)], "#" + std::to_string(r)));
  return records;
}

TEST_F(SortObjectsTest, EachKeyOrdersAsTheModelAndLeavesTheTrailingPiece) {
  const std::string tail(500, '\x5A');
  for (uint8_t order : {1, 2, 3}) {
    std::vector<LanguageObject> records = RandomRecords(333, order);
    // Stored before ModelSort reorders the same vector in place: the file gets the unsorted
    // records and the vector becomes the expected result.
    Store(records, tail);
    ModelSort(records, order);
    SortObjects(kit_, order);
    EXPECT_TRUE(Stored() == RecordBytes(records) + tail) << "order " << int(order);
  }
}

struct Fault {
  const char* Name;
  // FailCount is an error code, FailRead and FailWrite are call numbers, and 0 switches any of
  // them off. Code is what the failing read or write returns and the exit code the run must end
  // with.
  int FailCount, FailRead, FailWrite, Code;
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages
// instead of the object's bytes.
void PrintTo(const Fault& fault, std::ostream* os) {
  *os << fault.Name;
}

class SortFaultTest : public SortObjectsTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(SortFaultTest, EndsWithTheReportAndLosesNoRecord) {
  const Fault& fault = GetParam();
  std::vector<LanguageObject> records = RandomRecords(40, 7);
  Store(records);
  file_.FailCount = fault.FailCount;
  file_.FailRead = fault.FailRead;
  file_.FailWrite = fault.FailWrite;
  file_.FailCode = fault.Code;
  // The step's name is left open, since it differs between the faults, but the code, the file's
  // name and some reason must be there.
  std::string report = "^Runtime error " + std::to_string(fault.Code) +
                       " at [A-Za-z]+\\.\nlangfiler: langfile\\.dat: [^\n]+\n$";
  EXPECT_EXIT(SortObjects(kit_, 1, file_), ::testing::ExitedWithCode(fault.Code), report);
  // The original order is expected even when the fault comes after writes that succeeded, as with
  // DiskFull, where five go through before the sixth fails. The folder check then shows that no
  // copy or journal is left.
  EXPECT_EQ(Stored(), RecordBytes(records));
  EXPECT_EQ(FolderEntries(folder_.Path()), std::vector<std::string>{kObjectFileName});
}

INSTANTIATE_TEST_SUITE_P(Faults, SortFaultTest,
                         ::testing::Values(Fault{"Count", 5, 0, 0, 5},
                                           Fault{"FirstRead", 0, 1, 0, 100},
                                           Fault{"LaterRead", 0, 12, 0, 100},
                                           Fault{"FirstWriteOfExchange", 0, 0, 3, 101},
                                           Fault{"SecondWriteOfExchange", 0, 0, 4, 101},
                                           Fault{"DiskFull", 0, 0, 6, 39}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Raises a signal from inside a chosen write (1-based); the handler notes how far the
// sort had got when the signal was delivered.
class SignallingFile : public ObjectFile {
 public:
  SignallingFile(int signal, int raiseAtWrite)
      : ObjectFile(kObjectFileName), signal_(signal), raiseAt_(raiseAtWrite) {}

  int Read(Position position, LanguageObject& object) override {
    Reads = Reads + 1;
    return ObjectFile::Read(position, object);
  }
  int Write(Position position, const LanguageObject& object) override {
    int code = ObjectFile::Write(position, object);
    Writes = Writes + 1;
    // The signal is raised once the write is done and counted. If it is not held back, raise
    // returns only after the handler has run, so the handler sees the same counts as ReadsAtRaise;
    // if it is held, the handler sees later ones.
    if (Writes == raiseAt_) {
      ReadsAtRaise = Reads;
      raise(signal_);
    }
    return code;
  }

  static void Note(int) {
    // Without a probe set there is nowhere to note the delivery.
    if (g_current == nullptr) return;
    g_current->ReadsAtDelivery = g_current->Reads;
    g_current->WritesAtDelivery = g_current->Writes;
  }

  // A handler receives only the signal's number, so it finds the probe through this pointer. The
  // test sets it before installing the handler and clears it after removing the handler.
  static inline SignallingFile* g_current = nullptr;
  // The handler reads these and writes the ones below while the sort is running, hence volatile
  // sig_atomic_t.
  volatile sig_atomic_t Reads = 0, Writes = 0;
  // The -1 tells a signal that never arrived from one that arrived before any read or write.
  volatile sig_atomic_t ReadsAtRaise = -1, ReadsAtDelivery = -1, WritesAtDelivery = -1;

 private:
  int signal_, raiseAt_;
};

struct Interruption {
  const char* Name;
  int Signal;
  int RaiseAtWrite;  // odd: the first write of an exchange, even: the second
};

void PrintTo(const Interruption& interruption, std::ostream* os) {
  *os << interruption.Name;
}

class SortSignalTest : public SortObjectsTest,
                       public ::testing::WithParamInterface<Interruption> {};

TEST_P(SortSignalTest, ComesOnlyBetweenExchangesOrAfterTheSort) {
  const Interruption& interruption = GetParam();
  std::vector<LanguageObject> records = RandomRecords(40, 11);
  Store(records);
  ModelSort(records, 1);
  SignallingFile probe(interruption.Signal, interruption.RaiseAtWrite);
  SignallingFile::g_current = &probe;
  struct sigaction note {
  }, before{};
  note.sa_handler = SignallingFile::Note;
  // The earlier disposition is kept in before and put back after the sort. With Note left
  // installed, the death tests in this process that expect SIGTERM or SIGINT to kill the child
  // would fail.
  sigaction(interruption.Signal, &note, &before);
  SortObjects(kit_, 1, probe);
  sigaction(interruption.Signal, &before, nullptr);
  SignallingFile::g_current = nullptr;

  // SortObjects holds SIGHUP until it returns, so the handler notes the final totals. The other
  // signals arrive inside the write: raised at write 4, they are noted at 4 writes, with no read
  // in between.
  if (interruption.Signal == SIGHUP) {  // a lost terminal: the sort runs to its end
    EXPECT_EQ(probe.WritesAtDelivery, probe.Writes);
    EXPECT_EQ(probe.ReadsAtDelivery, probe.Reads);
  } else {  // on the copy, nothing needs to wait
    EXPECT_EQ(probe.WritesAtDelivery, interruption.RaiseAtWrite);
    EXPECT_EQ(probe.ReadsAtDelivery, probe.ReadsAtRaise);
  }
  EXPECT_TRUE(Stored() == RecordBytes(records));
}

// Killed at any step of the sort, or by a signal that ends it, the run leaves the file
// as it was and nothing beside it.
TEST_F(SortObjectsTest, AKilledSortLeavesTheFileAsItWasAndNothingBesideIt) {
  const std::vector<LanguageObject> records = RandomRecords(30, 5);
  Store(records, "tail");
  const std::string before = Stored();
  // Covers both halves of an exchange, 1 and 9 being first writes, 2 and 30 second ones. SIGKILL
  // cannot be caught, so no cleanup code runs in the child, and still nothing may be left beside
  // the file.
  for (int write : {1, 2, 9, 30}) {
    EXPECT_EXIT(
        {
          KilledFile dying(write);
          SortObjectFile(dying, 1, [](int32_t) {});
        },
        ::testing::KilledBySignal(SIGKILL), "")
        << write;
    // No handler is installed here, so these signals end the child by their default action.
    for (int signal : {SIGTERM, SIGINT}) {
      EXPECT_EXIT(
          {
            SignallingFile ended(signal, write);
            SortObjects(kit_, 1, ended);
          },
          ::testing::KilledBySignal(signal), "")
          << write;
    }
    EXPECT_TRUE(Stored() == before) << write;
    EXPECT_EQ(FolderEntries(folder_.Path()), std::vector<std::string>{kObjectFileName});
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SortSignalTest,
                         ::testing::Values(Interruption{"TermInFirstWrite", SIGTERM, 1},
                                           Interruption{"TermInSecondWrite", SIGTERM, 4},
                                           Interruption{"IntInFirstWrite", SIGINT, 7},
                                           Interruption{"QuitInSecondWrite", SIGQUIT, 2},
                                           Interruption{"HangUpInFirstWrite", SIGHUP, 3}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct Opener {
  const char* Name;
  // A plain function pointer, so the lambdas given for it cannot capture; what they need comes in
  // as arguments.
  void (*Open)(Kit& kit, ScriptedTerminal& keys);
};

void PrintTo(const Opener& opener, std::ostream* os) {
  *os << opener.Name;
}

class KilledSortTest : public SortObjectsTest, public ::testing::WithParamInterface<Opener> {};

// An older version's sort, killed between the two writes of an exchange, left record
// 3 in two places and record 7 only in its journal.
TEST_P(KilledSortTest, TheNextOpenFinishesTheExchangeAndNoRecordIsLost) {
  const std::vector<LanguageObject> records = RandomRecords(30, 5);
  std::vector<LanguageObject> halfDone = records;
  // The state after the first write of exchanging 3 and 7: place 7 already holds record 3, and
  // place 3 has not been overwritten yet.
  halfDone[7] = records[3];
  Store(halfDone);
  WriteOldJournal(kObjectFileName, 3, records[3], 7, records[7]);

  GetParam().Open(kit_, terminal_);
  // Compared without regard to order, because the Sort opener also sorts the file while the others
  // only finish the exchange.
  EXPECT_TRUE(RecordMultiset(Stored()) == RecordMultiset(RecordBytes(records)));
  EXPECT_FALSE(dos::EntryExists(JournalName(kObjectFileName)));
}

INSTANTIATE_TEST_SUITE_P(
    EveryOpener, KilledSortTest,
    ::testing::Values(Opener{"Start",
                             [](Kit& kit, ScriptedTerminal& keys) {
                               // Keys are queued before the screen opens, so that the call finds
                               // its way out and returns.
                               keys.Push({key::kEsc, key::kEnter});
                               RunMainMenu(kit);
                             }},
                      Opener{"Editor",
                             [](Kit& kit, ScriptedTerminal& keys) {
                               BarMenu menu;
                               SetUpMainMenu(kit, menu);
                               keys.Push(key::kEsc);
                               ObjectFile file(kObjectFileName);
                               EditObjects(kit, -1, file);
                             }},
                      Opener{"List",
                             [](Kit& kit, ScriptedTerminal& keys) {
                               keys.Push(key::kEsc);
                               ObjectFile file(kObjectFileName);
                               ListObjects(kit, file);
                             }},
                      Opener{"Sort", [](Kit& kit, ScriptedTerminal&) { SortObjects(kit, 1); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A real full disk, with room for the file but not for its copy: the run ends with the
// report and its reason, and the file is as it was.
TEST_F(SortObjectsTest, OnAFullDiskTheSortEndsWithTheReportAndTheFileAsItWas) {
  SmallTmpfs disk(64);
  if (!disk.Mounted()) GTEST_SKIP() << SmallTmpfs::SkipReason();
  const std::string name = (disk.Path() / "langfile.dat").string();
  std::vector<LanguageObject> records;
  // Eight records in falling order, h down to a, so the file is not already sorted.
  for (char c = 'h'; c >= 'a'; --c) records.push_back(Record(std::string(1, c)));
  WriteFileBytes(name, RecordBytes(records));
  disk.Fill(1);

  ObjectFile file(name);
  // The step named is the copying, so the run ends before any record is sorted. The report gives
  // the file's own name without its folder, although the file was opened by its full path.
  EXPECT_EXIT(SortObjects(kit_, 1, file), ::testing::ExitedWithCode(101),
              "^Runtime error 101 at CopyObjectFile\\.\n"
              "langfiler: langfile\\.dat: No space left on device \\(DOS error 101\\)\n$");
  EXPECT_TRUE(ReadFileBytes(name) == RecordBytes(records));
}

}  // namespace

// The disk itself failing (EIO) on a record's read or write ends the sort as the
// disk's read or write error, the numbers the run-time error report knows.
class FailingDiskFile : public ObjectFile {
 public:
  explicit FailingDiskFile(bool reads) : ObjectFile(kObjectFileName), reads_(reads) {}
  int Read(Position position, LanguageObject& object) override {
    // Reads and writes fail with the same code, so the 100 and 101 expected below must come from
    // the sort, which knows which of the two failed.
    return reads_ ? dos::kInputOutputError : ObjectFile::Read(position, object);
  }
  int Write(Position, const LanguageObject&) override { return dos::kInputOutputError; }

 private:
  bool reads_;
};

TEST_F(SortObjectsTest, AFailingDiskEndsTheSortAsADiskReadOrWriteError) {
  WriteFileBytes(kObjectFileName, RecordBytes({Record("b"), Record("a")}));
  FailingDiskFile reads(true);
  EXPECT_EXIT(
      SortObjects(kit_, 1, reads), ::testing::ExitedWithCode(100),
      "^Runtime error 100 at ReadPair\\.\nlangfiler: langfile\\.dat: input/output error\n$");
  // Here reads work, and b before a forces an exchange, so the sort reaches its first write and
  // fails there.
  FailingDiskFile writes(false);
  EXPECT_EXIT(
      SortObjects(kit_, 1, writes), ::testing::ExitedWithCode(101),
      "^Runtime error 101 at WritePair\\.\nlangfiler: langfile\\.dat: input/output error\n$");
}

// As another account that can write the folder would put a link at the journal's
// name once the sort has begun: the file seam plants it at the sort's first read. The
// sort makes no journal, so the link's target keeps its bytes and the file is sorted.
class JournalPlantingFile : public ObjectFile {
 public:
  JournalPlantingFile() : ObjectFile(kObjectFileName) {}
  int Read(Position position, LanguageObject& object) override {
    // Set only once the link has been made, so a failed attempt is repeated at the next read and a
    // successful one is not.
    if (!planted_) planted_ = symlink("target", JournalName(kObjectFileName).c_str()) == 0;
    return ObjectFile::Read(position, object);
  }

 private:
  bool planted_ = false;
};

TEST_F(SortObjectsTest, ALinkAtTheJournalsNameDuringTheSortIsNeverWrittenThrough) {
  std::vector<LanguageObject> records = RandomRecords(30, 3);
  Store(records);
  // The link will lead here, so bytes written through the journal's name would replace this text.
  WriteFileBytes("target", "kept");
  JournalPlantingFile planting;
  SortObjects(kit_, 1, planting);
  ModelSort(records, 1);
  EXPECT_EQ(ReadFileBytes("target"), "kept");
  EXPECT_EQ(Stored(), RecordBytes(records));
}

}  // namespace manager
