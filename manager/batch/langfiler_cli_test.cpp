// The real langfiler binary in its batch modes: options, exit codes, standard output
// and the bytes of the object file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "manager/sort_objects.h"
#include "store/exchange_journal.h"
#include "testing/lock_holder.h"
#include "testing/object_records.h"
#include "testing/old_sort_journal.h"
#include "testing/program_run.h"
#include "testing/scripted_terminal.h"
#include "testing/small_tmpfs.h"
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
using Json = nlohmann::ordered_json;

// Runs without --file work on this name, so it has to stay equal to the program's default object
// file name.
constexpr const char* kFile = "langfile.dat";

// A FlagField's value is the offset of its byte in the record: Vt52 is 1040, which is why the
// export test looks for "1040" in otherBytes.
std::size_t At(FlagField flag) {
  return static_cast<std::size_t>(flag);
}

// A record with everything that no field shows: stale bytes behind a shortened text,
// reserved bytes, odd flag bytes, lengths past 80 and past the record's end, and NUL
// bytes inside a text.
std::vector<LanguageObject> AwkwardRecords() {
  // The longer text goes in first so that its end is still in the field behind "Short"; setting
  // "Short" alone would leave nothing stale to carry through an export.
  LanguageObject stale = TextObject("A much longer description");
  stale.SetText(TextField::Description, "Short");
  stale.SetText(TextField::Language, std::string("N\0L", 3));
  // The gap between the menu path field, which ends at 242, and the access code's length byte at
  // 953. Every seventh byte gets the low eight bits of its own offset, so a byte restored in the
  // wrong place shows: 243 holds 243, 257 holds 1.
  for (std::size_t at = 243; at < 953; at += 7) stale.Bytes[at] = static_cast<uint8_t>(at);
  stale.Bytes[1034] = 0xEE;
  stale.Bytes[1050] = 0x01;
  // Neither 0 nor 1: the flag counts as set, yet a plain true would bring back 1, so only a copy
  // of the raw byte keeps the 7.
  stale.Bytes[At(FlagField::Vt52)] = 7;
  stale.Bytes[At(FlagField::Ansi)] = 1;

  LanguageObject overLong;
  // Each byte is 31 more than the one before, modulo 256. That also makes the other length bytes
  // too large: offset 81 gets 2511 mod 256 = 207 and offset 162 gets 158. The --check test reads
  // its expected lines from these values.
  for (std::size_t at = 0; at < kObjectSize; ++at)
    overLong.Bytes[at] = static_cast<uint8_t>(at * 31);
  // A text starts one byte after its length, so 200 reaches offset 200, inside the record, while
  // 255 at offset 953 would reach 1208, beyond the last offset, 1050.
  overLong.Bytes[0] = 200;    // runs over the Language and MenuPath fields
  overLong.Bytes[953] = 255;  // runs past the record's end, over the flags
  return {stale, overLong, TextObject("Plain", "English", "MENUS\\ENG", "S10")};
}

class LangFilerCli : public ::testing::Test {
 protected:
  // The arguments are taken by value because the program's path is inserted in front; callers go
  // on using their own lists for messages.
  static ProgramRun Run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), LANGFILER_BINARY);
    return RunProgramWithInput(args, input);
  }
  // Writes the file afresh, so a test can call it again to undo what the last run did. The tail
  // follows the last whole record and should be shorter than a record, or it would be read as one.
  static void Store(const std::vector<LanguageObject>& records, const std::string& tail = "",
                    const fs::path& path = kFile) {
    WriteFileBytes(path, RecordBytes(records) + tail);
  }
  static std::string Stored(const fs::path& path = kFile) { return ReadFileBytes(path); }
  std::vector<std::string> Entries() const { return FolderEntries(folder_.Path()); }

  // Tests use bare relative names, while Entries lists this folder's path; both have to mean the
  // same place for the checks on leftover files to count.
  TempFolder folder_;
};

