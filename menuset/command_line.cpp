/*
 * Turns a list of arguments into one run of one mode and its exit code. With no arguments the
 * interactive builder runs at once; otherwise a shell is filled with the options and operands,
 * parses the arguments, and the chosen row of the mode table is called with one shared argument
 * record. The option bits tie the two sides together: a row's masks and the option's registration
 * must use the same bit. Options whose text needs converting are checked during parsing and
 * converted afterwards, before the mode runs.
 */
#include "menuset/command_line.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>

#include "cli/mode.h"
#include "cli/shell.h"
#include "menuset/build_by_name.h"
#include "menuset/builder_run.h"
#include "menuset/compact_mode.h"
#include "menuset/error_line.h"
#include "menuset/extract_mode.h"
#include "menuset/list_mode.h"
#include "menuset/menu_set_files.h"
#include "menuset/preview_terminal.h"
#include "menuset/show_mode.h"
#include "menuset/verify_mode.h"

namespace menuset {

namespace {

// The options and operands beside the modes, as the modes' Takes and Needs name them.
enum : unsigned {
  // Each value is a single bit of its own, so a row can join them into a mask: --show takes 1 + 2
  // + 64 + 128 + 256 + 512 = 963 and needs 1 + 2 = 3. A new option needs an unused bit, given both
  // in the rows that accept it and where RunChosen adds it.
  kName = 1u << 0,
  kEntry = 1u << 1,
  kQuiet = 1u << 2,
  kWait = 1u << 3,
  kInto = 1u << 4,
  kForce = 1u << 5,
  kTerminalPalette = 1u << 6,
  kIce = 1u << 7,
  kNoBlink = 1u << 8,
  kNoSauce = 1u << 9,
};

using TamzorinMode = cli::Mode<ModeArguments>;

// Where a mode's lines of what it did go: nowhere under --quiet.
std::ostream& Progress(const ModeArguments& args, std::ostream& out) {
  // A stream without a buffer is in a failed state from the start, so whatever is written to it is
  // dropped. It is static because a reference to it leaves the function.
  static std::ostream nowhere(nullptr);
  return args.Quiet ? nowhere : out;
}

// --help lists the modes in this order.
const TamzorinMode kModes[] = {
    {{.Flag = "",
      .Usage = "[--quiet] [--wait SECONDS] NAME",
      .Description = "build NAME without banner or question",
      .Takes = kName | kQuiet | kWait,
      .Needs = kName},
     BuildByName},
    {{.Flag = "--list",
      .Usage = "NAME",
      .Description = "the used slots of a built set, tab-separated",
      .Takes = kName,
      .Needs = kName},
     [](const ModeArguments& a, std::ostream& out, std::ostream& err) {
       // The terminal test looks at the process's standard output, not at the stream passed as
       // out; a caller that passes another stream still gets the answer for descriptor 1.
       return ListMenuSet(a.Name, isatty(STDOUT_FILENO) == 1, out, err);
     }},
    {{.Flag = "--verify",
      .Usage = "NAME",
      .Description = "check a built set; silent when sound",
      .Takes = kName,
      .Needs = kName},
     [](const ModeArguments& a, std::ostream& out, std::ostream& err) {
       return VerifyMenuSet(a.Name, out, err);
     }},
    {{.Flag = "--extract",
      .Usage = "NAME [--into DIR] [--force] [--quiet]",
      .Description = "write the entries back as source files",
      .Takes = kName | kInto | kForce | kQuiet,
      .Needs = kName},
     [](const ModeArguments& a, std::ostream& out, std::ostream& err) {
       return ExtractMenuSet(a.Name, a.Into, a.Force, Progress(a, out), err);
     }},
    {{.Flag = "--show",
      .Usage = "NAME ENTRY [PREVIEW OPTION]...",
      .Description = "one entry's body: raw into a pipe, a preview on a terminal",
      .Takes = kName | kEntry | kTerminalPalette | kIce | kNoBlink | kNoSauce,
      .Needs = kName | kEntry},
     [](const ModeArguments& a, std::ostream& out, std::ostream& err) {
       // The look starts from what standard output suggests, then the options are laid over it, so
       // this call has to come first.
       PreviewLook look = PreviewLookOfStandardOutput(a.TerminalPalette);
       look.Ice = a.Ice;
       // --no-blink can only switch blinking off; where the terminal's look already has none,
       // leaving the option out does not bring it back.
       look.Blinks = look.Blinks && !a.NoBlink;
       look.SauceLine = !a.NoSauce;
       return ShowEntry(a.Name, a.Entry, ShowAsForStandardOutput(), out, err, look);
     }},
    {{.Flag = "--compact",
      .Usage = "NAME [--quiet]",
      .Description = "rewrite the set with one copy of each entry",
      .Takes = kName | kQuiet,
      .Needs = kName},
     [](const ModeArguments& a, std::ostream& out, std::ostream& err) {
       return CompactMenuSet(a.Name, Progress(a, out), err);
     }},
};

// Up to a day, in seconds, fractions allowed.
bool ParseSeconds(const std::string& text, double& seconds) {
  char* end = nullptr;
  seconds = std::strtod(text.c_str(), &end);
  // The empty text needs its own test: strtod gives 0 for it with end on the terminator, which
  // would pass the rest. "5s" fails because end stops at the s, and "nan" because its comparisons
  // are false; "1.5" passes.
  return !text.empty() && *end == '\0' && seconds >= 0 && seconds <= 86400;
}

// The number is parsed only to judge the text; RunChosen parses it again once the whole line is
// accepted.
std::string CheckSeconds(const std::string& text) {
  double seconds = 0;
  return cli::Refusal(ParseSeconds(text, seconds), "--wait needs SECONDS from 0 to 86400", text);
}

bool ParseEntry(const std::string& text, int& entry) {
  const char* end = text.data() + text.size();
  auto [stop, failed] = std::from_chars(text.data(), end, entry);
  // from_chars skips no blanks and takes no plus sign, so " 12" and "+12" fail, as does a number
  // too large for int. "12a" stops before the a and fails on stop == end, though entry then
  // already holds 12.
  return failed == std::errc() && stop == end && entry >= 0 && entry <= kLastEntryNumber;
}

std::string CheckEntry(const std::string& text) {
  int entry = 0;
  return cli::Refusal(ParseEntry(text, entry), "ENTRY must be a number from 0 to 500", text);
}

std::string CheckName(const std::string& name) {
  return name.empty() ? "the menu set NAME is empty" : "";
}

int RunChosen(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
              std::ostream& err) {
  // Only this path reads from in; the modes in the table are not handed it.
  if (arguments.empty()) return RunBuilder(in, out, err);
  cli::Shell shell({.Name = "tamzorin",
                    .Title = "Tamzorin builds a Brivanta menu set, NAME.DSP and NAME.DSI, from the "
                             "menu source files 5002 to 5500 of the current folder, and looks "
                             "into a built set. Without arguments it asks for NAME.",
                    .Usage = "[MODE] [OPTION]... NAME [ENTRY]",
                    .PlainRun = "a build by NAME",
                    .Version = TAMZORIN_VERSION},
                   out, err);
  // The shell's options are bound to these fields before Parse fills them, so the record has to
  // live until the mode has run.
  ModeArguments args;
  // Kept as text so that the checks can quote what was typed. Both checks refuse an empty text, so
  // empty after parsing means not given.
  std::string wait, entry;
  std::vector<std::string> noValues;
  shell.AddFlag(
      "-q,--quiet", args.Quiet,
      "build, --compact, --extract: no progress lines; a build's summary only when something "
      "needs attention",
      kQuiet);
  shell.AddValue("--wait", wait, "SECONDS", "build: wait up to SECONDS in all for a busy data file",
                 CheckSeconds, kWait);
  shell.AddValue("--into", args.Into, "DIR", "--extract: the folder to write to (default: .)",
                 nullptr, kInto);
  shell.AddFlag("--force", args.Force, "--extract: write over files that exist", kForce);
  shell.AddFlag("--terminal-palette", args.TerminalPalette,
                "--show: the preview in the terminal's own 16 colours, not the PC's",
                kTerminalPalette);
  shell.AddFlag("--ice", args.Ice,
                "--show: blink gives the bright backgrounds (iCE colours), as the art's SAUCE "
                "record may also say",
                kIce);
  shell.AddFlag("--no-blink", args.NoBlink, "--show: blinking text shown steady", kNoBlink);
  shell.AddFlag("--no-sauce", args.NoSauce,
                "--show: no line of the art's title, author and group below it", kNoSauce);
  shell.AddOperand("NAME", args.Name, CheckName, kName);
  shell.AddOperand("ENTRY", entry, CheckEntry, kEntry);
  shell.AddModes(std::span<const TamzorinMode>(kModes), noValues);
  const cli::Shell::Choice choice = shell.Parse(arguments);
  // An exit code means the run ends here, after --help, --version or a usage error; the choice's
  // mode is used only past this line.
  if (choice.ExitCode) return *choice.ExitCode;
  double seconds = 0;
  if (!wait.empty()) ParseSeconds(wait, seconds);
  // Rounded to the nearest millisecond: 2.5 becomes 2500 and 0.0004 becomes 0. Without --wait,
  // seconds is still 0. The upper limit of a day gives 86400000.
  args.Wait = std::chrono::milliseconds(std::llround(seconds * 1000));
  // Without an ENTRY the field keeps the value it was created with; only --show takes one, and it
  // requires it.
  if (!entry.empty()) ParseEntry(entry, args.Entry);
  // The index counts rows of the same table that AddModes was given, so the two must stay one
  // array.
  return kModes[choice.Mode].Run(args, out, err);
}

}  // namespace

// Only a failed allocation is turned into an exit code here; other exceptions pass on to the
// caller.
int RunTamzorin(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
                std::ostream& err) {
  try {
    return RunChosen(arguments, in, out, err);
  } catch (const std::bad_alloc&) {
    // Bodies are copied in pieces, yet a set from elsewhere may still ask for more than
    // the run is given; every file is written beside its name, so nothing is left torn.
    out.flush();
    // Written after the flush, so that where both streams share a terminal the progress lines
    // stand before the error.
    ErrorLine(err) << "out of memory; the run was stopped\n";
    return 1;
  }
}

}  // namespace menuset
