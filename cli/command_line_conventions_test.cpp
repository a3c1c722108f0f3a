// The conventions both command lines keep, each checked over every mode: their own
// messages, a prefix on every line of standard error, --help within 80 columns, a
// write that fails is an error, --quiet means nothing printed, and no name reaches
// the terminal with its control characters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "manager/batch/command_line.h"
#include "menuset/command_line.h"
#include "testing/board_account.h"
#include "testing/object_records.h"
#include "testing/program_run.h"
#include "testing/temp_folder.h"

using manager::batch::Invocation;
using manager::batch::RunLangFiler;
using store::LanguageObject;

namespace {

namespace fs = std::filesystem;

// NameOf, RunIn and both RunBinary helpers test for LangFiler and take anything else as Tamzorin,
// so a third value would silently run as tamzorin until each of them is changed.
enum class Program { LangFiler, Tamzorin };

// What an in-process run leaves behind, in the shape the tests compare. Code starts at -1, so a
// run that never set it cannot pass for an exit of 0, 1 or 2.
struct Output {
  int Code = -1;
  std::string Out, Err;
};

// Handed to RunLangFiler as its way into the full screen, so a command line that ends up there
// returns 1 at once and never takes over the tests' terminal. Its message carries the program's
// prefix, as EveryLineOnStandardErrorNamesTheProgram reads whatever is written here too.
int NoFullScreen(const Invocation&, std::ostream&, std::ostream& err) {
  err << "langfiler: the full screen is not run in-process\n";
  return 1;
}

// The program's whole command line in this process.
Output RunIn(Program program, const std::vector<std::string>& arguments,
             const std::string& input = "") {
  // With no input given, the stream is at its end from the start, so a run that reads a question's
  // answer gets end of file and does not wait for a person.
  std::istringstream in(input);
  std::ostringstream out, err;
  Output run;
  // RunLangFiler alone takes the extra callback; both write to the same two string streams, which
  // are copied out once the run has returned.
  run.Code = program == Program::LangFiler ? RunLangFiler(arguments, in, out, err, NoFullScreen)
                                           : menuset::RunTamzorin(arguments, in, out, err);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

// The name serves as the prefix expected on messages, the stem of the manual page's file and the
// name the real program is started under, so all three must stay the same word.
const char* NameOf(Program program) {
  return program == Program::LangFiler ? "langfiler" : "tamzorin";
}

// Each argument is led by a space, so the result goes straight after NameOf in a failure message:
// {"--list", "extra"} gives " --list extra". Nothing is quoted, and an empty argument shows as a
// lone space.
std::string Shown(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& argument : arguments) shown += " " + argument;
  return shown;
}

// The real program, its standard output the given descriptor (else captured).
ProgramRun RunBinary(Program program, const std::vector<std::string>& arguments,
                     int stdoutFd = -1) {
  const char* path = program == Program::LangFiler ? LANGFILER_BINARY : TAMZORIN_BINARY;
  // The temporary is waited on in the same expression, so the program has ended when this returns.
  // Closing stdoutFd is left to the caller, which may hand the same descriptor to many runs, as
  // the full disk test does.
  return StartedProgram(path, NameOf(program), {arguments, "", -1, stdoutFd}).Wait();
}

// The same as the board account, with input piped in.
ProgramRun RunBinaryAsBoardAccount(Program program, const std::vector<std::string>& arguments,
                                   const std::string& input) {
  const char* path = program == Program::LangFiler ? LANGFILER_BINARY : TAMZORIN_BINARY;
  // The program started is setpriv, which gets the real path and its arguments in its own argument
  // list. The messages checked afterwards still begin with the name of the program it runs.
  return StartedProgram(BoardAccount::kSetpriv, "setpriv",
                        {BoardAccount::SetprivArguments(path, arguments), input})
      .Wait();
}

// A language file with a damaged record among sound ones, a menu set MAIN and a
// damaged one BAD, and the sources they were built from.
class CommandLineConventions : public ::testing::Test {
 protected:
  // Run before each test, in that test's own folder, so changes one test makes do not reach the
  // next. The order matters: the source 5002 must be there before the two builds, and BAD must be
  // built whole before it is cut.
  void SetUp() override {
    LanguageObject damaged = NumberedObject(2);
    damaged.Bytes[0] = 200;  // a Description length past the record
    // Four positions: 0 and 3 sound, 1 empty, 2 damaged. The counts in
    // EachChangingModeSaysWhatItDid rest on these; --compact takes out the empty record and leaves
    // the damaged one.
    WriteFileBytes("langfile.dat",
                   RecordBytes({NumberedObject(0), LanguageObject{}, damaged, NumberedObject(3)}));
    // Entry N comes from the file numbered 5000 + N, so this is the source of entry 2. That is why
    // kEveryMode shows MAIN 2, which has a source, and MAIN 3, which has none.
    WriteFileBytes("5002", "alpha\r\n");
    WriteFileBytes("documents.json", R"({"records": [{"description": "Imported"}]})");
    // A fatal failure in SetUp keeps the test's body from running, so no test goes on without its
    // menu sets.
    ASSERT_EQ(RunIn(Program::Tamzorin, {"--quiet", "MAIN"}).Code, 0);
    ASSERT_EQ(RunIn(Program::Tamzorin, {"--quiet", "BAD"}).Code, 0);
    // One byte off the end is enough to make the set damaged while its files still exist. The
    // modes given BAD therefore get as far as reading it, unlike those given NONE, which has no
    // files at all.
    fs::resize_file("BAD.DSP", fs::file_size("BAD.DSP") - 1);
  }

