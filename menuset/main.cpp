// Tamzorin: builds a Brivanta menu set from the menu source files in this folder.
// Run with no arguments it asks for the name; the options build by name or look into
// a built set. Every mode is a row of the table below: --help and the dispatch both
// come from it.
#include <csignal>
#include <cstdio>
#include <iostream>

#include "menuset/build_by_name.h"
#include "menuset/builder_run.h"
#include "menuset/command_line.h"
#include "menuset/compact_mode.h"
#include "menuset/extract_mode.h"
#include "menuset/list_mode.h"
#include "menuset/preview_terminal.h"
#include "menuset/show_mode.h"
#include "menuset/verify_mode.h"

namespace {

using menuset::Bit;
using menuset::Mode;
using menuset::ModeArguments;

const Mode kModes[] = {
    {"", "[--quiet] [--wait SECONDS] NAME", "build NAME without banner or question",
     Bit(menuset::kQuiet) | Bit(menuset::kWait), menuset::BuildByName},
    {"--list", "NAME", "the slots of a built set", 0,
     [](const ModeArguments& a) { return menuset::ListMenuSet(a.Name, std::cout, std::cerr); }},
    {"--verify", "NAME", "check a built set", 0,
     [](const ModeArguments& a) { return menuset::VerifyMenuSet(a.Name, std::cout, std::cerr); }},
    {"--extract", "NAME [--into DIR] [--force]", "write the entries back as source files",
     Bit(menuset::kInto) | Bit(menuset::kForce),
     [](const ModeArguments& a) {
       return menuset::ExtractMenuSet(a.Name, a.Into, a.Force, std::cout, std::cerr);
     }},
    {"--show", "NAME ENTRY [--terminal-palette]", "one entry's body",
     Bit(menuset::kEntry) | Bit(menuset::kTerminalPalette),
     [](const ModeArguments& a) {
       return menuset::ShowEntry(a.Name, a.Entry, menuset::ShowAsForStandardOutput(), std::cout,
                                 std::cerr,
                                 menuset::PreviewLookOfStandardOutput(a.TerminalPalette));
     }},
    {"--compact", "NAME", "rewrite the set with one copy of each entry", 0,
     [](const ModeArguments& a) { return menuset::CompactMenuSet(a.Name, std::cout, std::cerr); }},
};

}  // namespace

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) then fails the write with EFBIG, which takes the
  // full-disk path, instead of killing the program amid a rewrite.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc <= 1) return menuset::RunBuilder(stdin);
  ModeArguments args;
  int exitCode = 0;
  const Mode* mode = menuset::ParseCommandLine(argc, argv, kModes, args, exitCode);
  if (mode == nullptr) return exitCode;
  return mode->Run(args);
}