TEST_F(LangFilerCli, HelpAndVersionReadNothingAndCreateNothing) {
  // Something to read on standard input; were it empty, the offset check below would pass even for
  // a program that tried to read it.
  WriteFileBytes("input", "--list\n");
  for (const char* option : {"--help", "-h", "--version", "-V"}) {
    // Opened anew for each option so that the offset starts at 0 and one option's reading cannot
    // be blamed on the next.
    const int in = open("input", O_RDONLY);
    ProgramRun run = RunProgram({LANGFILER_BINARY, option}, in);
    EXPECT_EQ(lseek(in, 0, SEEK_CUR), 0) << option;  // the offset is shared with the child
    close(in);
    EXPECT_EQ(run.ExitCode, 0) << option;
    EXPECT_EQ(run.Err, "") << option;
    // Matches "-V" and "--version". For "-h" the second test looks at the terminating NUL, which
    // is still inside the string.
    if (option[1] == 'V' || option[2] == 'v') {
      EXPECT_EQ(
          run.Out,
          "langfiler 1.0.0\nBrivanta language development kit (brivanta-langkit)\nLicense: MIT\n");
      continue;
    }
    for (const char* listed :
         {"--file PATH", "--no-mouse", "--mono", "--list", "--export", "--import FILE", "--replace",
          "--sort language|menu|type", "--delete POSITION", "--compact", "--check", "--version"})
      EXPECT_NE(run.Out.find(listed), std::string::npos) << listed << "\n" << run.Out;
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"input"});
}

TEST_F(LangFilerCli, UsageErrorsExitTwoAndTouchNothing) {
  // Unknown and stray arguments, two modes at once, missing or malformed values, a position too
  // large for 32 bits, a mode given twice, and options that do not go with the chosen mode or have
  // none to go with.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"stray"},
      {"--list", "--export"},
      {"--compact", "--delete", "1"},
      {"--delete"},
      {"--delete", "one"},
      {"--delete", "-1"},
      {"--delete", "99999999999"},
      {"--sort"},
      {"--sort", "size"},
      {"--import"},
      {"--import", "a.json", "--import", "b.json"},
      {"--replace"},
      {"--list", "--replace"},
      {"--list", "--mono"},
      {"--check", "--no-mouse"},
      {"--file"},
      {"--file", "", "--list"},
  };
  // A real file is in place so that a mode that ran in spite of the usage error would have
  // something to read or change.
  Store({TextObject("Kept")});
  const std::string before = Stored();
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& arg : args) shown += arg + " ";
    ProgramRun run = Run(args, "{}");
    EXPECT_EQ(run.ExitCode, 2) << shown;
    EXPECT_EQ(run.Out, "") << shown;
    EXPECT_NE(run.Err.find("Try 'langfiler --help'"), std::string::npos) << shown << run.Err;
    // Two lines exactly: what was wrong, then the hint to try --help.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 2) << shown << run.Err;
  }
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Entries(), std::vector<std::string>{kFile});
}

