#include <csignal>
#include <iterator>

#include "manager/batch/batch_modes.h"
#include "manager/batch/command_line.h"
#include "manager/main_menu.h"
#include "screenkit/curses/curses_terminal.h"
#include "screenkit/kit.h"

namespace {

int RunFullScreen(const Invocation& invocation) {
  CursesTerminal terminal(invocation.Terminal);
  if (!terminal.Start()) return 1;
  Kit kit(terminal);
  RunMainMenu(kit, invocation.ObjectFileName);
  terminal.End();
  return 0;
}

// --help lists the modes in this order.
const Mode kModes[] = {
    {"--list", nullptr, false, "one line a record: position, texts and flags, tab-separated",
     nullptr, ListRecords},
    {"--export", nullptr, false, "the records as JSON on standard output", nullptr, ExportRecords},
    {"--import", "FILE", false, "append the records of a JSON document (- reads standard input)",
     nullptr, ImportRecords},
    {"--sort", "language|menu|type", false, "sort the file as the main menu's sorts do",
     CheckSortKey, SortRecords},
    {"--delete", "POSITION", true, "remove the records at these positions (0-based)", CheckPosition,
     DeleteRecords},
    {"--compact", nullptr, false, "remove every record whose Description is empty", nullptr,
     CompactRecords},
    {"--check", nullptr, false, "report damaged records and a trailing piece", nullptr,
     CheckRecords},
};

}  // namespace

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) then fails the write with EFBIG, which takes the
  // full-disk path, instead of killing the program amid a rewrite.
  std::signal(SIGXFSZ, SIG_IGN);
  Invocation invocation;
  const Mode* mode = nullptr;
  if (int code = ParseCommandLine(argc, argv, kModes, mode, invocation); code >= 0) return code;
  return mode != nullptr ? mode->Run(invocation) : RunFullScreen(invocation);
}
