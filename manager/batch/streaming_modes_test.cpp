// The batch modes as they go record by record: the export's layout, the import's
// refusals, the sort in memory against the full screen's, files past the record
// positions, and the exchange journal found through a link or kept aside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "manager/sort_objects.h"
#include "store/exchange_journal.h"
#include "testing/address_limit.h"
#include "testing/object_records.h"
#include "testing/old_sort_journal.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "testing/scripted_terminal.h"
#include "testing/temp_folder.h"

using screenkit::Kit;
using store::FlagField;
using store::kObjectSize;
using store::LanguageObject;
using store::ObjectFile;
using store::TextField;

namespace manager::batch {

namespace {

namespace fs = std::filesystem;

// A relative name: the programs the tests start and the test's own reads and writes both go by the
// working directory, so that has to be folder_'s while a test runs.
constexpr const char* kFile = "langfile.dat";

// Puts the path of the built program before its arguments, so callers pass just the options; input
// becomes the program's standard input.
ProgramRun Langfiler(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), LANGFILER_BINARY);
  return RunProgramWithInput(args, input);
}

// The description "#r" is different for every record, so two files whose equal keys came out in
// another order differ in their bytes. The seed makes the records the same again on a later run.
std::vector<LanguageObject> RandomRecords(int n, unsigned seed) {
  // Few distinct texts, so that equal keys are many and their order shows.
  const char* texts[] = {"", "Alpha", "alpha", "Beta", "Zulu", "\x82t\x82", "Alp"};
  std::mt19937 random(seed);
  // The bounds are inclusive and must match the seven texts above: a text added there is never
  // picked until the 6 grows with it.
  std::uniform_int_distribution<int> pick(0, 6);
  std::vector<LanguageObject> records;
  for (int r = 0; r < n; ++r)
    records.push_back(
        TextObject("#" + std::to_string(r), texts[pick(random)], texts[pick(random)]));
  return records;
}

