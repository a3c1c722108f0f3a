#include "menuset/builder_run.h"

#include <algorithm>
#include <csignal>

#include "menuset/build_summary.h"
#include "menuset/compaction_journal.h"
#include "menuset/error_line.h"
#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/escaped_text.h"
#include "platform/folder.h"
#include "platform/folder_refusal.h"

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
std::optional<std::string> ReadNameLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Whether a file of the set is there, as its open answers.
dos::Error LookAt(const std::string& file) {
  dos::File opened;
  return opened.OpenExisting(file, dos::kModeReadWrite);
}

// The line that a missing file of the set is made.
void TellMade(const std::string& name, const char* messageExtension, const BuildSettings& settings,
              std::ostream& out) {
  if (!settings.Quiet)
    out << "Error.  " << name << messageExtension << " not found.  Creating...\n";
}

// A name that leads to no regular file, or through another account's link, is refused
// before anything is written: all that could come of it is entries without their slots.
bool Refused(const std::string& file, dos::Error status, const BuildOutput& output) {
  if (status != dos::kNotRegularFile && status != dos::kUntrustedLink) return false;
  output.Out.flush();
  ErrorLine(output.Err) << Escaped(file) << ": " << dos::ErrorMessage(status)
                        << "; nothing was built\n";
  return true;
}

// A folder that takes no new file would fail every entry: one line says so instead.
FilesMade RefusedByFolder(const std::string& file, dos::Error status, const BuildOutput& output) {
  output.Out.flush();
  ErrorLine(output.Err) << dos::FolderRefusal(file, status) << "; nothing was built\n";
  return FilesMade::Refused;
}

// An index left short (a first run killed while making it) is lengthened under the
// data file's lock, under which every slot is written. A busy data file leaves it to
// the next run.
void PadShortIndex(const std::string& name) {
  dos::File data;
  if (data.OpenExisting(name + kMenuSetDataExtension, dos::kModeExclusive) == dos::kOk)
    // Left short, the index is padded by the next run.
    static_cast<void>(PadMenuSetIndex(name + kMenuSetIndexExtension));
}

// Each file is made only if still missing: another run on this name may have made it
// meanwhile and written to it already.
FilesMade MakeSureOfFiles(const std::string& name, const BuildSettings& settings,
                          const BuildOutput& output, bool& made) {
  const std::string dataName = name + kMenuSetDataExtension;
  const std::string indexName = name + kMenuSetIndexExtension;
  dos::Error status = LookAt(dataName);
  if (Refused(dataName, status, output)) return FilesMade::Refused;
  if (status == dos::kFileNotFound) {
    dos::File file;
    const dos::Error created = file.CreateNew(dataName);
    if (dos::IsFolderRefusal(created)) return RefusedByFolder(dataName, created, output);
    made = created == dos::kOk;
    // Any other failure fails each entry's append, which says why.
    TellMade(name, ".dsp", settings, output.Out);
  }
  status = LookAt(indexName);
  if (Refused(indexName, status, output)) return FilesMade::Refused;
  if (status != dos::kFileNotFound) {
    PadShortIndex(name);
    return FilesMade::Both;
  }
  status = CreateMissingMenuSetIndex(indexName);
  // A folder not synced yet is synced again at the end.
  if (status == dos::kFolderNotSynced) status = dos::kOk;
  made = made || status == dos::kOk;
  if (dos::IsFolderRefusal(status)) return RefusedByFolder(indexName, status, output);
  TellMade(name, ".dsi", settings, output.Out);
  if (status == dos::kOk || status == dos::kFileExists) return FilesMade::Both;
  output.Out.flush();
  ErrorLine(output.Err) << "index not created: " << Escaped(indexName) << ": "
                        << dos::ErrorMessage(status) << '\n';
  return FilesMade::NoIndex;
}

// The slots reach the disk once, at the end: each was written only after its entry
// was on disk, so a power cut before this can cost a slot its new value, never point
// one at bytes that are not its entry. A new set's names reach it with their folder.
bool PutOnDisk(const std::string& name, bool newFiles, const BuildOutput& output) {
  const std::string indexName = name + kMenuSetIndexExtension;
  dos::File index;
  dos::Error status = index.OpenExisting(indexName, dos::kModeRead);
  if (status == dos::kOk) status = index.SyncData();
  std::string file = indexName;
  if (status == dos::kOk && newFiles) {
    file = dos::FolderOf(dos::ResolveName(indexName));
    dos::Folder folder;
    status = folder.Open(file);
    if (status == dos::kOk) status = folder.Sync();
  }
  if (status == dos::kOk) return true;
  output.Out.flush();
  ErrorLine(output.Err) << Escaped(file) << ": not put on disk: " << dos::ErrorMessage(status)
                        << '\n';
  return false;
}

// A reader that went away (tamzorin | head -1) must not cut the build short: writes
// then fail with EPIPE, and the run says so in its exit code.
void KeepGoingWhenOutputCloses() {
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int BuildResult::ExitCode() const {
  const bool allRecorded = std::all_of(Entries.begin(), Entries.end(),
                                       [](const EntryOutcome& entry) { return entry.Recorded; });
  return allRecorded && Files == FilesMade::Both && OnDisk ? 0 : 1;
}

std::optional<std::string> NameProblem(const std::string& name) {
  // A NUL would end the name early for the file operations, so that NAME.DSP and
  // NAME.DSI became one file; a name too long would quietly become another file.
  const MenuSetNameFault fault = CheckMenuSetName(name);
  if (fault == MenuSetNameFault::None) return std::nullopt;
  return MenuSetNameFaultText(name, fault) +
         (fault == MenuSetNameFault::HoldsNul ? "; nothing was built" : "");
}

BuildResult BuildMenuSet(const std::string& name, const BuildSettings& settings,
                         const BuildOutput& output) {
  KeepGoingWhenOutputCloses();
  BuildResult result;
  // Entries written over a half-switched set would point into the wrong data file.
  if (!CompactionFinished(name, output.Err)) {
    result.Files = FilesMade::Refused;
    return result;
  }
  result.Files = MakeSureOfFiles(name, settings, output, result.NewFiles);
  if (result.Files == FilesMade::Refused) return result;
  for (int16_t n = kFirstImportedEntry; n <= kLastEntryNumber; ++n)
    result.Entries.push_back(ImportEntry(name, n, settings, output));
  if (result.Files == FilesMade::Both) result.OnDisk = PutOnDisk(name, result.NewFiles, output);
  return result;
}

int RunBuilder(std::istream& in, std::ostream& out, std::ostream& err) {
  KeepGoingWhenOutputCloses();
  out << kBanner << "Name of menu file to create:" << std::flush;
  std::optional<std::string> name = ReadNameLine(in);
  if (!name) {
    // The line end finishes the question's line on a terminal.
    ErrorLine(err << '\n') << "no menu file name was given; nothing was built\n";
    return 1;
  }
  if (auto problem = NameProblem(*name)) {
    ErrorLine(err) << *problem << '\n';
    return 1;
  }
  const BuildResult result = BuildMenuSet(*name, {}, {out, err});
  // The run keeps its own lines on standard output; a cut body is told beside them.
  for (const EntryOutcome& entry : result.Entries)
    if (!entry.CutFile.empty()) ErrorLine(err) << CutLine(Escaped(entry.CutFile));
  return result.ExitCode();
}

}  // namespace menuset
