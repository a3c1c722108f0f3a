// LangFiler: the full screen over langfile.dat, or one of the command line's modes.
#include <csignal>

#include "cli/standard_streams.h"
#include "manager/batch/command_line.h"
#include "manager/main_menu.h"
#include "screenkit/curses/curses_terminal.h"
#include "screenkit/kit.h"

using manager::batch::Invocation;
using manager::batch::RunLangFiler;
using screenkit::Kit;
using screenkit::curses::CursesTerminal;

namespace manager {
namespace {

int RunFullScreen(const Invocation& invocation, std::ostream&, std::ostream&) {
  CursesTerminal terminal(invocation.Terminal);
  if (!terminal.Start()) return 1;
  Kit kit(terminal);
  RunMainMenu(kit, invocation.ObjectFileName);
  terminal.End();
  return 0;
}

int Main(std::span<const std::string> arguments, std::istream& in, std::ostream& out,
         std::ostream& err) {
  return RunLangFiler(arguments, in, out, err, RunFullScreen);
}

}  // namespace
}  // namespace manager

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) then fails the write with EFBIG, which takes the
  // full-disk path, instead of killing the program amid a rewrite.
  std::signal(SIGXFSZ, SIG_IGN);
  return cli::RunOnStandardStreams("langfiler", argc, argv, manager::Main);
}