// GoogleTest builds a new fixture for each test, so a journal or a kept file left by one test is
// not found by the next.
class StreamingModes : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// Parsing the output and dumping it again must give back the same bytes, which pins indent,
// escapes and the final newline together. The odd record brings a flag byte that is neither 0 nor
// 1 and a byte set outside the texts. The values themselves are not compared with the records
// here.
TEST_F(StreamingModes, ExportIsLaidOutAsTheDumpOfTheWholeDocument) {
  LanguageObject odd = TextObject("Odd", "N\0L");
  odd.Bytes[300] = 0x7F;
  odd.Bytes[static_cast<std::size_t>(FlagField::Vt52)] = 9;
  const std::vector<std::pair<std::vector<LanguageObject>, std::string>> files = {
      {{}, ""}, {{}, "piece"}, {{odd}, ""}, {{odd, TextObject("Two", "English")}, "tail"}};
  for (const auto& [records, piece] : files) {
    WriteFileBytes(kFile, RecordBytes(records) + piece);
    const ProgramRun run = Langfiler({"--export"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The ordered_json type keeps members in the order they were read; plain json would sort them
    // by name, and the comparison would then fail on the order alone.
    EXPECT_EQ(run.Out, nlohmann::ordered_json::parse(run.Out).dump(2) + "\n");
  }
}

// More records than a reader's or a rewrite's buffer holds, so that every mode goes
// across the edges between its batches.
TEST_F(StreamingModes, EveryModeGoesRecordByRecordAcrossItsBuffers) {
  const int n = 700;
  std::vector<LanguageObject> records;
  // Records 4, 9, 14 and so on to 699 are blank, 140 of the 700, which gives --compact its work at
  // the end of the test.
  for (int r = 0; r < n; ++r) records.push_back(r % 5 == 4 ? TextObject("") : NumberedObject(r));
  WriteFileBytes(kFile, RecordBytes(records) + "end");

  const ProgramRun list = Langfiler({"--list"});
  std::string expected;
  // Six columns parted by tabs: position, description, two empty ones, access code and an empty
  // last one. A blank record still gets its line, with its position.
  for (int r = 0; r < n; ++r)
    expected += std::to_string(r) + '\t' + records[r].Text(TextField::Description) + "\t\t\t" +
                records[r].Text(TextField::AccessCode) + "\t\n";
  EXPECT_EQ(list.Out, expected);
  const auto document = nlohmann::ordered_json::parse(Langfiler({"--export"}).Out);
  ASSERT_EQ(document["records"].size(), static_cast<std::size_t>(n));
  // Record 698 is the last that has a text, since 698 % 5 is 3; 699 is blank.
  EXPECT_EQ(document["records"][n - 2]["description"], "Object 698");

  // The first and last records and the pair on either side of position 256. The positions are
  // those before the deletion, which is why left is built from the untouched list and does not
  // shift as records go.
  ASSERT_EQ(Langfiler({"--delete", "0", "255", "256", "699"}).ExitCode, 0);
  std::vector<LanguageObject> left;
  for (int r = 0; r < n; ++r)
    if (r != 0 && r != 255 && r != 256 && r != 699) left.push_back(records[r]);
  EXPECT_TRUE(ReadFileBytes(kFile) == RecordBytes(left) + "end");
  // Of the 140 blank records the deletion took just 699 (0, 255 and 256 leave 0, 0 and 1 when
  // divided by 5), so 139 remain to be removed.
  ASSERT_EQ(Langfiler({"--compact"}).Out, "139 records removed\n");
  std::erase_if(left, [](const LanguageObject& object) { return object.IsBlank(); });
  EXPECT_TRUE(ReadFileBytes(kFile) == RecordBytes(left) + "end");
}

// One faulty document and how its message goes on after "langfiler: standard input: ". Name only
// labels a failed check. Some tests append more text to Document, and some compare Reason as a
// prefix, others as the whole rest of the message.
struct Refusal {
  const char* Name;
  std::string Document;
  std::string Reason;
};

TEST_F(StreamingModes, ImportRefusesWhatTheDocumentDoesNotSayOnceAndClearly) {
  // Columns count from 1: in NumberPastDouble the number's first digit is the 34th character.
  // NulAfterTheEnd needs its length of 17 given, since a string made from the bare literal would
  // stop at the NUL, which follows the 15 characters of a complete document and so stands in
  // column 16.
  const std::vector<Refusal> cases = {
      {"Empty", "{}", "records: missing"},
      {"OnlyAVersion", R"({"formatVersion": 1})", "records: missing"},
      {"RecordsNotAnArray", R"({"records": {"description": "x"}})", "records: not an array"},
      {"RecordsTwice", R"({"records": [], "records": [{}]})", "records: duplicate member"},
      {"DescriptionTwice", R"({"records": [{"description": "a", "description": "b"}]})",
       "records[0].description: duplicate member"},
      {"FlagTwice", R"({"records": [{}, {"flags": {"ansi": true, "ansi": false}}]})",
       "records[1].flags.ansi: duplicate member"},
      {"NumberPastDouble", R"({"records": [], "formatVersion": 1e999})",
       "not JSON: parse error at line 1, column 34: number too big to be stored in double"},
      {"CutShort", R"({"records": [{}, {"descr)", "not JSON: "},
      // What the parser would take for the end of the text, or let through.
      {"NulAfterTheEnd", std::string("{\"records\": []}\0{", 17),
       "not JSON: parse error at line 1, column 16: a NUL byte"},
      {"RawControlCharacter", "{\"records\": [{\"language\": \"a\tb\"}]}",
       "not JSON: parse error at line 1, column 29: control character U+0009 must be escaped"},
      {"LoneLowSurrogate", R"({"records": [{"\udc00": 1}]})",
       "not JSON: parse error at line 1, column 23: a \\u escape of a lone surrogate"},
  };
  WriteFileBytes(kFile, RecordBytes({TextObject("Kept")}) + "tail");
  const std::string before = ReadFileBytes(kFile);
  for (const Refusal& refusal : cases)
    for (const char* replace : {"--replace", ""}) {
      std::vector<std::string> args = {"--import", "-"};
      // The empty entry stands for a plain import that appends; it must not reach the program as
      // an empty argument.
      if (*replace) args.push_back(replace);
      const ProgramRun run = Langfiler(args, refusal.Document);
      EXPECT_EQ(run.ExitCode, 1) << refusal.Name;
      // A search backwards from position 0 can match only there, so this tests for a prefix.
      // CutShort relies on it, as its Reason leaves the parser's own wording open.
      EXPECT_EQ(run.Err.rfind("langfiler: standard input: " + refusal.Reason, 0), 0u)
          << refusal.Name << ": " << run.Err;
    }
  EXPECT_EQ(ReadFileBytes(kFile), before);
  // The data file must be the sole entry: a refused import may leave no half-written new file and
  // no journal behind.
  EXPECT_EQ(FolderEntries(folder_.Path()), std::vector<std::string>{kFile});

  // An empty array is a valid document, unlike a missing one. With --replace it empties the file,
  // and the trailing "tail" goes too.
  const ProgramRun emptied = Langfiler({"--import", "-", "--replace"}, R"({"records": []})");
  EXPECT_EQ(emptied.ExitCode, 0) << emptied.Err;
  EXPECT_EQ(ReadFileBytes(kFile), "");
}

// A fault in the document's head, then a megabyte of members: the import reads no
// more than a buffer or two past the fault, so the pipe takes little of the document
// before the reader is gone.
TEST_F(StreamingModes, ImportStopsAtTheFirstFaultWithoutReadingOn) {
  const std::vector<Refusal> cases = {
      {"UnknownFirstMember", R"({"records": [{"colour": "red", )",
       "records[0].colour: unknown member"},
      {"DescriptionTwice", R"({"records": [{}, {"description": "a", "description": "b", )",
       "records[1].description: duplicate member"},
      {"OtherBytesTwice", R"({"records": [{"otherBytes": {"7": "01", "7": "02", )",
       "records[0].otherBytes.7: duplicate member"},
      {"UnknownTopMember", R"({"record": {)", "record: unknown member"},
  };
  // About 1,029,000 bytes in all, so the quarter allowed below is some 257,000: room for what a
  // pipe holds by itself, 64 KiB by default on Linux, and for a few buffers read by the program.
  std::string members;
  for (int m = 0; m < 80000; ++m) members += "\"m" + std::to_string(m) + "\": 0, ";
  members += "\"end\": 0}]}";
  WriteFileBytes(kFile, RecordBytes({TextObject("Kept")}));
  // Writing to a pipe whose reader has gone would otherwise kill the test process; ignored, the
  // signal turns into a write that returns -1, which ends the loop below.
  signal(SIGPIPE, SIG_IGN);
  for (const Refusal& refusal : cases) {
    int in[2];
    // Close-on-exec keeps the program from inheriting the write end. Holding it, the program would
    // never see the end of its own input.
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    StartedProgram program(LANGFILER_BINARY, "langfiler", {{"--import", "-"}, "", in[0]});
    // The test must give up its copy of the read end. While it is open the pipe still has a
    // reader, so once full it would block the write for good instead of failing it.
    close(in[0]);
    const std::string document = refusal.Document + members;
    std::size_t taken = 0;
    for (ssize_t n = 0; taken < document.size() && n >= 0; taken += static_cast<std::size_t>(n))
      n = write(in[1], document.data() + taken, document.size() - taken);
    // Closed before the wait: a program that was still reading would otherwise wait for more input
    // while the test waits for its exit.
    close(in[1]);
    const ProgramRun run = program.Wait();
    EXPECT_LT(taken, document.size() / 4) << refusal.Name;
    EXPECT_EQ(run.ExitCode, 1) << refusal.Name;
    EXPECT_EQ(run.Err.rfind("langfiler: standard input: " + refusal.Reason, 0), 0u)
        << refusal.Name << ": " << run.Err;
  }
  signal(SIGPIPE, SIG_DFL);
  EXPECT_TRUE(ReadFileBytes(kFile) == RecordBytes({TextObject("Kept")}));
}

// A value nested a million deep where one plain value belongs: refused for what it is,
// under an address-space limit far below what building the nesting would take.
TEST_F(StreamingModes, ImportRefusesDeepNestingWithLittleMemory) {
  // The brackets are balanced and the JSON is valid, so the message has to be about the kind of
  // value, not a parse error. Each object level adds seven characters, which makes that document
  // about 7 MB.
  constexpr std::size_t kDepth = 1000000;
  const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  std::string objects;
  for (std::size_t level = 0; level < kDepth; ++level) objects += R"({"a": )";
  objects += "0" + std::string(kDepth, '}');
  const std::vector<Refusal> cases = {
      {"Flag", R"({"records": [{"flags": {"avatar": )" + objects + "}}]}",
       "records[0].flags.avatar: not true or false"},
      {"Text", R"({"records": [{"description": )" + arrays + "}]}",
       "records[0].description: not a string"},
      {"Version", R"({"formatVersion": )" + arrays + R"(, "records": []})",
       "formatVersion: only 1 is known"},
  };
  WriteFileBytes(kFile, RecordBytes({TextObject("Kept")}));
  signal(SIGPIPE, SIG_IGN);  // a run that gives up early leaves the rest unread
  for (const Refusal& refusal : cases) {
    const ProgramRun run =
        RunWithAddressLimit(100000000, LANGFILER_BINARY, {"--import", "-"}, refusal.Document);
    EXPECT_EQ(run.ExitCode, 1) << refusal.Name;
    // The whole of standard error is compared, so a run that met the limit and reported something
    // else fails even if it also exits with 1.
    EXPECT_EQ(run.Err, "langfiler: standard input: " + refusal.Reason + "\n") << refusal.Name;
  }
  signal(SIGPIPE, SIG_DFL);
  EXPECT_TRUE(ReadFileBytes(kFile) == RecordBytes({TextObject("Kept")}));
}

// The batch sort runs as a program on one copy and the full screen's SortObjects runs in this
// process on another, and the two files must match byte for byte. The seed n * 7 + order differs
// for every pair, for example 681 for 97 records by menu.
TEST_F(StreamingModes, SortGivesTheFullScreensOrderOnRandomFiles) {
  fs::create_directory("menu");
  // The numbers must stay those that --sort derives from the key's place in its own list, counted
  // from 1.
  const std::vector<std::pair<std::string, uint8_t>> keys = {
      {"language", 1}, {"menu", 2}, {"type", 3}};
  for (int n : {0, 1, 2, 3, 97, 600})
    for (const auto& [key, order] : keys) {
      const std::string bytes = RecordBytes(RandomRecords(n, static_cast<unsigned>(n * 7 + order)));
      // The two extra bytes are less than a record; both sorts have to carry them over behind the
      // sorted records.
      WriteFileBytes(kFile, bytes + "xy");
      WriteFileBytes("menu/langfile.dat", bytes + "xy");
      const ProgramRun run = Langfiler({"--sort", key});
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
      ScriptedTerminal terminal;
      Kit kit(terminal);
      ObjectFile menuFile("menu/langfile.dat");
      SortObjects(kit, order, menuFile);
      // Equal keys must also land in the same order. A Shell sort is not stable, so a stable sort
      // put in place of either one could fail here while still sorting correctly.
      EXPECT_TRUE(ReadFileBytes(kFile) == ReadFileBytes("menu/langfile.dat")) << key << " " << n;
    }
}

// The "-1156494525 records sorted" of a 3 TB file: every mode refuses such a file at
// once, before it reads a record.
TEST_F(StreamingModes, AFilePastTheRecordPositionsIsRefusedByEveryMode) {
  // One record more than the highest count allowed, 2147483647. The shift is done in 64 bits
  // because 1 << 31 does not fit an int.
  const int64_t size = (int64_t{1} << 31) * static_cast<int64_t>(kObjectSize);
  {
    const int fd = open(kFile, O_CREAT | O_WRONLY, 0644);
    const bool made = fd >= 0 && ftruncate(fd, size) == 0;
    close(fd);
    if (!made) GTEST_SKIP() << "this file system holds no sparse file of " << size << " bytes";
  }
  // Every mode gets arguments that are complete, and the import a valid document, so that the
  // file's size is what remains to be refused.
  const std::vector<std::vector<std::string>> modes = {
      {"--list"},        {"--export"},  {"--check"},      {"--sort", "language"},
      {"--delete", "0"}, {"--compact"}, {"--import", "-"}};
  for (const auto& args : modes) {
    const ProgramRun run = Langfiler(args, R"({"records": [{}]})");
    EXPECT_EQ(run.ExitCode, 1) << args[0];
    EXPECT_EQ(run.Out, "") << args[0];
    EXPECT_EQ(run.Err,
              "langfiler: langfile.dat: more records than record positions reach (2147483647)\n")
        << args[0];
  }
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(kFile)), size);
  EXPECT_EQ(FolderEntries(folder_.Path()), std::vector<std::string>{kFile});
}

