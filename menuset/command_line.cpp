#include "menuset/command_line.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "menuset/menu_set_files.h"

namespace menuset {

namespace {

std::string Synopsis(std::span<const Mode> modes) {
  std::string lines = "Modes:\n  tamzorin  (asks for NAME, then builds it)\n";
  for (const Mode& mode : modes) {
    std::string usage =
        std::string("tamzorin ") + mode.Flag + (*mode.Flag ? " " : "") + mode.Operands;
    lines += "  " + usage + std::string(usage.size() < 48 ? 48 - usage.size() : 1, ' ') +
             mode.Description + "\n";
  }
  return lines + "  tamzorin --help | --version\n";
}

// "--extract" or "a build by NAME": the modes that take an option.
std::string ModesTaking(std::span<const Mode> modes, unsigned bit) {
  std::string names;
  for (const Mode& mode : modes) {
    if ((mode.Takes & bit) == 0) continue;
    if (!names.empty()) names += " or ";
    names += *mode.Flag ? mode.Flag : "a build by NAME";
  }
  return names;
}

// Up to a day, in seconds, fractions allowed.
const CLI::Validator kSeconds(
    [](std::string& text) {
      char* end = nullptr;
      const double seconds = std::strtod(text.c_str(), &end);
      const bool good = !text.empty() && *end == '\0' && seconds >= 0 && seconds <= 86400;
      return good ? std::string() : "SECONDS must be a number from 0 to 86400, not " + text;
    },
    "SECONDS");

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tamzorin: %s\nTry 'tamzorin --help' for more information.\n",
               message.c_str());
  return 2;
}

// Why the options and operands given do not fit the mode; nothing when they do.
std::optional<std::string> Misuse(std::span<const Mode> modes, const Mode& mode,
                                  CLI::Option* const (&optionsBesideName)[kExtraCount],
                                  const CLI::Option& name, const ModeArguments& args) {
  for (unsigned extra = kQuiet; extra < kExtraCount; ++extra) {
    const unsigned takes = Bit(static_cast<Extra>(extra));
    const CLI::Option* option = optionsBesideName[extra];
    if (option->count() > 0 && (mode.Takes & takes) == 0)
      return option->get_name() + " goes only with " + ModesTaking(modes, takes);
  }
  if (name.count() == 0) return "a menu set NAME is needed";
  if (args.Name.empty()) return "the menu set NAME is empty";
  if ((mode.Takes & Bit(kEntry)) && optionsBesideName[kEntry]->count() == 0)
    return std::string(mode.Flag) + " needs an ENTRY number";
  return std::nullopt;
}

}  // namespace

const Mode* ParseCommandLine(int argc, char** argv, std::span<const Mode> modes,
                             ModeArguments& args, int& exitCode) {
  CLI::App app{
      "Builds a Brivanta menu set, NAME.DSP and NAME.DSI, from the menu source files\n"
      "5002 to 5500 of the current folder, and looks into a built set."};
  app.name("tamzorin");
  app.footer(Synopsis(modes));
  app.set_version_flag("-V,--version", "tamzorin " TAMZORIN_VERSION);

  std::unique_ptr<bool[]> chosen(new bool[modes.size()]());
  for (std::size_t i = 0; i < modes.size(); ++i)
    if (*modes[i].Flag != '\0') app.add_flag(modes[i].Flag, chosen[i], modes[i].Description);
  double waitSeconds = 0;
  CLI::Option* name =
      app.add_option("NAME", args.Name, "the menu set: the files NAME.DSP and NAME.DSI")
          ->option_text(" ");
  CLI::Option* optionsBesideName[kExtraCount] = {
      app.add_flag("--quiet", args.Quiet, "build: nothing on standard output but failure lines"),
      app.add_option("--wait", waitSeconds, "build: wait up to SECONDS for a busy data file")
          ->option_text("SECONDS")
          ->check(kSeconds),
      app.add_option("--into", args.Into, "--extract: the folder to write to (default: .)")
          ->option_text("DIR"),
      app.add_flag("--force", args.Force, "--extract: write over files that exist"),
      app.add_option("ENTRY", args.Entry, "--show: the entry number")
          ->check(CLI::Range(0, menuset::kLastEntryNumber))
          ->option_text("0-500"),
      app.add_flag("--terminal-palette", args.TerminalPalette,
                   "--show: the terminal's own 16 colours, not the PC's, where it has 256 or "
                   "24-bit colour"),
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = e.get_exit_code() == 0 ? app.exit(e) : UsageError(e.what());
    return nullptr;
  }
  const Mode* mode = &modes[0];
  std::optional<std::string> misuse;
  for (std::size_t i = 0; i < modes.size() && !misuse; ++i) {
    if (!chosen[i]) continue;
    if (mode != &modes[0])
      misuse = std::string(mode->Flag) + " and " + modes[i].Flag + " cannot be used together";
    mode = &modes[i];
  }
  if (!misuse) misuse = Misuse(modes, *mode, optionsBesideName, *name, args);
  if (misuse) {
    exitCode = UsageError(*misuse);
    return nullptr;
  }
  args.Wait = std::chrono::milliseconds(std::llround(waitSeconds * 1000));
  return mode;
}

}  // namespace menuset
