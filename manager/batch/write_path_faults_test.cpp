// Every write path of langfile.dat, in-process, under each fault of the file layer's
// system calls (see testing/write_path_faults.h): no root, no small disk, no second
// account.
#include "testing/write_path_faults.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "manager/batch/command_line.h"
#include "manager/main_menu.h"
#include "screenkit/kit.h"
#include "testing/object_records.h"
#include "testing/old_sort_journal.h"
#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"
#include "testing/temp_folder.h"

using screenkit::CellScreen;
using screenkit::KeyEvent;
using screenkit::Kit;
using screenkit::kScreenRows;
namespace key = screenkit::key;

namespace manager::batch {
namespace {

constexpr const char* kFile = "langfile.dat";

int LangFiler(std::vector<std::string> arguments, FullScreenRun fullScreen = nullptr) {
  std::istringstream in;
  std::ostringstream out, err;
  return RunLangFiler(arguments, in, out, err, fullScreen);
}

// Records out of order, one with an empty Description for --compact.
void ThreeRecords() {
  WriteFileBytes(kFile, RecordBytes({TextObject("Gamma", "Gamma"), TextObject(""),
                                     TextObject("Alpha", "Alpha")}));
}

void RecordsAndADocument() {
  ThreeRecords();
  WriteFileBytes(
      "doc.json",
      R"({"records": [{"description": "Beta", "language": "Beta"}, {"description": "Delta"}]})");
}

// The keys of one visit to the full screen, then Quit; and what a screen shows when
// the change is done, where the screen says so.
std::vector<KeyEvent> g_keys;
const char* g_doneText = nullptr;

// A terminal that notes the screens that say the change is done, or the file in use.
class WatchedTerminal : public ScriptedTerminal {
 public:
  KeyEvent ReadKey(const CellScreen& screen) override {
    for (int y = 1; y <= kScreenRows; ++y) {
      const std::string row = RowText(screen, y);
      sawInUse_ = sawInUse_ || row.find(" is in use ") != std::string::npos;
      sawDone_ = sawDone_ || (g_doneText != nullptr && row.find(g_doneText) != std::string::npos);
    }
    return ScriptedTerminal::ReadKey(screen);
  }
  bool SawInUse() const { return sawInUse_; }
  bool SawDone() const { return sawDone_ || g_doneText == nullptr; }

 private:
  bool sawInUse_ = false;
  bool sawDone_ = false;
};

// 0 only when the screen told of no failure: no beep, no "in use", no line for
// standard error, the editor not left stuck on a record it could not save, and the
// screen's word that the change is done where it has one.
int FullScreen(const Invocation& invocation, std::ostream&, std::ostream&) {
  const int told = memfd_create("told", MFD_CLOEXEC);
  dup2(told, STDERR_FILENO);  // in the child that runs the path
  WatchedTerminal terminal;
  for (const KeyEvent& key : g_keys) terminal.Push(key);
  terminal.Push({key::kEsc, key::kEsc, key::kEnter});
  Kit kit(terminal);
  bool stuck = false;
  try {
    RunMainMenu(kit, invocation.ObjectFileName);
  } catch (const KeyScriptExhausted&) {
    stuck = true;
  }
  struct stat lines {};
  fstat(told, &lines);
  return stuck || !terminal.Tones().empty() || terminal.SawInUse() || !terminal.SawDone() ||
         lines.st_size > 0;
}

int WithKeys(std::vector<KeyEvent> keys, const char* doneText = nullptr) {
  g_keys = std::move(keys);
  g_doneText = doneText;
  return LangFiler({}, FullScreen);
}

std::vector<KeyEvent> Typed(std::vector<uint8_t> before, std::string_view text, uint8_t then) {
  std::vector<KeyEvent> keys;
  for (uint8_t code : before) keys.push_back(KeyEvent::Key(code));
  for (char c : text) keys.push_back(KeyEvent::Key(static_cast<uint8_t>(c)));
  keys.push_back(KeyEvent::Key(then));
  return keys;
}

// An older version's sort killed amid its exchange of the first and last records,
// which every writer finishes first.
void AnOlderSortsJournal() {
  ThreeRecords();
  WriteOldJournal(kFile, 0, TextObject("Gamma", "Gamma"), 2, TextObject("Alpha", "Alpha"));
}

// The next run's list finishes such an exchange first.
void NextRun() {
  LangFiler({"--list"});
}

// Every path here writes langfile.dat alone, under its lock.
WritePath Path(const char* name, void (*prepare)(), int (*run)()) {
  return {name,    prepare, run,   {kFile, kFile + std::string("-journal")},
          NextRun, nullptr, false, kFile};
}

// The editor makes an empty file to edit in before anything is typed: to a reader, no
// file and an empty one hold the same, no records.
Reading RecordsRead() {
  return {{kFile, std::filesystem::exists(kFile) ? ReadFileBytes(kFile) : ""}};
}

const WritePath kPaths[] = {
    {"EditorNewFile",
     [] {},
     [] { return WithKeys(Typed({key::kEnter}, "First", key::kF10)); },
     {},
     nullptr,
     RecordsRead,
     false,
     kFile},
    Path("EditorSave", ThreeRecords,
         [] {
           return WithKeys(Typed({key::kEnter, key::kPgUp}, "Saved", key::kF10));
         }),
    Path("EditorAppend", ThreeRecords,
         [] { return WithKeys(Typed({key::kEnter}, "Added", key::kF10)); }),
    Path("ScreenSort", ThreeRecords,
         [] { return WithKeys({KeyEvent::Key('s')}, " records sorted "); }),
    Path("ImportAppend", RecordsAndADocument,
         [] {
           return LangFiler({"--import", "doc.json"});
         }),
    Path("ImportReplace", RecordsAndADocument,
         [] {
           return LangFiler({"--import", "doc.json", "--replace"});
         }),
    Path(
        "ImportNewFile", [] { RecordsAndADocument(), std::remove(kFile); },
        [] {
          return LangFiler({"--import", "doc.json"});
        }),
    Path("Delete", ThreeRecords,
         [] {
           return LangFiler({"--delete", "0", "2"});
         }),
    Path("Compact", ThreeRecords, [] { return LangFiler({"--compact"}); }),
    Path("Sort", ThreeRecords,
         [] {
           return LangFiler({"--sort", "language"});
         }),
    Path("FinishExchange", AnOlderSortsJournal, [] { return LangFiler({"--compact"}); }),
};

class LangFilerWritePathFaults
    : public ::testing::TestWithParam<std::tuple<WritePath, WriteFault>> {};

TEST_P(LangFilerWritePathFaults, LeaveTheOldFileOrTheNewAndNeverTellAFailureAsDone) {
  CheckUnderFault(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Paths, LangFilerWritePathFaults,
                         ::testing::Combine(::testing::ValuesIn(kPaths),
                                            ::testing::ValuesIn(kEveryWriteFault)),
                         [](const auto& row) { return RowName(row); });

}  // namespace
}  // namespace manager::batch