  // Made before SetUp runs, which writes by relative names and so counts on this folder being the
  // current one. A test that makes a second TempFolder works in that one instead, away from the
  // files built here.
  TempFolder folder_;
};

// The member has the same name as the enum, so the type is written ::Program; without the
// qualifier the name would change its meaning inside the struct. The local structs further down do
// this for the same reason.
struct Case {
  ::Program Program;
  std::vector<std::string> Arguments;
};

// Every mode, also given what it refuses.
const Case kEveryMode[] = {
    {Program::LangFiler, {"--list"}},
    {Program::LangFiler, {"--export"}},
    {Program::LangFiler, {"--check"}},
    {Program::LangFiler, {"--import", "documents.json"}},
    {Program::LangFiler, {"--import", "missing.json"}},
    {Program::LangFiler, {"--sort", "language"}},
    {Program::LangFiler, {"--delete", "0"}},
    {Program::LangFiler, {"--delete", "99"}},
    {Program::LangFiler, {"--compact"}},
    {Program::LangFiler, {"--file", "missing.dat", "--list"}},
    {Program::LangFiler, {"--list", "extra"}},
    {Program::LangFiler, {"--sort", "size"}},
    {Program::LangFiler, {"--delete", "-1"}},
    {Program::LangFiler, {"--import"}},
    {Program::LangFiler, {"--mono", "--list"}},
    {Program::LangFiler, {"--replace"}},
    {Program::LangFiler, {"--file", "a", "--file", "b", "--list"}},
    {Program::Tamzorin, {"MAIN"}},
    {Program::Tamzorin, {"--list", "MAIN"}},
    {Program::Tamzorin, {"--verify", "BAD"}},
    {Program::Tamzorin, {"--list", "BAD"}},
    {Program::Tamzorin, {"--extract", "BAD"}},
    {Program::Tamzorin, {"--extract", "MAIN", "--into", "edit"}},
    {Program::Tamzorin, {"--extract", "MAIN"}},
    {Program::Tamzorin, {"--show", "MAIN", "2"}},
    {Program::Tamzorin, {"--show", "MAIN", "3"}},
    {Program::Tamzorin, {"--compact", "MAIN"}},
    {Program::Tamzorin, {"--compact", "BAD"}},
    {Program::Tamzorin, {"--verify", "NONE"}},
    {Program::Tamzorin, {std::string(80, 'N')}},
    {Program::Tamzorin, {"--show", "MAIN", "x"}},
    {Program::Tamzorin, {"--wait", "soon", "MAIN"}},
    {Program::Tamzorin, {"--force", "MAIN"}},
    {Program::Tamzorin, {"--show"}},
    {Program::Tamzorin, {"--list", "MAIN", "OTHER"}},
};

// The names the program's own table offers: its modes and options.
std::set<std::string> TableNames(Program program) {
  // Asking the program to complete "-" gives its option names one to a line. The test's list thus
  // comes from the program itself, and a new option is noticed without anyone adding it here.
  const Output run = RunIn(program, {"--complete", "-"});
  std::set<std::string> names;
  std::istringstream lines(run.Out);
  for (std::string line; std::getline(lines, line);) names.insert(line);
  return names;
}

// The options a manual page lists as items: ".B \-\-force", ".BR \-q \", \" \-\-quiet".
std::set<std::string> ManualPageNames(Program program) {
  // A page that cannot be opened yields no lines and so an empty set, which then differs from the
  // table and fails the test.
  std::ifstream page(std::string(SOURCE_DIR "/man/") + NameOf(program) + ".1");
  std::set<std::string> names;
  // Matches a backslash and hyphen twice, then a run of letters, hyphens and backslashes.
  // "\-\-no\-mouse" captures "no\-mouse", and the replacement below turns that into "--no-mouse".
  // A short "\-q" has one escaped hyphen and does not match.
  const std::regex option(R"(\\-\\-([a-z\\-]+))");
  bool item = false;
  // The loop's last clause runs after the body, also after continue, so item tells whether the
  // line before was ".TP". Just the line right after a .TP is searched, and an option mentioned in
  // running text does not count as documented.
  for (std::string line; std::getline(page, line); item = line == ".TP") {
    if (!item) continue;
    // One item line may name several long options, so all matches on it are taken.
    for (std::sregex_iterator at(line.begin(), line.end(), option), end; at != end; ++at)
      names.insert("--" + std::regex_replace((*at)[1].str(), std::regex(R"(\\-)"), "-"));
  }
  return names;
}

// Holds three lists together: the program's table, the manual page and kEveryMode. The page must
// match the table both ways, so an option dropped from the program but left in the page fails as
// well as a new one not yet described.
TEST_F(CommandLineConventions, EveryModeOfTheTableIsTriedAndEveryOptionIsInTheManualPage) {
  for (Program program : {Program::LangFiler, Program::Tamzorin}) {
    const std::set<std::string> table = TableNames(program);
    // Without this an empty table would equal an empty page, and the loop over its names would
    // check nothing.
    ASSERT_TRUE(table.contains("--help")) << NameOf(program);
    EXPECT_EQ(ManualPageNames(program), table) << NameOf(program);
    for (const std::string& name : table) {
      // The program is compared as well as the name, because names such as --list and --compact
      // belong to both programs and a case for one does not try the other.
      const bool tried =
          std::any_of(std::begin(kEveryMode), std::end(kEveryMode), [&](const Case& c) {
            return c.Program == program &&
                   std::find(c.Arguments.begin(), c.Arguments.end(), name) != c.Arguments.end();
          });
      const Output help = RunIn(program, {"--help"});
      // A name counts as a mode when the help has a usage line for it, such as "  langfiler
      // --list". Options are listed under their short names without the program's name, so they
      // are not found this way.
      const bool isMode =
          help.Out.find("\n  " + std::string(NameOf(program)) + " " + name) != std::string::npos;
      // Reads as "a mode must have been tried"; a plain option such as --quiet may be absent from
      // kEveryMode.
      EXPECT_TRUE(tried || !isMode) << NameOf(program) << " " << name << " is not in kEveryMode";
    }
  }
}

// The cases run one after another in the same folder, so the later ones see a language file
// already imported into, sorted and compacted. A run that writes nothing to standard error passes,
// as there is no line to check.
TEST_F(CommandLineConventions, EveryLineOnStandardErrorNamesTheProgram) {
  for (const Case& c : kEveryMode) {
    const Output run = RunIn(c.Program, c.Arguments);
    const std::string prefix = std::string(NameOf(c.Program)) + ": ";
    std::istringstream lines(run.Err);
    for (std::string line; std::getline(lines, line);) {
      // The hint that closes a usage error is the one kind of line let through without the prefix.
      if (line.starts_with("Try '")) continue;
      EXPECT_TRUE(line.starts_with(prefix)) << NameOf(c.Program) << Shown(c.Arguments) << "\n"
                                            << line;
    }
  }
}

TEST_F(CommandLineConventions, TheParsersPhrasesAreOurs) {
  const struct {
    ::Program Program;
    std::vector<std::string> Arguments;
    // What follows "name: ". It is matched as a beginning, so it may stop short of the whole
    // message, but a phrase that was lengthened at its end would still pass.
    std::string Message;
  } cases[] = {
      {Program::LangFiler, {"--list", "extra"}, "unexpected argument 'extra'"},
      {Program::LangFiler, {"--bogus"}, "unknown option '--bogus'"},
      {Program::LangFiler, {"--sort"}, "--sort needs one of language, menu, type"},
      {Program::LangFiler, {"--sort", "x"}, "--sort needs one of language, menu, type, not 'x'"},
      {Program::LangFiler, {"--file", "a", "--file", "b"}, "option '--file' is given twice"},
      {Program::LangFiler, {"--list", "--list"}, "option '--list' is given twice"},
      {Program::LangFiler, {"-qq", "--sort", "type"}, "option '-q' is given twice"},
      {Program::Tamzorin, {"--wait=", "MAIN"}, "--wait needs SECONDS"},
      {Program::LangFiler, {"--list", "--check"}, "--list and --check: one mode at a time"},
      {Program::LangFiler, {"--", "--list"}, "unexpected argument '--list'"},
      {Program::LangFiler,
       {"--delete", "--", "3"},
       "--delete needs a POSITION before '--', which ends the options"},
      {Program::LangFiler, {"--replace", "--list"}, "--replace goes only with --import"},
      {Program::LangFiler,
       {"-q", "--list"},
       "--quiet goes only with --import or --sort or --delete or --compact"},
      {Program::Tamzorin,
       {"--show", "MAIN", "501"},
       "ENTRY must be a number from 0 to 500, not '501'"},
      {Program::Tamzorin, {"--show", "MAIN"}, "--show needs ENTRY"},
      {Program::Tamzorin, {"--quiet"}, "NAME is needed"},
      {Program::Tamzorin, {"MAIN", "extra"}, "unexpected argument 'extra' with a build by NAME"},
      {Program::Tamzorin,
       {"--wait", "-1", "MAIN"},
       "--wait needs SECONDS from 0 to 86400, not '-1'"},
      {Program::Tamzorin, {"--into", "x", "MAIN"}, "--into goes only with --extract"},
      {Program::Tamzorin,
       {"--list", "MAIN", "\x1b[2J"},
       "unexpected argument '<U+001B>[2J' with --list"},
  };
  for (const auto& c : cases) {
    const Output run = RunIn(c.Program, c.Arguments);
    const std::string name = NameOf(c.Program);
    // 2 is the exit for a command line that cannot be understood; work that was understood but
    // failed exits with 1, as the tests below expect.
    EXPECT_EQ(run.Code, 2) << name << Shown(c.Arguments) << run.Err;
    EXPECT_TRUE(run.Err.starts_with(name + ": " + c.Message)) << name << Shown(c.Arguments) << "\n"
                                                              << run.Err;
    EXPECT_TRUE(run.Err.ends_with("\nTry '" + name + " --help' for more information.\n"));
    EXPECT_EQ(run.Out, "");
  }
}

// A flag given a value used to be read as true or false, so that --verify=no built a
// set and --compact=false compacted one.
TEST_F(CommandLineConventions, AFlagGivenAValueIsAUsageErrorAndDoesNothing) {
  // A second folder, empty, so that the fixture's MAIN is out of sight and anything a run creates
  // shows up in the is_empty check.
  TempFolder empty;
  for (const auto& [program, flag] : std::vector<std::pair<Program, std::string>>{
           {Program::Tamzorin, "--verify"},
           {Program::Tamzorin, "--list"},
           {Program::Tamzorin, "--compact"},
           {Program::Tamzorin, "--quiet"},
           {Program::LangFiler, "--list"},
           {Program::LangFiler, "--help"},
           {Program::LangFiler, "--no-mouse"},
           {Program::LangFiler, "--compact"},
       }) {
    // The last value is empty: "--verify=" has its equals sign and so counts as given a value,
    // though there is nothing after it.
    for (const char* value : {"no", "false", "1", ""}) {
      const std::vector<std::string> arguments{flag + "=" + value, "MAIN"};
      // Tamzorin also gets MAIN, so a flag wrongly read as false would build a set and leave files
      // to be seen. LangFiler gets the flag alone, as a stray MAIN would be a usage error of its
      // own and could hide the one looked for.
      const Output run =
          RunIn(program,
                program == Program::Tamzorin ? arguments : std::vector<std::string>{arguments[0]});
      EXPECT_EQ(run.Code, 2) << Shown(arguments);
      EXPECT_TRUE(run.Err.starts_with(std::string(NameOf(program)) + ": option '" + flag +
                                      "' takes no value\n"))
          << run.Err;
      EXPECT_TRUE(fs::is_empty(".")) << Shown(arguments);
    }
  }
}

TEST_F(CommandLineConventions, HelpFitsEightyColumnsInOneLayout) {
  for (Program program : {Program::LangFiler, Program::Tamzorin}) {
    const Output run = RunIn(program, {"--help"});
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Err, "");
    const std::string name = NameOf(program);
    EXPECT_TRUE(run.Out.starts_with("Usage: " + name + " ")) << run.Out;
    EXPECT_NE(run.Out.find("\n\nModes:\n  " + name + " "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("\n\nOptions:\n"), std::string::npos) << run.Out;
    EXPECT_TRUE(run.Out.ends_with("\nSee " + name + "(1) for the details.\n")) << run.Out;
    std::istringstream lines(run.Out);
    // The size is in bytes, which equals columns as long as the help is plain ASCII; a character
    // of several bytes would count for more than it shows.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    // Looked for in the whole text, so a description that uses one of these in just this spelling
    // fails too; a value's placeholder needs a name of its own, such as SECONDS.
    for (const char* leftover : {"[Option Group", "Needs:", "REQUIRED", "TEXT"})
      EXPECT_EQ(run.Out.find(leftover), std::string::npos) << leftover;
  }
}

// Alone, --help and --version are answered before the parser is made; beside another
// option the parser answers them. Both must say the same, naming each option short
// name first.
TEST_F(CommandLineConventions, HelpAndVersionAloneSayWhatTheParserSays) {
  // Each row must print one and the same text, measured against its first entry, the long option
  // alone. "-hV" stands in the version row: when both are asked for, the version is what is
  // printed.
  const std::vector<std::vector<std::string>> sameRuns[] = {
      {{"--help"}, {"-h"}, {"--list", "--help"}, {"-h", "--list"}},
      {{"--version"}, {"-V"}, {"--list", "-V"}, {"-hV"}},
  };
  for (Program program : {Program::LangFiler, Program::Tamzorin}) {
    const std::string help = RunIn(program, {"--help"}).Out;
    for (const char* row : {"\n  -q, --quiet ", "\n  -h, --help ", "\n  -V, --version "})
      EXPECT_NE(help.find(row), std::string::npos) << NameOf(program) << row;
    for (const auto& runs : sameRuns) {
      const Output first = RunIn(program, runs.front());
      EXPECT_EQ(first.Code, 0);
      EXPECT_EQ(first.Err, "");
      for (const std::vector<std::string>& arguments : runs) {
        const Output run = RunIn(program, arguments);
        EXPECT_EQ(run.Code, first.Code) << NameOf(program) << Shown(arguments);
        EXPECT_EQ(run.Out, first.Out) << NameOf(program) << Shown(arguments);
      }
    }
  }
}

// Every mode that prints, its output a full disk: the work is done all the same, and
// the run says that its output was lost.
TEST_F(CommandLineConventions, EveryPrintingModeFailsOnAFullDisk) {
  // Run in this order in one folder, and the checks after the loop look at what they left: the
  // extracted files in edit and the compacted MAIN.
  const Case cases[] = {
      {Program::LangFiler, {"--help"}},
      {Program::LangFiler, {"--version"}},
      {Program::LangFiler, {"--list"}},
      {Program::LangFiler, {"--export"}},
      {Program::LangFiler, {"--check"}},
      {Program::LangFiler, {"--import", "documents.json"}},
      {Program::LangFiler, {"--sort", "menu"}},
      {Program::LangFiler, {"--delete", "0"}},
      {Program::LangFiler, {"--compact"}},
      {Program::Tamzorin, {"--help"}},
      {Program::Tamzorin, {"--version"}},
      {Program::Tamzorin, {"MAIN"}},
      {Program::Tamzorin, {"--list", "MAIN"}},
      {Program::Tamzorin, {"--verify", "BAD"}},
      {Program::Tamzorin, {"--extract", "MAIN", "--into", "edit"}},
      {Program::Tamzorin, {"--show", "MAIN", "2"}},
      {Program::Tamzorin, {"--compact", "MAIN"}},
  };
  // On Linux every write to this device fails with "No space left on device", though opening it
  // succeeds, so the loss shows up while output is written or flushed and not before.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (const Case& c : cases) {
    const ProgramRun run = RunBinary(c.Program, c.Arguments, full);
    EXPECT_EQ(run.ExitCode, 1) << NameOf(c.Program) << Shown(c.Arguments) << run.Err;
    // Just the end is compared, because a run may have messages of its own first, as --verify has
    // about the damaged BAD.
    EXPECT_TRUE(run.Err.ends_with(std::string(NameOf(c.Program)) +
                                  ": standard output: No space left on device\n"))
        << NameOf(c.Program) << Shown(c.Arguments) << "\n"
        << run.Err;
  }
  close(full);
  // The extraction was finished although its report could not be printed, and the verification
  // below shows the same for the set that was built and compacted.
  EXPECT_EQ(FolderEntries("edit").size(), 101u);
  EXPECT_EQ(RunIn(Program::Tamzorin, {"--verify", "MAIN"}).Code, 0);
  // Compacted on the full disk.
  EXPECT_EQ(RunIn(Program::Tamzorin, {"--compact", "MAIN"}).Out,
            "MAIN.DSP: 0 bytes reclaimed, 5116 bytes left\n");
}

