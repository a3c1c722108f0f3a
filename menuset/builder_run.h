// The whole run of Tamzorin: banner and help, the one question, the data and index
// files made sure of, then entries 2 to 500 imported in turn.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "menuset/import_entry.h"

namespace menuset {

enum class FilesMade {
  Both,     // both are there, or an open failed in a way each entry will tell
  NoIndex,  // a missing index could not be made whole
  Refused,  // one name leads to no regular file or through another account's link, or
            // a compaction's switch of the pair could not be finished: no entry was tried
};

struct BuildResult {
  std::vector<EntryOutcome> Entries;  // entries 2 to 500, in order
  FilesMade Files = FilesMade::Both;
  bool NewFiles = false;  // NAME.DSP or NAME.DSI was made by this run
  bool OnDisk = true;     // false: the index or the new files' folder could not be synced

  // 0, or 1 when an entry with a body was not recorded or anything above went wrong.
  int ExitCode() const;
};

// Why the menu set name cannot be used, as the line to print; nothing when it can.
std::optional<std::string> NameProblem(const std::string& name);

// The files made sure of, then every entry imported, then the index and a new set's
// folder put on disk, for a usable name. An output
// that closes does not end it: the shell tells of it at the end.
BuildResult BuildMenuSet(const std::string& name, const BuildSettings& settings,
                         const BuildOutput& output);

// Reads the menu set name from in; out gets the build's lines, err the failures.
// The exit code: 0, or 1 when the name is unusable or the build's ExitCode() is.
int RunBuilder(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace menuset