TEST_F(LangFilerCli, ListShowsEveryRecordWithGlyphsForControlBytes) {
  // Tab and line feed separate the listing's columns and rows, so a raw one in a text would break
  // them; they appear as ○ and ◙, and escape as ←, which keeps it from driving the terminal.
  // "Fran\x87" stands apart from "ais" because a hex escape would swallow the a as a further
  // digit.
  LanguageObject first = TextObject("Caf\x82 \x1b[31m\tred\r\n",
                                    "Fran\x87"
                                    "ais",
                                    "MENUS\\FR", "S\xC4\xC4");
  first.SetFlag(FlagField::Ascii8Bit, true);
  first.SetFlag(FlagField::Vt100, true);
  // Any value but 0 counts as set in the listing, so this 9 has to come out as a plain "ripscrip".
  first.Bytes[At(FlagField::RipScrip)] = 9;
  std::vector<LanguageObject> records = {first, TextObject("")};
  for (int p = 2; p < 300; ++p) records.push_back(NumberedObject(p));
  // The 40 bytes of tail are no whole record: the listing must stop at position 299 and still exit
  // with 0.
  Store(records, std::string(40, 'T'));
  chmod(kFile, 0444);  // listing needs no write access

  ProgramRun run = Run({"--list"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The columns are position, description, language, menu path, access code and flags. Empty
  // fields keep their tabs, so the blank record 1 is its number and five tabs.
  std::string expected =
      "0\tCafé ←[31m○red♪◙\tFrançais\tMENUS\\FR\tS──\tascii8bit,vt100,ripscrip\n"
      "1\t\t\t\t\t\n";
  for (int p = 2; p < 300; ++p)
    expected += std::to_string(p) + "\tObject " + std::to_string(p) + "\t\t\tSysop" +
                std::to_string(p) + "\t\n";
  EXPECT_EQ(run.Out, expected);
}

TEST_F(LangFilerCli, FileIsFoundWithoutRegardToCase) {
  fs::create_directory("Data");
  Store({TextObject("Found")}, "", "Data/LANGS.DAT");
  ProgramRun run = Run({"--file", "data/langs.dat", "--list"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "0\tFound\t\t\t\t\n");
  // A rewriting mode has to resolve the name as a reading one does. A name taken literally would
  // fail here or make a second folder, which the check of the entries would show.
  EXPECT_EQ(Run({"--file", "DATA/Langs.Dat", "--compact"}).Out, "0 records removed\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Data"});
}

TEST_F(LangFilerCli, AMissingFileIsAnErrorAndIsNotCreated) {
  // Each mode that needs an existing file. --import is left out, because it makes the file when
  // there is none.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--list"},
                                                                {"--export"},
                                                                {"--check"},
                                                                {"--sort", "menu"},
                                                                {"--delete", "0"},
                                                                {"--compact"}}) {
    ProgramRun run = Run(args);
    EXPECT_EQ(run.ExitCode, 1) << args[0];
    EXPECT_EQ(run.Err, "langfiler: langfile.dat: No such file or directory (DOS error 2)\n")
        << args[0];
    EXPECT_EQ(run.Out, "") << args[0];
  }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(LangFilerCli, ExportThenReplacingImportGivesBackTheSameBytes) {
  // The length is given because the tail holds a NUL, at which a plain C string would end: three
  // odd bytes and the six of " piece" make 9.
  const std::string tail("\x5A\x00\xFF piece", 9);
  Store(AwkwardRecords(), tail);
  const std::string before = Stored();
  ProgramRun exported = Run({"--export"});
  ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
  const Json document = Json::parse(exported.Out);
  EXPECT_EQ(document["formatVersion"], 1);
  EXPECT_EQ(document["records"].size(), 3u);
  EXPECT_EQ(document["records"][0]["description"], "Short");
  EXPECT_EQ(document["records"][0]["language"], std::string("N\0L", 3));
  EXPECT_EQ(document["records"][0]["flags"]["vt52"], true);
  // The 7 travels beside the flag's true, keyed by its decimal offset, as true alone cannot tell 7
  // from 1.
  EXPECT_EQ(document["records"][0]["otherBytes"]["1040"], "07");
  // The plain record is shown in full by its fields, so the member is left out rather than written
  // empty.
  EXPECT_FALSE(document["records"][2].contains("otherBytes"));
  EXPECT_EQ(document["trailingPiece"], "5a00ff207069656365");

  // Other contents go in first; otherwise an import that did nothing would leave the right bytes
  // and pass.
  Store({TextObject("Replaced")});
  ProgramRun imported = Run({"--import", "-", "--replace"}, exported.Out);
  EXPECT_EQ(imported.ExitCode, 0) << imported.Err;
  EXPECT_TRUE(Stored() == before);
  EXPECT_EQ(Entries(), std::vector<std::string>{kFile});  // nothing left beside it
}

TEST_F(LangFilerCli, AnEditedExportIsImportedInCodePage437WithFlagsOfZeroAndOne) {
  Store(AwkwardRecords());
  // Only the fields change here. The otherBytes of the export stay in the document, still with
  // "07" at 1040, so the test also settles who wins: an edited field overrides the raw byte kept
  // for it.
  Json document = Json::parse(Run({"--export"}).Out);
  Json& record = document["records"][0];
  record["description"] = "Ærö ½ ←";
  record["menuPath"] = "MENUS\\DK";
  record["flags"]["vt52"] = false;     // the stored byte was 7
  record["flags"]["ansi"] = true;      // was 1: stays 1
  record["flags"]["ripscrip"] = true;  // was 0
  WriteFileBytes("edited.json", document.dump(2));
  // The document's name is matched without regard to case too: the file was written as
  // edited.json.
  ProgramRun run = Run({"--import", "EDITED.JSON", "--replace"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;

  LanguageObject expected = AwkwardRecords()[0];
  // The same text in code page 437: Æ is 0x92, ö 0x94, ½ 0xAB and ← 0x1B. It is set over the
  // awkward record, not a new one, so that the stale bytes beyond its seven characters are still
  // expected.
  expected.SetText(TextField::Description, "\x92r\x94 \xAB \x1B");
  expected.SetText(TextField::MenuPath, "MENUS\\DK");
  expected.Bytes[At(FlagField::Vt52)] = 0;
  expected.Bytes[At(FlagField::RipScrip)] = 1;
  std::vector<LanguageObject> records = AwkwardRecords();
  records[0] = expected;
  EXPECT_TRUE(Stored() == RecordBytes(records));
}

TEST_F(LangFilerCli, ImportAppendsAfterTheLastWholeRecordAndKeepsThePiece) {
  Store({TextObject("First")}, "piece");
  chmod(kFile, 0640);
  const std::string document = R"({"records": [
      {"description": "Hand written", "accessCode": "S20", "flags": {"avatar": true}},
      {}]})";
  ProgramRun run = Run({"--import", "-"}, document);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  LanguageObject written = TextObject("Hand written", "", "", "S20");
  written.SetFlag(FlagField::Avatar, true);
  // The new records go between the old ones and the piece, which stays last. An empty {} is a
  // valid record with every field at its default.
  EXPECT_TRUE(Stored() == RecordBytes({TextObject("First"), written, LanguageObject{}}) + "piece");
  EXPECT_EQ(fs::status(kFile).permissions(), fs::perms(0640));
}