TEST_F(CommandLineConventions, AClosedOutputIsAnErrorToo) {
  // The shell closes descriptor 1 and then replaces itself with the program. After -c and its
  // script, the next argument becomes $0, here the binary's path, and the rest are "$@"; exec
  // makes the exit code and standard error the program's own.
  const ProgramRun run =
      StartedProgram("/bin/sh", "sh",
                     {{"-c", "exec \"$0\" \"$@\" >&-", TAMZORIN_BINARY, "--list", "MAIN"}, ""})
          .Wait();
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "tamzorin: standard output: Bad file descriptor\n");
}

TEST_F(CommandLineConventions, QuietRunsThatGoWellPrintNothing) {
  // The fixture's files will not do here: their damaged record and the cut BAD would give --check
  // and the others something to say.
  TempFolder clean;
  // Out of order and with an empty record between, so that --sort and --compact have real work to
  // be quiet about.
  WriteFileBytes("langfile.dat",
                 RecordBytes({NumberedObject(1), LanguageObject{}, NumberedObject(0)}));
  WriteFileBytes("documents.json", R"({"records": [{"description": "Imported"}]})");
  WriteFileBytes("5002", "alpha\r\n");
  // The order counts: MAIN is built before it is verified, compacted and extracted. --check and
  // --verify stand without --quiet, since they are silent by themselves when all is well, and
  // langfiler refuses --quiet beside --check.
  const Case cases[] = {
      {Program::LangFiler, {"--import", "documents.json", "--quiet"}},
      {Program::LangFiler, {"-q", "--sort", "language"}},
      {Program::LangFiler, {"--delete", "0", "-q"}},
      {Program::LangFiler, {"--compact", "--quiet"}},
      {Program::LangFiler, {"--check"}},
      {Program::Tamzorin, {"--quiet", "MAIN"}},
      {Program::Tamzorin, {"-q", "--wait", "1", "MAIN"}},
      {Program::Tamzorin, {"--verify", "MAIN"}},
      {Program::Tamzorin, {"--compact", "MAIN", "-q"}},
      {Program::Tamzorin, {"--quiet", "--extract", "MAIN", "--into", "edit"}},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunBinary(c.Program, c.Arguments);
    EXPECT_EQ(run.ExitCode, 0) << NameOf(c.Program) << Shown(c.Arguments) << run.Err;
    EXPECT_EQ(run.Out + run.Err, "") << NameOf(c.Program) << Shown(c.Arguments);
  }
}

