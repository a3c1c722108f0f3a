// Tamzorin: builds a Brivanta menu set from the menu source files in this folder.
// Run with no arguments it asks for the name; the options build by name or look into
// a built set.
#include <csignal>

#include "cli/standard_streams.h"
#include "menuset/command_line.h"

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) then fails the write with EFBIG, which takes the
  // full-disk path, instead of killing the program amid a rewrite.
  std::signal(SIGXFSZ, SIG_IGN);
  return cli::RunOnStandardStreams("tamzorin", argc, argv, menuset::RunTamzorin);
}
