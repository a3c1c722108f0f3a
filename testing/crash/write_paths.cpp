/*
 * Builds the table of scenarios in which the two programs change files on disk. A scenario's setup
 * fills a folder with records or menu sources, running a program without strace where it needs a
 * built set. Its traced run then makes the change under strace, either as one command line or as
 * keys sent to a terminal session. Its view reads the folder back into named strings that can be
 * compared. The steps depend on that order and share nothing but the folder.
 */
#include "testing/crash/write_paths.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/running_checksum.h"
#include "testing/object_records.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using store::kObjectSize;
using store::LanguageObject;
using store::TextField;

namespace crash {

namespace {

namespace fs = std::filesystem;

// strace logs only the calls named here, so a file change made through a call outside this list
// would not appear in the log.
constexpr const char* kTracedCalls =
    "openat,openat2,open,creat,close,dup,dup2,dup3,fcntl,lseek,read,readv,write,writev,pwrite64,"
    "pwritev,ftruncate,fsync,fdatasync,rename,renameat,renameat2,link,linkat,unlink,unlinkat,"
    "rmdir,mkdir,mkdirat,copy_file_range,sendfile";

std::vector<std::string> Traced(const std::string& log, const std::string& program,
                                const std::vector<std::string>& arguments) {
  // -s raises strace's string limit, 32 bytes by default, so that the data of a write is logged in
  // full and not cut short. -o keeps the log apart from the program's own output, which matters
  // when that output is a screen being read.
  std::vector<std::string> argv{"/usr/bin/strace",
                                "-f",
                                "-qq",
                                "-y",
                                "-xx",
                                "-s",
                                "10000000",
                                "-o",
                                log,
                                "-e",
                                std::string("trace=") + kTracedCalls,
                                program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// A program run in folder, standard input from input.
ProgramRun RunIn(const std::string& folder, const std::vector<std::string>& argv,
                 const std::string& input = "") {
  // The current folder belongs to the whole test process, so it is put back after the run, and two
  // threads must not be in here at once.
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  ProgramRun run = RunProgramWithInput(argv, input);
  fs::current_path(previous);
  return run;
}

std::function<int(const std::string&, const std::string&)> Batch(
    std::string program, std::vector<std::string> arguments) {
  // Captured by value: the returned function is kept in the table and called long after Batch's
  // parameters are gone.
  return [=](const std::string& folder, const std::string& log) {
    return RunIn(folder, Traced(log, program, arguments)).ExitCode;
  };
}

// A key, then the text the screen shows once the program has taken it ("" to let the
// screen settle).
struct Step {
  std::string Key, Shows;
};

std::function<int(const std::string&, const std::string&)> FullScreen(std::vector<Step> steps) {
  return [=](const std::string& folder, const std::string& log) {
    PtySession session(Traced(log, LANGFILER_BINARY, {}), folder, {{"TERM", "xterm-256color"}});
    if (!session.Start() || !session.WaitForText("<Enter> selects desired option.")) return -1;
    // The captured steps are const inside the lambda, so the leaving keys are added to a copy, and
    // the same function can run again.
    std::vector<Step> all = steps;
    all.push_back({"Esc", ""});  // the main menu's Quit, as a user leaves
    all.push_back({"Enter", ""});
    for (const Step& step : all) {
      // One character is typed as it stands, such as "X" or "s"; a longer name such as "PgUp" goes
      // to SendKey as a named key.
      if (step.Key.size() == 1)
        session.Send(step.Key);
      else
        session.SendKey(step.Key);
      if (step.Shows.empty())
        session.Settle();
      else if (!session.WaitForText(step.Shows, std::chrono::seconds(10))) {
        std::fprintf(stderr, "after %s, no \"%s\" on the screen:\n%s\n", step.Key.c_str(),
                     step.Shows.c_str(), session.ScreenText().c_str());
        return -1;
      }
    }
    int status = 0;
    // strace ends with the exit code of the program it traced, or by the same signal. A signal or
    // a timeout therefore gives -1, which no normal exit can.
    return session.WaitExit(status, std::chrono::seconds(20)) && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : -1;
  };
}

// The placeholder keeps a missing file distinct from an empty one when views are compared.
std::string FileOrNone(const fs::path& path) {
  return fs::is_regular_file(path) ? ReadFileBytes(path) : "(no file)";
}

// The records once a LangFiler run has opened the file (and finished what it finds).
View SeenByLangFiler(const std::string& folder) {
  // The run comes before the read because opening the file may itself change it; taking a view can
  // thus alter the folder.
  const ProgramRun run = RunIn(folder, {LANGFILER_BINARY, "--list"});
  return {{"langfile.dat", FileOrNone(fs::path(folder) / "langfile.dat")},
          {"exit code of --list", std::to_string(run.ExitCode)}};
}

// The files of a folder, by name; a new file's temporary name (NAME.new-XXXXXX) is
// no file a user reads, and the next run of the mode removes it.
View FilesIn(const fs::path& folder) {
  View view;
  if (!fs::is_directory(folder)) return view;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".new-") == std::string::npos) view[name] = FileOrNone(entry.path());
  }
  return view;
}

// Every entry of MAIN as tamzorin --extract writes it back.
View SeenByTamzorin(const std::string& folder) {
  // The folder is not emptied if it already exists, so files left in it by an earlier view would
  // be counted in this one.
  const fs::path into = fs::path(folder) / "seen";
  fs::create_directory(into);
  const ProgramRun run =
      RunIn(folder, {TAMZORIN_BINARY, "--extract", "MAIN", "--into", "seen", "--force"});
  View view = FilesIn(into);
  // Kept in the view so that a failed extraction differs from one that succeeds with the same
  // files.
  view["exit code of --extract"] = std::to_string(run.ExitCode);
  return view;
}

void WriteRecords(const std::string& folder, const std::vector<std::string>& languages) {
  std::vector<LanguageObject> records;
  for (std::size_t p = 0; p < languages.size(); ++p) {
    // The position goes into the description and access code, "Object 1" and "Sysop1" for the
    // second record, so records stay distinguishable after a sort even when their languages match.
    records.push_back(NumberedObject(static_cast<int>(p)));
    records.back().SetText(TextField::Language, languages[p]);
  }
  WriteFileBytes(fs::path(folder) / "langfile.dat", RecordBytes(records));
}

// Covers an empty language and two that differ only in case, at positions 1 and 4. The screen-sort
// path waits for a message that counts these five records, so the two must change together.
void WriteUnsorted(const std::string& folder) {
  WriteRecords(folder, {"Gamma", "alpha", "", "Beta", "Alpha"});
}

// An older LangFiler's sort killed inside its exchange of records 1 and 3: record 3
// already written to position 1, its journal beside the file.
void WriteHalfExchange(const std::string& folder) {
  WriteRecords(folder, {"D", "C", "B", "A"});
  std::string bytes = ReadFileBytes(fs::path(folder) / "langfile.dat");
  // With D, C, B, A at positions 0 to 3, first is C and second is A.
  const std::string first = bytes.substr(kObjectSize, kObjectSize);
  const std::string second = bytes.substr(3 * kObjectSize, kObjectSize);
  std::string journal = "LFXCHG01";
  // Each position is four bytes, lowest first: 3 becomes 03 00 00 00.
  for (uint32_t position : {1u, 3u})
    for (int i = 0; i < 4; ++i) journal += static_cast<char>(position >> (8 * i));
  journal += first + second;
  // The sum covers the magic, both positions and both records, so it must be taken before its own
  // eight bytes are appended.
  RunningChecksum sum;
  sum.Add(reinterpret_cast<const uint8_t*>(journal.data()), journal.size());
  const uint64_t checksum = sum.Value();
  for (int i = 0; i < 8; ++i) journal += static_cast<char>(checksum >> (8 * i));
  // The file now reads D, A, B, A: record C survives only in the journal.
  bytes.replace(kObjectSize, kObjectSize, second);
  WriteFileBytes(fs::path(folder) / "langfile.dat", bytes);
  WriteFileBytes(fs::path(folder) / "langfile.dat-journal", journal);
}

constexpr const char* kDocument =
    R"({"records": [{"description": "Imported one", "language": "Zulu"},
                    {"description": "Imported two", "menuPath": "MENUS\\TWO"}]})";