// A document that no file of records could need is refused before a byte is parsed,
// on a file system that holds so large a sparse file (tmpfs does).
TEST_F(StreamingModes, ADocumentPastWhatRecordPositionsCouldNeedIsRefusedUnread) {
  // This file lies outside the test's folder and is not removed with it; the process id keeps runs
  // side by side from meeting on one name.
  const fs::path document = fs::path("/dev/shm") / ("langfiler-" + std::to_string(getpid()));
  const int fd = open(document.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
  // 2^44 bytes would be 8192 for each of 2^31 records; the file is one byte longer. Extending it
  // this way writes no data.
  const bool made = fd >= 0 && ftruncate(fd, (int64_t{1} << 44) + 1) == 0;
  if (fd >= 0) close(fd);
  if (!made) {
    fs::remove(document);
    GTEST_SKIP() << "no file system here holds a sparse file of 16 TiB";
  }
  WriteFileBytes(kFile, RecordBytes({TextObject("Kept")}));
  const ProgramRun run = Langfiler({"--import", document.string(), "--replace"});
  // Removed before the checks, so that a failed one does not leave the file behind.
  fs::remove(document);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "langfiler: " + document.string() +
                         ": larger than the JSON of 2147483647 records could be\n");
  EXPECT_TRUE(ReadFileBytes(kFile) == RecordBytes({TextObject("Kept")}));
}