TEST_F(LangFilerCli, ImportIntoAMissingFileMakesIt) {
  ProgramRun run = Run({"--file", "new.dat", "--import", "-"}, R"({"records": [{}]})");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(Stored("new.dat") == RecordBytes({LanguageObject{}}));
}

struct BadImport {
  const char* Name;
  std::string Document;
  std::string Reason;  // the end of the error line
};

TEST_F(LangFilerCli, ABadDocumentIsRefusedWholeAndTheFileStaysAsItWas) {
  const std::string good = R"({"description": "Good"})";
  // Each case breaks one rule, some of them just past its limit: 81 characters where 80 fit, or
  // two bytes at offset 1050, the record's last. In the cases with a good first record, that
  // record has already been written to the new file when the second is refused, so they also show
  // that a half-written import is dropped.
  const std::vector<BadImport> cases = {
      {"NotJson", "description: Good", "not JSON: parse error at line 1, column 1"},
      {"NotAnObject", "[]", "not a JSON object with \"records\""},
      {"UnknownTopMember", R"({"record": []})", "record: unknown member"},
      {"WrongVersion", R"({"formatVersion": 2, "records": []})", "formatVersion: only 1 is known"},
      {"NoCodePage437Code", R"({"records": [{"language": "Euro €"}]})",
       "records[0].language: U+20AC has no code page 437 code"},
      {"EightyOneCharacters", R"({"records": [{"accessCode": ")" + std::string(81, 'x') + R"("}]})",
       "records[0].accessCode: 81 characters, more than 80"},
      {"UnknownFlag", R"({"records": [{"flags": {"blink": true}}]})",
       "records[0].flags.blink: unknown flag"},
      {"FlagNotBoolean", R"({"records": [{"flags": {"ansi": 1}}]})",
       "records[0].flags.ansi: not true or false"},
      {"BadSecondRecord", R"({"records": [)" + good + R"(, {"colour": "red"}]})",
       "records[1].colour: unknown member"},
      {"TextNotString", R"({"records": [)" + good + R"(, {"menuPath": 5}]})",
       "records[1].menuPath: not a string"},
      {"OtherBytesPastTheRecord", R"({"records": [{"otherBytes": {"1050": "0102"}}]})",
       "records[0].otherBytes.1050: runs past the record"},
      {"OtherBytesNotHex", R"({"records": [{"otherBytes": {"300": "xy"}}]})",
       "records[0].otherBytes.300: not a string of hex digits"},
      {"PieceWithoutReplace", R"({"records": [], "trailingPiece": "00"})",
       "trailingPiece: only with --replace"},
  };
  Store({TextObject("Kept")}, "tail");
  const std::string before = Stored();
  for (const BadImport& bad : cases) {
    for (bool replace : {false, true}) {
      // With --replace a trailing piece is allowed, so this document would be accepted.
      if (replace && std::string(bad.Name) == "PieceWithoutReplace") continue;
      std::vector<std::string> args = {"--import", "-"};
      if (replace) args.push_back("--replace");
      ProgramRun run = Run(args, bad.Document);
      EXPECT_EQ(run.ExitCode, 1) << bad.Name;
      // The error has to name the document's source, not the object file, as the fault lies in the
      // document.
      EXPECT_EQ(run.Err.rfind("langfiler: standard input: ", 0), 0u) << bad.Name << run.Err;
      EXPECT_NE(run.Err.find(bad.Reason), std::string::npos) << bad.Name << "\n" << run.Err;
    }
  }
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Entries(), std::vector<std::string>{kFile});
}