// Sources of three entries, and empty fallback files, so that no prompt entry is made.
void WriteSources(const std::string& folder, const std::string& version) {
  // The version is part of each body, "old body of 5002" against "new body of 5002", so a view
  // shows for each entry which build it came from.
  for (const char* name : {"5002", "5003", "5005"})
    WriteFileBytes(fs::path(folder) / name, version + " body of " + name + "\r\n");
  WriteFileBytes(fs::path(folder) / "prompt.ans", "");
  WriteFileBytes(fs::path(folder) / "prompt.asc", "");
}

void Build(const std::string& folder) {
  RunIn(folder, {TAMZORIN_BINARY, "--quiet", "MAIN"});
}

void WriteBuiltSet(const std::string& folder) {
  WriteSources(folder, "old");
  Build(folder);
}

// A set built twice, so that it holds entries no slot names.
void WriteRebuiltSet(const std::string& folder) {
  // The second build must follow the second set of sources; the bodies of the first are what the
  // slots no longer name.
  WriteBuiltSet(folder);
  WriteSources(folder, "new");
  Build(folder);
}

std::vector<WritePath> MakeWritePaths() {
  const std::string langfiler = LANGFILER_BINARY, tamzorin = TAMZORIN_BINARY;
  auto records = [](std::vector<std::string> languages) {
    return [=](const std::string& folder) { WriteRecords(folder, languages); };
  };
  // Reads the output folder directly without running a program, so this view has no exit code
  // item.
  auto extracted = [](const std::string& folder) { return FilesIn(fs::path(folder) / "out"); };
  // In editor-save, Enter opens the last record, PgUp goes to the middle one, X changes it, and F2
  // is done once the screen shows the third. The closing Esc leaves the editor; FullScreen adds
  // the keys that leave the program.
  return {
      {"editor-save", records({"A", "B", "C"}),
       FullScreen({{"Enter", "Record # 3/3"},
                   {"PgUp", "Record # 2/3"},
                   {"X", ""},
                   {"F2", "Record # 3/3"},
                   {"Esc", ""}}),
       SeenByLangFiler},
      {"editor-append", records({"A", "B"}),
       FullScreen({{"Enter", "Record # 2/2"}, {"N", ""}, {"F2", "Record # 3/3"}, {"Esc", ""}}),
       SeenByLangFiler},
      {"screen-sort", WriteUnsorted, FullScreen({{"s", " 5 records sorted "}}), SeenByLangFiler},
      {"journal-finish", WriteHalfExchange, Batch(langfiler, {"--list"}), SeenByLangFiler},
      {"import-new",
       [](const std::string& folder) { WriteFileBytes(fs::path(folder) / "in.json", kDocument); },
       Batch(langfiler, {"--import", "in.json"}), SeenByLangFiler},
      {"import-existing",
       [](const std::string& folder) {
         WriteRecords(folder, {"A", "B"});
         WriteFileBytes(fs::path(folder) / "in.json", kDocument);
       },
       Batch(langfiler, {"--import", "in.json"}), SeenByLangFiler},
      {"delete", records({"A", "B", "C"}), Batch(langfiler, {"--delete", "1"}), SeenByLangFiler},
      {"compact",
       [](const std::string& folder) {
         WriteRecords(folder, {"A", "B", "C"});
         std::string bytes = ReadFileBytes(fs::path(folder) / "langfile.dat");
         // One record replaces exactly one record's bytes, so the third keeps its place. The
         // middle one is left with a language but no description.
         bytes.replace(kObjectSize, kObjectSize, RecordBytes({TextObject("", "B")}));
         WriteFileBytes(fs::path(folder) / "langfile.dat", bytes);
       },
       Batch(langfiler, {"--compact"}), SeenByLangFiler},
      {"sort", WriteUnsorted, Batch(langfiler, {"--sort", "language"}), SeenByLangFiler},
      {"build-new", [](const std::string& folder) { WriteSources(folder, "new"); },
       Batch(tamzorin, {"MAIN"}), SeenByTamzorin, true},
      {"rebuild",
       [](const std::string& folder) {
         // The old set must be built before the sources change, so that the traced build starts
         // from complete old entries.
         WriteBuiltSet(folder);
         WriteSources(folder, "new");
       },
       Batch(tamzorin, {"MAIN"}), SeenByTamzorin, true},
      {"tamzorin-compact", WriteRebuiltSet, Batch(tamzorin, {"--compact", "MAIN"}), SeenByTamzorin},
      {"extract-new",
       [](const std::string& folder) {
         WriteBuiltSet(folder);
         fs::create_directory(fs::path(folder) / "out");
       },
       Batch(tamzorin, {"--extract", "MAIN", "--into", "out"}), extracted, true},
      {"extract-force",
       [](const std::string& folder) {
         // Two of the three entries already exist with other text and 5003 does not, so one run
         // both replaces files and creates one.
         WriteBuiltSet(folder);
         fs::create_directory(fs::path(folder) / "out");
         WriteFileBytes(fs::path(folder) / "out" / "5002", "edited by hand\r\n");
         WriteFileBytes(fs::path(folder) / "out" / "5005", "edited by hand\r\n");
       },
       Batch(tamzorin, {"--extract", "MAIN", "--into", "out", "--force"}), extracted, true},
  };
}

}  // namespace

// Built on the first call and kept until the process ends, so callers may hold the reference.
const std::vector<WritePath>& WritePaths() {
  static const std::vector<WritePath> kPaths = MakeWritePaths();
  return kPaths;
}

}  // namespace crash
