#include "menuset/builder_run.h"

#include <algorithm>
#include <csignal>

#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"

namespace menuset {

namespace {

constexpr const char* kBanner =
    "\n"
    "Tamzorin v1.2                                         A Brivanta Utility\n"
    "\n"
    "Tamzorin will take a set of menu source files, named \"5000\" through \"5500\"\n"
    "and create a Brivanta v2.0x menu set from them.  You can use Skelvort.exe\n"
    "to create a set of menu source files from a compiled menu set.\n"
    "\n"
    "If you do not have prompt files (5x04, 5x09) for an entry, Tamzorin will\n"
    "look for files called \"prompt.ans\" and \"prompt.asc\" to import for the\n"
    "prompt.  If these files are not found, a basic prompt will be created.\n"
    "\n"
    "Please see the documentation in the language development kit for details\n"
    "on language and menu file creation.\n"
    "\n";

// One line with its LF or CR LF taken off and nothing else changed; nothing when the
// input ends before a single byte of it.
std::optional<std::string> ReadNameLine(std::FILE* in) {
  std::string line;
  int c = 0;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (c == EOF && line.empty()) return std::nullopt;
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The open's answer; the line that a missing file is made is printed here.
int LookAt(const std::string& name, const char* extension, const char* messageExtension,
           const BuildSettings& settings) {
  dos::File file;
  int status = file.OpenExisting(name + extension, dos::kModeReadWrite);
  if (status == dos::kFileNotFound && !settings.Quiet)
    std::printf("Error.  %s%s not found.  Creating...\n", name.c_str(), messageExtension);
  return status;
}

// A name that leads to no regular file, or through another account's link, is refused
// before anything is written: all that could come of it is entries without their slots.
bool Refused(const std::string& file, int status) {
  if (status != dos::kNotRegularFile && status != dos::kUntrustedLink) return false;
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %.*s; nothing was built.\n", file.c_str(),
               static_cast<int>(dos::ErrorText(status).size()), dos::ErrorText(status).data());
  return true;
}

// An index left short (a first run killed while making it) is lengthened under the
// data file's lock, under which every slot is written. A busy data file leaves it to
// the next run.
void PadShortIndex(const std::string& name) {
  dos::File data;
  if (OpenShared(data, name + kMenuSetDataExtension, dos::kModeExclusive) == dos::kOk)
    PadMenuSetIndex(name + kMenuSetIndexExtension);
}

// Each file is made only if still missing: another run on this name may have made it
// meanwhile and written to it already.
FilesMade MakeSureOfFiles(const std::string& name, const BuildSettings& settings) {
  const std::string dataName = name + kMenuSetDataExtension;
  const std::string indexName = name + kMenuSetIndexExtension;
  int status = LookAt(name, kMenuSetDataExtension, ".dsp", settings);
  if (Refused(dataName, status)) return FilesMade::Refused;
  if (status == dos::kFileNotFound) {
    dos::File file;
    file.CreateNew(dataName);
  }
  status = LookAt(name, kMenuSetIndexExtension, ".dsi", settings);
  if (Refused(indexName, status)) return FilesMade::Refused;
  if (status != dos::kFileNotFound) {
    PadShortIndex(name);
    return FilesMade::Both;
  }
  status = CreateMissingMenuSetIndex(indexName);
  if (status == dos::kOk || status == dos::kFileExists) return FilesMade::Both;
  std::fflush(stdout);
  std::fprintf(stderr, "Index not created: %s: %.*s\n", indexName.c_str(),
               static_cast<int>(dos::ErrorText(status).size()), dos::ErrorText(status).data());
  return FilesMade::NoIndex;
}

// A reader that went away (tamzorin | head -1) must not cut the build short: writes
// then fail with EPIPE, and the run says so in its exit code.
void KeepGoingWhenOutputCloses() {
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

bool OutputLost() {
  const bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (lost) std::fputs("Some lines could not be written to standard output.\n", stderr);
  return lost || std::fflush(stderr) != 0 || std::ferror(stderr) != 0;
}

int BuildResult::ExitCode() const {
  const bool allRecorded = std::all_of(Entries.begin(), Entries.end(),
                                       [](const EntryOutcome& entry) { return entry.Recorded; });
  return allRecorded && Files == FilesMade::Both && !OutputLost ? 0 : 1;
}

std::optional<std::string> NameProblem(const std::string& name) {
  // A NUL would end the name early for the file operations, so that NAME.DSP and
  // NAME.DSI became one file; a name too long would quietly become another file.
  const MenuSetNameFault fault = CheckMenuSetName(name);
  if (fault == MenuSetNameFault::None) return std::nullopt;
  return MenuSetNameFaultText(name, fault) +
         (fault == MenuSetNameFault::HoldsNul ? "; nothing was built." : ".");
}

BuildResult BuildMenuSet(const std::string& name, const BuildSettings& settings) {
  KeepGoingWhenOutputCloses();
  BuildResult result;
  result.Files = MakeSureOfFiles(name, settings);
  if (result.Files == FilesMade::Refused) return result;
  for (int16_t n = kFirstImportedEntry; n <= kLastEntryNumber; ++n)
    result.Entries.push_back(ImportEntry(name, n, settings));
  return result;
}

int RunBuilder(std::FILE* in) {
  KeepGoingWhenOutputCloses();
  std::fputs(kBanner, stdout);
  std::fputs("Name of menu file to create:", stdout);
  std::fflush(stdout);
  std::optional<std::string> name = ReadNameLine(in);
  if (!name) {
    std::fputs("\nNo menu file name was given; nothing was built.\n", stderr);
    return 1;
  }
  if (auto problem = NameProblem(*name)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 1;
  }
  BuildResult result = BuildMenuSet(*name, {});
  result.OutputLost = OutputLost();
  return result.ExitCode();
}

}  // namespace menuset