TEST_F(CommandLineConventions, TheQuestionRunsInTheTestsProcessToo) {
  // With no NAME the program asks for one and reads the answer from its input. The carriage return
  // must be dropped from it, or the file checked below would not be called SET.DSP.
  const Output asked = RunIn(Program::Tamzorin, {}, "SET\r\n");
  EXPECT_EQ(asked.Code, 0) << asked.Err;
  // The question ends without a line break, so the next message follows it on the same line.
  EXPECT_NE(asked.Out.find("Name of menu file to create:Error.  SET.dsp not found.  Creating...\n"),
            std::string::npos);
  EXPECT_TRUE(asked.Out.ends_with("Importing entry #500 - from file 5500\n"));
  EXPECT_EQ(asked.Err, "");
  // Both sets were built from the same single source, so their sizes agree. file_size throws when
  // the file is missing, which fails the test as well.
  EXPECT_EQ(fs::file_size("SET.DSP"), fs::file_size("MAIN.DSP"));
}

TEST_F(CommandLineConventions, EachChangingModeSaysWhatItDid) {
  // A chain, each case working on what the one before left. Four records and one imported make 5;
  // compacting drops the empty one, leaving 4, then finds none; 4 are sorted; deleting 0 and 3
  // leaves 2, deleting 0 again leaves 1; the replacing import leaves 1 to sort. Moving or adding a
  // case changes the counts after it.
  const struct {
    std::vector<std::string> Arguments;
    std::string Line;
  } cases[] = {
      {{"--import", "documents.json"}, "1 record imported\n"},
      {{"--compact"}, "1 record removed\n"},
      {{"--compact"}, "0 records removed\n"},
      {{"--sort", "type"}, "4 records sorted\n"},
      {{"--delete", "0", "3"}, "2 records removed\n"},
      {{"--delete", "0"}, "1 record removed\n"},
      {{"--import", "documents.json", "--replace"}, "1 record imported, replacing the file's\n"},
      {{"--sort", "menu"}, "1 record sorted\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunBinary(Program::LangFiler, c.Arguments);
    EXPECT_EQ(run.ExitCode, 0) << Shown(c.Arguments) << run.Err;
    EXPECT_EQ(run.Out, c.Line) << Shown(c.Arguments);
  }
}

// Beside a DOS error number the system's words; the file layer's own refusals, which
// DOS never had, in words alone. Each in a board folder of its own, where a second
// account (root only) plants its link.
TEST_F(CommandLineConventions, EveryRefusalSaysWhyInWords) {
  const std::string notRegular = "not a regular file (a FIFO, device or socket)\n";
  const std::string othersLink = "a symbolic link owned by another user, not followed\n";
  const struct {
    std::string Planted;  // "fifo", "read-only", or "link": the board account's
    ::Program Program;
    std::vector<std::string> Arguments;
    std::string Err;
  } cases[] = {
      {"fifo", Program::LangFiler, {"--list"}, "langfiler: langfile.dat: " + notRegular},
      {"fifo", Program::LangFiler, {"--compact"}, "langfiler: langfile.dat: " + notRegular},
      {"fifo", Program::Tamzorin, {"--list", "MAIN"}, "tamzorin: MAIN.DSP: " + notRegular},
      {"fifo", Program::Tamzorin, {"--compact", "MAIN"}, "tamzorin: MAIN.DSP: " + notRegular},
      {"link", Program::LangFiler, {"--export"}, "langfiler: langfile.dat: " + othersLink},
      {"link", Program::Tamzorin, {"--verify", "MAIN"}, "tamzorin: MAIN.DSP: " + othersLink},
      {"read-only",
       Program::LangFiler,
       {"--delete", "0"},
       "langfiler: langfile.dat: Permission denied (DOS error 5)\n"},
      {"",
       Program::LangFiler,
       {"--list"},
       "langfiler: langfile.dat: No such file or directory (DOS error 2)\n"},
      {"",
       Program::Tamzorin,
       {"--list", "MAIN"},
       "tamzorin: MAIN.DSP: No such file or directory (DOS error 2)\n"},
  };
  for (const auto& c : cases) {
    // A folder for each case, so that a planted file never meets the next one; with nothing
    // planted, the file is simply missing.
    TempFolder board;
    const std::string name = c.Program == Program::LangFiler ? "langfile.dat" : "MAIN.DSP";
    // The other file of the set is put there in each Tamzorin case, so that the refusal is about
    // MAIN.DSP, the name all the expected messages carry.
    if (c.Program == Program::Tamzorin) WriteFileBytes("MAIN.DSI", std::string(2004, '\0'));
    if (c.Planted == "fifo") {
      // A plain open of a FIFO for reading waits until someone opens it for writing. Nobody does
      // here, so a program that did not refuse it could hang the test.
      ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
    } else if (c.Planted == "read-only") {
      WriteFileBytes(name, RecordBytes({NumberedObject(1)}));
      fs::permissions(name, fs::perms::owner_read);
    } else if (c.Planted == "link") {
      // Leaves out this case alone where there is no second account; the remaining cases still
      // run.
      if (!BoardAccount::Available()) continue;
      // The folder must be the board account's before it can make a link there.
      BoardAccount::Owns(board.Path());
      ASSERT_TRUE(BoardAccount::PlantLink("elsewhere", name));
    }
    const ProgramRun run = RunBinary(c.Program, c.Arguments, -1);
    EXPECT_EQ(run.ExitCode, 1) << NameOf(c.Program) << Shown(c.Arguments);
    EXPECT_EQ(run.Err, c.Err) << c.Planted << " " << NameOf(c.Program) << Shown(c.Arguments);
  }
}

// The board's folder closed to the board account, which may still write the files in
// it: a rewrite, which makes its new file beside the old one, names the folder, and a
// new menu set, or one without its index, tries no entry.
TEST_F(CommandLineConventions, AFolderThatTakesNoNewFileIsNamed) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  const struct {
    ::Program Program;
    std::vector<std::string> Arguments;
    // What the message says after the DOS error, telling how far the work got; empty where nothing
    // is added.
    std::string Tail;
    std::string Input;  // the question's answer
  } cases[] = {
      {Program::LangFiler, {"--delete", "0"}, "", ""},
      {Program::LangFiler, {"--sort", "language"}, "", ""},
      {Program::LangFiler, {"--import", "documents.json"}, "", ""},
      {Program::LangFiler, {"--import", "documents.json", "--replace"}, "", ""},
      {Program::LangFiler, {"--compact"}, "", ""},
      {Program::Tamzorin, {"NEW"}, "; nothing was built", ""},
      {Program::Tamzorin, {"-q", "NEW"}, "; nothing was built", ""},
      {Program::Tamzorin, {}, "; nothing was built", "NEW\n"},
      {Program::Tamzorin, {"-q", "HALF"}, "; nothing was built", ""},
      {Program::Tamzorin, {"--compact", "MAIN"}, "; the menu set is unchanged", ""},
      {Program::Tamzorin, {"--extract", "MAIN", "--force"}, "", ""},
  };
  for (const auto& c : cases) {
    TempFolder board;
    // The empty record gives --compact something to remove, so it has to attempt the rewrite.
    const std::string records = RecordBytes({NumberedObject(1), LanguageObject{}});
    WriteFileBytes("langfile.dat", records);
    WriteFileBytes("documents.json", R"({"records": [{"description": "Imported"}]})");
    WriteFileBytes("5002", "alpha");
    for (const char* set : {"MAIN", "HALF"})
      ASSERT_EQ(RunIn(Program::Tamzorin, {"--quiet", set}).Code, 0);
    fs::remove("HALF.DSI");
    // The files go to the board account but the folder does not: it may write into these files,
    // yet not create a name beside them. This has to come after the builds, which run in this
    // process and make the files.
    for (const char* file : {"langfile.dat", "MAIN.DSP", "MAIN.DSI", "HALF.DSP"})
      ASSERT_EQ(chown(file, BoardAccount::kUid, BoardAccount::kGid), 0) << file;
    // Others may enter the folder and read it, but its owner alone may add to it. Without entry
    // the account would not reach the files at all, and the refusal would be a different one.
    chmod(board.Path().c_str(), 0755);
    // Taken once all is set up; the same list afterwards shows that no half-made file was left and
    // none was removed.
    const std::vector<std::string> before = FolderEntries(board.Path());
    const ProgramRun run = RunBinaryAsBoardAccount(c.Program, c.Arguments, c.Input);
    EXPECT_EQ(run.ExitCode, 1) << NameOf(c.Program) << Shown(c.Arguments);
    // Nothing after the question, if there was one.
    EXPECT_TRUE(run.Out.empty() || run.Out.ends_with("Name of menu file to create:"))
        << NameOf(c.Program) << Shown(c.Arguments) << run.Out;
    // The message gives the folder with its symbolic links resolved, so the expected text must be
    // resolved too, or it would differ where the temporary folder is reached through a link.
    EXPECT_EQ(run.Err, std::string(NameOf(c.Program)) + ": cannot write in the folder " +
                           fs::canonical(board.Path()).string() +
                           ": Permission denied (DOS error 5)" + c.Tail + "\n")
        << Shown(c.Arguments);
    EXPECT_EQ(FolderEntries(board.Path()), before) << Shown(c.Arguments);
    // Compared inside EXPECT_TRUE, so a failure prints the arguments and not the raw bytes of the
    // records.
    EXPECT_TRUE(ReadFileBytes("langfile.dat") == records) << Shown(c.Arguments);
  }
}

