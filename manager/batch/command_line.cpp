/*
 * Builds the command line from a table of modes and a set of options, parses it into one
 * Invocation and runs the chosen mode. Each row of the table pairs what the shell shows and
 * accepts with the function to run. The variables behind the options are registered before Parse
 * and read only after it, so whatever depends on them is worked out there. The exit code is the
 * mode's own unless the parse has already settled one.
 */
#include "manager/batch/command_line.h"

#include <cstdlib>

#include "cli/shell.h"
#include "manager/batch/batch_modes.h"
#include "platform/dos_file.h"

using store::kObjectFileName;

namespace manager::batch {

namespace {

// The options beside the modes, as the modes' Takes name them.
enum : unsigned {
  // One bit each, so that a mode can take several: --import has kReplace | kQuiet, 2 + 4 = 6. The
  // same bit stands at the option's AddFlag below, and the two must agree.
  kScreen = 1u << 0,
  kReplace = 1u << 1,
  kQuiet = 1u << 2,
};

// --help lists the modes in this order; the full screen runs through main()'s function.
const BatchMode kModes[] = {
    {{.Flag = "",
      .Usage = "[--no-mouse] [--mouse-motion] [--mono] [--terminal-palette]",
      .Description = "the full screen: edit, list and sort the records",
      .Takes = kScreen},
     nullptr},
    {{.Flag = "--list",
      .Usage = "",
      .Description = "one line a record: position, texts and flags, tab-separated"},
     ListRecords},
    {{.Flag = "--export", .Usage = "", .Description = "the records as JSON on standard output"},
     ExportRecords},
    {{.Flag = "--import",
      .Usage = "FILE [--replace]",
      .Description = "append the records of a JSON document (- reads standard input); with "
                     "--replace the file becomes them",
      .Takes = kReplace | kQuiet,
      .Value = "FILE"},
     ImportRecords},
    {{.Flag = "--sort",
      .Usage = "language|menu|type",
      .Description = "sort the file as the main menu's sorts do",
      .Takes = kQuiet,
      .Value = "language|menu|type",
      .Check = CheckSortKey},
     SortRecords},
    {{.Flag = "--delete",
      .Usage = "POSITION...",
      .Description = "remove the records at these positions (0-based)",
      .Takes = kQuiet,
      .Value = "POSITION",
      .ManyValues = true,
      .Check = CheckPosition},
     DeleteRecords},
    {{.Flag = "--compact",
      .Usage = "",
      .Description = "remove every record whose Description is empty",
      .Takes = kQuiet},
     CompactRecords},
    {{.Flag = "--check",
      .Usage = "",
      .Description = "report damaged records and a trailing piece; silent when sound"},
     CheckRecords},
};

// Gives the reason for a refusal, or an empty text to accept. RunLangFiler takes an empty file
// name to mean that --file was not given, so an empty PATH let through would quietly choose the
// default file.
std::string CheckFileName(const std::string& value) {
  return value.empty() ? "--file needs a PATH, not an empty name" : "";
}

}  // namespace

int RunLangFiler(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
                 std::ostream& err, FullScreenRun fullScreen) {
  Invocation invocation;
  // Only the address is kept, so the stream must live until the mode returns.
  invocation.Input = &in;
  cli::Shell shell({.Name = "langfiler",
                    .Title = "LangFiler, the Brivanta Language File Manager: keeps the language "
                             "records of langfile.dat.",
                    .Usage = "[--file PATH] [MODE] [OPTION]...",
                    .PlainRun = "the full screen",
                    .Version = LANGFILER_VERSION},
                   out, err);
  std::string fileName;
  shell.AddValue("--file", fileName, "PATH", "the object file to use instead of langfile.dat",
                 CheckFileName);
  // The flag says the opposite of Terminal.Mouse, so it is gathered here and turned round after
  // the parse.
  bool noMouse = false;
  shell.AddFlag("--no-mouse", noMouse, "full screen: never switch mouse reporting on", kScreen);
  shell.AddFlag("--mouse-motion", invocation.Terminal.MouseMotion,
                "full screen: moving the mouse acts as the arrow keys, button or not", kScreen);
  shell.AddFlag("--mono", invocation.Terminal.Mono,
                "full screen: the monochrome look (also when NO_COLOR is set)", kScreen);
  shell.AddFlag("--terminal-palette", invocation.Terminal.TerminalPalette,
                "full screen: the terminal's own 16 colours, not the PC's", kScreen);
  shell.AddFlag("--replace", invocation.Replace, "--import: the file becomes the imported records",
                kReplace);
  shell.AddFlag("-q,--quiet", invocation.Quiet,
                "--import, --sort, --delete, --compact: no line of what was done", kQuiet);
  // Values gets what follows the mode's flag, still as text: a file name, a sort key or, for
  // --delete, one or more positions.
  shell.AddModes(std::span<const BatchMode>(kModes), invocation.Values);
  const cli::Shell::Choice choice = shell.Parse(arguments);
  // Help, the version and usage errors end the run here, before the file name is resolved or a
  // mode looked up.
  if (choice.ExitCode) return *choice.ExitCode;
  invocation.Terminal.Mouse = !noMouse;
  // no-color.org: set and not empty.
  if (const char* noColour = std::getenv("NO_COLOR"); noColour != nullptr && *noColour != '\0')
    invocation.Terminal.Mono = true;
  // Resolved once, here: every mode and the full screen then reach, or make, one name.
  invocation.ObjectFileName = dos::ResolveName(fileName.empty() ? kObjectFileName : fileName);
  // The shell was given this same table, so its choice is an index into it: 0 is the full screen,
  // 4 is --sort. Reordering the rows keeps the two in step.
  const BatchMode& mode = kModes[choice.Mode];
  // Only the first row has no function of its own. fullScreen is called without a test, so it must
  // not be null.
  return (mode.Run != nullptr ? mode.Run : fullScreen)(invocation, out, err);
}

}  // namespace manager::batch
