// Tamzorin: builds a Brivanta menu set from the menu source files in this folder.
// Run with no arguments it asks for the name; the options build by name or look into
// a built set.
#include "cli/standard_streams.h"
#include "menuset/command_line.h"

int main(int argc, char** argv) {
  return cli::RunOnStandardStreams("tamzorin", argc, argv, menuset::RunTamzorin);
}