TEST_F(LangFilerCli, SortOrdersAsTheMenusSortDoes) {
  // Empty texts, a pair that differs only in case, one text that begins another, and bytes above
  // 127: the places where two ways of comparing would part.
  const char* texts[] = {"", "Zulu", "alpha", "Alpha", "\x82t\x82", "Alp", "Beta", ""};
  // Since 7 and 3 share no factor with 8, each run of eight records uses every text once in both
  // fields, in different orders. Languages therefore repeat across the 40 records, and the unique
  // "#" descriptions reveal how ties were ordered.
  std::vector<LanguageObject> records;
  for (int r = 0; r < 40; ++r)
    records.push_back(TextObject("#" + std::to_string(r), texts[r * 7 % 8], texts[r * 3 % 8]));
  fs::create_directory("menu");
  const std::vector<std::pair<std::string, uint8_t>> keys = {
      {"language", 1}, {"menu", 2}, {"type", 3}};
  // Both copies are written again for each key, as the round before left them sorted. One is
  // sorted by the command line, the other by the menu's own SortObjects, and they must match to
  // the byte, tail included.
  for (const auto& [key, order] : keys) {
    Store(records, "xyz");
    Store(records, "xyz", "menu/langfile.dat");
    ProgramRun run = Run({"--sort", key});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "40 records sorted\n");
    ScriptedTerminal terminal;
    Kit kit(terminal);
    ObjectFile menuFile("menu/langfile.dat");
    SortObjects(kit, order, menuFile);
    EXPECT_TRUE(Stored() == Stored("menu/langfile.dat")) << key;
    // Guards the comparison above: two sorts that both did nothing would also agree.
    EXPECT_FALSE(Stored() == RecordBytes(records) + "xyz") << key;
  }
}