// Names that come from the folder, a document or the command line, holding the
// sequences that retitle the terminal, write to its clipboard and clear it.
const std::string kHostile[] = {"\x1b]0;owned\x07", "\x1b]52;c;aGk=\x07", "\x1b[2J"};

// True when a control character other than a line break or tab is in the text; a carriage return
// counts as one.
bool HasControl(const std::string& text) {
  // The cast matters where char is signed: the bytes of a UTF-8 character, 0x80 and up, would be
  // negative there and all seem to lie below 0x20.
  for (char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return true;
  return false;
}

TEST_F(CommandLineConventions, NoHostileNameReachesTheTerminalRaw) {
  for (const std::string& hostile : kHostile) {
    // Drops the ESC each sequence begins with, so the trace of a failing test does not itself act
    // on the terminal it is printed on.
    SCOPED_TRACE(hostile.substr(1));
    TempFolder board;
    // The sequence becomes part of a file name, so an entry of kHostile must not contain a slash.
    // The name begins like a source but does not end there, which makes the build mention it.
    WriteFileBytes("5005" + hostile, "a near-miss source");
    const Output built = RunIn(Program::Tamzorin, {"MAIN"});
    EXPECT_NE(built.Err.find("Not used, though named like sources: 5005<U+001B>"),
              std::string::npos)
        << built.Err;
    EXPECT_FALSE(HasControl(built.Err));

    // The name is tried in two places, as a record's key and as a flag's, since each can be quoted
    // in a refusal.
    for (const std::string& document :
         {R"({"records": [{")" + hostile + R"(": 1}]})",
          R"({"records": [{"flags": {")" + hostile + R"(": true}}]})"}) {
      // JSON does not allow raw control characters inside a string. Written as escapes they are
      // read back as real ESC and BEL, so the refusal is about the unknown name and has to quote
      // it; sent raw, the document could be refused for its syntax first.
      std::string json;
      for (char c : document)  // the ESC and BEL as JSON escapes
        json += c == '\x1b'   ? std::string("\\u001b")
                : c == '\x07' ? std::string("\\u0007")
                              : std::string(1, c);
      const Output imported = RunIn(Program::LangFiler, {"--import", "-"}, json);
      EXPECT_EQ(imported.Code, 1);
      // The ESC must be spelled out in the message; checking just for the absence of controls
      // would also pass if the name were left out.
      EXPECT_NE(imported.Err.find("<U+001B>"), std::string::npos) << imported.Err;
      EXPECT_FALSE(HasControl(imported.Err)) << imported.Err;
    }
    // No such file exists, so the name given on the command line is quoted in the error.
    const Output named = RunIn(Program::LangFiler, {"--file", hostile + "langs", "--list"});
    EXPECT_EQ(named.Code, 1);
    EXPECT_FALSE(HasControl(named.Err)) << named.Err;
    const Output set = RunIn(Program::Tamzorin, {"--verify", hostile});
    EXPECT_FALSE(HasControl(set.Err)) << set.Err;
  }
}

}  // namespace
