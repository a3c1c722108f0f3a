// Tamzorin: builds a Brivanta menu set from the menu source files in this folder.
// Run with no arguments it asks for the name; the options build by name or look into
// a built set. Every mode is a row of the table below: --help and the dispatch both
// come from it.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "menuset/build_by_name.h"
#include "menuset/builder_run.h"
#include "menuset/compact_mode.h"
#include "menuset/extract_mode.h"
#include "menuset/list_mode.h"
#include "menuset/menu_set_files.h"
#include "menuset/mode_arguments.h"
#include "menuset/show_mode.h"
#include "menuset/verify_mode.h"

namespace {

using menuset::ModeArguments;

// The options beside NAME, in the order they are added to the parser.
enum Extra : unsigned { kQuiet, kWait, kInto, kForce, kEntry, kExtraCount };
constexpr unsigned Bit(Extra extra) {
  return 1u << extra;
}

struct Mode {
  const char* Flag;  // empty for the build by name
  const char* Operands;
  const char* Description;
  unsigned Takes;  // Bit()s of the extras it takes
  int (*Run)(const ModeArguments&);
};

const Mode kModes[] = {
    {"", "[--quiet] [--wait SECONDS] NAME", "build NAME without banner or question",
     Bit(kQuiet) | Bit(kWait), menuset::BuildByName},
    {"--list", "NAME", "the slots of a built set", 0,
     [](const ModeArguments& a) { return menuset::ListMenuSet(a.Name, std::cout, std::cerr); }},
    {"--verify", "NAME", "check a built set", 0,
     [](const ModeArguments& a) { return menuset::VerifyMenuSet(a.Name, std::cout, std::cerr); }},
    {"--extract", "NAME [--into DIR] [--force]", "write the entries back as source files",
     Bit(kInto) | Bit(kForce),
     [](const ModeArguments& a) {
       return menuset::ExtractMenuSet(a.Name, a.Into, a.Force, std::cout, std::cerr);
     }},
    {"--show", "NAME ENTRY", "one entry's body", Bit(kEntry),
     [](const ModeArguments& a) {
       return menuset::ShowEntry(a.Name, a.Entry, menuset::ShowAsForStandardOutput(), std::cout,
                                 std::cerr);
     }},
    {"--compact", "NAME", "rewrite the set with one copy of each entry", 0,
     [](const ModeArguments& a) { return menuset::CompactMenuSet(a.Name, std::cout, std::cerr); }},
};
constexpr std::size_t kModeCount = std::size(kModes);

std::string Synopsis() {
  std::string lines = "Modes:\n  tamzorin  (asks for NAME, then builds it)\n";
  for (const Mode& mode : kModes) {
    std::string usage =
        std::string("tamzorin ") + mode.Flag + (*mode.Flag ? " " : "") + mode.Operands;
    lines += "  " + usage + std::string(usage.size() < 48 ? 48 - usage.size() : 1, ' ') +
             mode.Description + "\n";
  }
  return lines + "  tamzorin --help | --version\n";
}

// "--extract" or "a build by NAME": the modes that take an option.
std::string ModesTaking(unsigned bit) {
  std::string names;
  for (const Mode& mode : kModes) {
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
std::optional<std::string> Misuse(const Mode& mode,
                                  CLI::Option* const (&optionsBesideName)[kExtraCount],
                                  const CLI::Option& name, const ModeArguments& args) {
  for (unsigned extra = kQuiet; extra <= kEntry; ++extra) {
    const unsigned takes = Bit(static_cast<Extra>(extra));
    const CLI::Option* option = optionsBesideName[extra];
    if (option->count() > 0 && (mode.Takes & takes) == 0)
      return option->get_name() + " goes only with " + ModesTaking(takes);
  }
  if (name.count() == 0) return "a menu set NAME is needed";
  if (args.Name.empty()) return "the menu set NAME is empty";
  if ((mode.Takes & Bit(kEntry)) && optionsBesideName[kEntry]->count() == 0)
    return std::string(mode.Flag) + " needs an ENTRY number";
  return std::nullopt;
}

// The mode asked for with its arguments; a usage error or --help / --version end the
// run at once with the code in exitCode.
const Mode* ParseCommandLine(int argc, char** argv, ModeArguments& args, int& exitCode) {
  CLI::App app{
      "Builds a Brivanta menu set, NAME.DSP and NAME.DSI, from the menu source files\n"
      "5002 to 5500 of the current folder, and looks into a built set."};
  app.name("tamzorin");
  app.footer(Synopsis());
  app.set_version_flag("-V,--version", "tamzorin " TAMZORIN_VERSION);

  bool chosen[kModeCount] = {};
  for (std::size_t i = 0; i < kModeCount; ++i)
    if (*kModes[i].Flag != '\0') app.add_flag(kModes[i].Flag, chosen[i], kModes[i].Description);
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
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = e.get_exit_code() == 0 ? app.exit(e) : UsageError(e.what());
    return nullptr;
  }
  const Mode* mode = &kModes[0];
  std::optional<std::string> misuse;
  for (std::size_t i = 0; i < kModeCount && !misuse; ++i) {
    if (!chosen[i]) continue;
    if (mode != &kModes[0])
      misuse = std::string(mode->Flag) + " and " + kModes[i].Flag + " cannot be used together";
    mode = &kModes[i];
  }
  if (!misuse) misuse = Misuse(*mode, optionsBesideName, *name, args);
  if (misuse) {
    exitCode = UsageError(*misuse);
    return nullptr;
  }
  args.Wait = std::chrono::milliseconds(std::llround(waitSeconds * 1000));
  return mode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) return menuset::RunBuilder(stdin);
  ModeArguments args;
  int exitCode = 0;
  const Mode* mode = ParseCommandLine(argc, argv, args, exitCode);
  if (mode == nullptr) return exitCode;
  return mode->Run(args);
}