TEST_F(LangFilerCli, DeleteAndCompactRewriteTheFileKeepingItsPermissions) {
  Store({TextObject("Zero"), TextObject(""), TextObject("Two"), TextObject(""), TextObject("Four")},
        "piece");
  chmod(kFile, 02640);
  // Both sides are truth values: the change of group must succeed for root and fail for anyone
  // else, so the test holds under either.
  ASSERT_EQ(chown(kFile, getuid(), 4242) == 0, getuid() == 0);  // a group only root may give

  // Out of order and with 4 given twice. Positions count in the file as it was, so 0 and 4 go and
  // the old 1, 2 and 3 stay; removing 0 first and then counting again would miss "Four".
  ProgramRun run = Run({"--delete", "4", "0", "4"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(Stored() ==
              RecordBytes({TextObject(""), TextObject("Two"), TextObject("")}) + "piece");
  run = Run({"--compact"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The two blank records go; the piece behind them is not a record and stays.
  EXPECT_EQ(run.Out, "2 records removed\n");
  EXPECT_TRUE(Stored() == RecordBytes({TextObject("Two")}) + "piece");

  struct stat info {};
  ASSERT_EQ(stat(kFile, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // the set-group-ID bit is not carried over
  if (getuid() == 0) {
    EXPECT_EQ(info.st_gid, 4242u);
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{kFile});
}

TEST_F(LangFilerCli, DeletingAPositionThatIsNoWholeRecordRemovesNothing) {
  Store({TextObject("Zero"), TextObject("One")}, "piece");
  const std::string before = Stored();
  // Position 0 exists, but 2 is where the piece begins. One bad position refuses the whole
  // request, so record 0 must survive as well.
  ProgramRun run = Run({"--delete", "0", "2"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "langfiler: langfile.dat: no record at position 2 (the file has 2)\n");
  EXPECT_EQ(Stored(), before);
}

TEST_F(LangFilerCli, AReadOnlyFileIsNeverChanged) {
  // The blank record and the unsorted languages give --compact and --sort something to change, so
  // an unchanged file is not just a run with nothing to do.
  Store({TextObject(""), TextObject("b", "b"), TextObject("a", "a")});
  // Putting a new file in the old one's place needs write access to the folder only, so the
  // refusal has to come from looking at the file's own permissions.
  chmod(kFile, 0444);
  const std::string before = Stored();
  for (const auto& args : std::vector<std::vector<std::string>>{{"--import", "-", "--replace"},
                                                                {"--import", "-"},
                                                                {"--sort", "language"},
                                                                {"--delete", "0"},
                                                                {"--compact"}}) {
    ProgramRun run = Run(args, R"({"records": []})");
    EXPECT_EQ(run.ExitCode, 1) << args[0];
    EXPECT_EQ(run.Err, "langfiler: langfile.dat: Permission denied (DOS error 5)\n") << args[0];
  }
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Entries(), std::vector<std::string>{kFile});
}

TEST_F(LangFilerCli, AWritingModeWaitsForTheLockThenGivesUp) {
  Store({TextObject(""), TextObject("Kept")});
  const std::string before = Stored();
  // The lock is held by another process for as long as both runs last, so each must come to the
  // end of its wait and report error 32.
  LockHolder holder(kFile, LockKind::FlockCommand);
  ASSERT_TRUE(holder.Locked());
  for (const auto& args : std::vector<std::vector<std::string>>{{"--import", "-"}, {"--compact"}}) {
    ProgramRun run = Run(args, R"({"records": [{}]})");
    EXPECT_EQ(run.ExitCode, 1) << args[0];
    EXPECT_EQ(run.Err, "langfiler: langfile.dat: In use by another program (DOS error 32)\n")
        << args[0];
  }
  EXPECT_EQ(Stored(), before);
  holder.Release();
  // The same command now succeeds, which shows that the lock alone had stopped it and that the
  // runs that gave up left nothing in the way.
  EXPECT_EQ(Run({"--compact"}).Out, "1 record removed\n");
}

TEST_F(LangFilerCli, ARewriteOnAFullDiskLeavesTheOldFileAndNoTemporary) {
  // If the small file system cannot be mounted the test is skipped, not failed.
  SmallTmpfs disk(64);
  if (!disk.Mounted()) GTEST_SKIP() << SmallTmpfs::SkipReason();
  const fs::path file = disk.Path() / "langfile.dat";
  std::vector<LanguageObject> records;
  for (int p = 0; p < 40; ++p) records.push_back(NumberedObject(p));
  Store(records, "", file);  // 42 KB of the 64
  const std::string document = Run({"--file", file.string(), "--export"}).Out;

  // Appending builds a second file while the first still takes up its 42,040 bytes. What remains
  // cannot hold even the 40 old records, let alone the 40 from the document, so the writing breaks
  // off midway.
  ProgramRun run = Run({"--file", file.string(), "--import", "-"}, document);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "langfiler: " + file.string() + ": No space left on device (DOS error 101)\n");
  EXPECT_TRUE(Stored(file) == RecordBytes(records));
  // Exactly one entry: the old file, with no half-written one beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(disk.Path()), fs::directory_iterator()), 1);
}

TEST_F(LangFilerCli, AnExchangeThatAKilledSortLeftHalfDoneIsFinishedFirst) {
  const LanguageObject a = TextObject("A"), b = TextObject("B"), c = TextObject("C");
  for (const auto& args : std::vector<std::vector<std::string>>{{"--list"}, {"--delete", "2"}}) {
    // Before the exchange the file was A, B, C. With B written at 0 and A not yet at 1, A exists
    // only in the journal; finishing gives B, A, C.
    Store({b, b, c});  // the first write of the exchange of A and B was done
    // Written again in each round, because a run that finishes the exchange also removes the
    // journal.
    WriteOldJournal(kFile, 0, a, 1, b);
    ProgramRun run = Run(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    if (args[0] == "--list") {
      EXPECT_EQ(run.Out, "0\tB\t\t\t\t\n1\tA\t\t\t\t\n2\tC\t\t\t\t\n");
      // Even --list, which otherwise only reads, finishes the exchange in the file itself and not
      // just in what it prints.
      EXPECT_TRUE(Stored() == RecordBytes({b, a, c}));
    } else {
      // The exchange comes before the deletion: C goes from position 2 and A is back at 1.
      EXPECT_TRUE(Stored() == RecordBytes({b, a}));
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{kFile}) << args[0];
  }
}

TEST_F(LangFilerCli, CheckReportsDamageOneLineEach) {
  Store(AwkwardRecords(), "12345");
  ProgramRun run = Run({"--check"});
  EXPECT_EQ(run.ExitCode, 1);
  // The over-long access code runs over the flag bytes, which then read as odd.
  std::string expected = "0\tvt52: flag byte 7, neither 0 nor 1\n";
  expected += "1\tdescription: length 200 passes 80\n";
  const LanguageObject overLong = AwkwardRecords()[1];
  // Here the bytes are 207 and 158, so both lines are expected; reading them from the record keeps
  // the test in step with AwkwardRecords.
  for (const auto& [name, at] :
       std::vector<std::pair<const char*, std::size_t>>{{"language", 81}, {"menuPath", 162}})
    if (overLong.Bytes[at] > 80)
      expected += "1\t" + std::string(name) + ": length " + std::to_string(overLong.Bytes[at]) +
                  " passes 80\n";
  // A length that leaves the record gets this wording instead of "passes 80", and only one line,
  // though 255 is over 80 too.
  expected += "1\taccessCode: length 255 runs past the record\n";
  const char* flags[] = {"ascii8bit", "ansi",  "avatar", "vt52",    "atari",
                         "vt100",     "iemsi", "naplps", "ripscrip"};
  // The nine flag bytes lie at 1037 to 1045, in the order of the names. In this record they run
  // 147, 178, 209, 240, 15, 46, 77, 108, 139, so each one gives a line.
  for (std::size_t f = 0; f < 9; ++f)
    if (overLong.Bytes[1037 + f] > 1)
      expected += "1\t" + std::string(flags[f]) + ": flag byte " +
                  std::to_string(overLong.Bytes[1037 + f]) + ", neither 0 nor 1\n";
  // The piece is reported at the position the next record would have. Record 2 is sound and has no
  // line.
  expected += "3\ttrailing piece of 5 bytes\n";
  EXPECT_EQ(run.Out, expected);

  // A sound file is the other half of the contract: no output and exit code 0, so a script can go
  // by the code alone.
  Store({TextObject("Clean", "English")});
  run = Run({"--check"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "");
}

}  // namespace

}  // namespace manager::batch