// Position p holds "#(9-p)". After the broken exchange "#3" is at both 1 and 6, and "#8" is in the
// journal alone. The journal bears the name of langfile.dat, not of the link, so the program has
// to follow alias.dat to find it. The deletion at 5 takes "#4", which the exchange does not touch.
TEST_F(StreamingModes, AKilledSortsExchangeIsFinishedThroughALinkToTheFile) {
  std::vector<LanguageObject> records;
  for (int r = 9; r >= 0; --r) records.push_back(TextObject("#" + std::to_string(r), {}, {}));
  std::vector<LanguageObject> halfDone = records;
  halfDone[1] = records[6];  // killed between the two writes of an exchange
  WriteFileBytes(kFile, RecordBytes(halfDone));
  WriteOldJournal(kFile, 1, records[1], 6, records[6]);
  fs::create_symlink(kFile, "alias.dat");

  const ProgramRun run = Langfiler({"--file", "alias.dat", "--delete", "5"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::vector<std::string> left = RecordMultiset(ReadFileBytes(kFile));
  const std::vector<std::string> all = RecordMultiset(RecordBytes(records));
  // Had the exchange been left as it was, nine records would remain but only eight different ones.
  // The checks do not say which way round the pair ends up, just that nothing is lost or doubled.
  EXPECT_EQ(left.size(), 9u);
  EXPECT_EQ(std::set<std::string>(left.begin(), left.end()).size(), 9u) << "a record doubled";
  // std::includes needs both ranges sorted, so this rests on the order in which RecordMultiset
  // returns them.
  EXPECT_TRUE(std::includes(all.begin(), all.end(), left.begin(), left.end()));
  EXPECT_EQ(FolderEntries(folder_.Path()), (std::vector<std::string>{"alias.dat", kFile}));
}

TEST_F(StreamingModes, AJournalHoldingARecordTheFileLacksIsKeptAsideAndTold) {
  const LanguageObject a = TextObject("A"), b = TextObject("B"), lost = TextObject("Lost");
  // The second pass finds the first one's kept file still there, so the number must go up to 2 and
  // not overwrite it.
  for (int n = 1; n <= 2; ++n) {
    WriteFileBytes(kFile, RecordBytes({a, b, a}));
    WriteOldJournal(kFile, 0, lost, 1, a);  // B is at 1: not this exchange
    const std::string journal = ReadFileBytes("langfile.dat-journal");
    const ProgramRun run = Langfiler({"--list"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::string kept = "langfile.dat-journal.kept-" + std::to_string(n);
    EXPECT_EQ(run.Err,
              "langfiler: langfile.dat-journal: may hold records that the file does not; kept "
              "as " +
                  kept + "\n");
    EXPECT_TRUE(ReadFileBytes(kept) == journal);
    EXPECT_TRUE(ReadFileBytes(kFile) == RecordBytes({a, b, a}));
    EXPECT_FALSE(fs::exists("langfile.dat-journal"));
  }
  // The full screen tells it too, once it has given the terminal back.
  WriteOldJournal(kFile, 0, lost, 1, a);
  PtySession screen({LANGFILER_BINARY}, folder_.Path().string(), {{"TERM", "xterm-256color"}}, 80,
                    25);
  ASSERT_TRUE(screen.Start());
  ASSERT_TRUE(screen.WaitForText("<Enter> selects desired option.")) << screen.ScreenText();
  screen.SendKey("Esc");
  // Terminals send Alt with a key as Esc and that key's byte, so an Enter that came right behind
  // the Esc could be read as one key.
  screen.Settle();
  screen.SendKey("Enter");
  int status = -1;
  ASSERT_TRUE(screen.WaitExit(status));
  const std::string& bytes = screen.Output();
  const std::size_t told =
      bytes.find("langfile.dat-journal: may hold records that the file does not");
  ASSERT_NE(told, std::string::npos) << bytes;
  // That sequence leaves the alternate screen. If it were missing, rfind would give npos, the
  // largest value there is, and the check would fail as it should.
  EXPECT_GT(told, bytes.rfind("\x1b[?1049l")) << "told while the screen was up";
  EXPECT_TRUE(fs::exists("langfile.dat-journal.kept-3"));

  // One whose records the file holds, elsewhere, is only dropped.
  WriteOldJournal(kFile, 0, b, 2, a);
  const ProgramRun run = Langfiler({"--check"});
  EXPECT_EQ(run.Err, "");
  EXPECT_FALSE(fs::exists("langfile.dat-journal"));
}

// Every way out of the full screen tells what was held back while it was up.
TEST_F(StreamingModes, AKeptJournalIsToldOnEveryWayOutOfTheFullScreen) {
  struct WayOut {
    const char* Name;
    int Rows;  // 10: the too-small screen
    std::function<void(PtySession&)> Leave;
  };
  const std::vector<WayOut> ways = {
      {"Q on the too-small screen", 10, [](PtySession& s) { s.Send("q"); }},
      {"Esc on the too-small screen", 10, [](PtySession& s) { s.SendKey("Esc"); }},
      {"SIGTERM", 25, [](PtySession& s) { s.Signal(SIGTERM); }},
      {"a lost terminal", 25, [](PtySession& s) { s.CloseTerminal(); }},
  };
  const LanguageObject a = TextObject("A"), b = TextObject("B"), lost = TextObject("Lost");
  // The ways share one folder and nothing removes the kept files, so the number runs on from 1 to
  // 4.
  int kept = 0;
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.Name);
    WriteFileBytes(kFile, RecordBytes({a, b, a}));
    WriteOldJournal(kFile, 0, lost, 1, a);
    int errPipe[2];
    // A plain pipe without close-on-exec, because the shell has to inherit the write end for its
    // 2>& to work.
    ASSERT_EQ(pipe(errPipe), 0);
    const std::string errFd = std::to_string(errPipe[1]);
    // Standard error goes to the pipe, since a closed terminal could not show the message. With sh
    // -c the word after the command is $0, here the program, and exec puts it in the shell's
    // place, so the signal and the exit status are the program's own.
    PtySession screen({"/bin/sh", "-c", "exec \"$0\" 2>&" + errFd, LANGFILER_BINARY},
                      folder_.Path().string(), {{"TERM", "xterm-256color"}}, 80, way.Rows);
    ASSERT_TRUE(screen.Start());
    // Closed only after the start, when the child has its copy; kept open, it would leave the read
    // loop below waiting for an end that never comes.
    close(errPipe[1]);
    ASSERT_TRUE(screen.WaitForText(way.Rows < 24 ? "make the window larger"
                                                 : "<Enter> selects desired option."))
        << screen.ScreenText();
    way.Leave(screen);
    int status = -1;
    // The pipe is read after the exit, which works as long as what the program tells fits the
    // pipe's buffer.
    ASSERT_TRUE(screen.WaitExit(status));
    std::string err;
    char chunk[512];
    for (ssize_t n; (n = read(errPipe[0], chunk, sizeof chunk)) > 0;)
      err.append(chunk, static_cast<std::size_t>(n));
    close(errPipe[0]);
    EXPECT_NE(err.find("langfile.dat-journal: may hold records that the file does not; kept as "
                       "langfile.dat-journal.kept-" +
                       std::to_string(++kept)),
              std::string::npos)
        << err;
  }
}

}  // namespace

}  // namespace manager::batch
