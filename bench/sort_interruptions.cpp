// Interrupts the real langfiler at random moments of a sort and checks that no record
// is lost: SIGTERM, SIGINT, SIGQUIT, SIGHUP or SIGKILL lands somewhere in a sort by
// language name of a file of distinct records; the file must then hold every record
// exactly once, after the next start of langfiler where a journal was left.
//
//   sort_interruptions [runs] [records]     (defaults: 40 runs of 12000 records)
//
// Prints one line a run and a summary; exit code 1 when any run lost a record.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/object_records.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using store::kObjectSize;
using store::LanguageObject;
using store::TextField;

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGKILL};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGKILL";
  }
}

std::string RandomFile(int n, std::mt19937& random) {
  std::uniform_int_distribution<int> letter('A', 'z'), length(0, 10);
  std::vector<LanguageObject> records;
  for (int r = 0; r < n; ++r) {
    LanguageObject record = NumberedObject(r);
    std::string language;
    for (int c = length(random); c > 0; --c) language.push_back(static_cast<char>(letter(random)));
    record.SetText(TextField::Language, language);
    records.push_back(record);
  }
  return RecordBytes(records);
}

bool InLanguageOrder(const std::string& bytes) {
  std::string previous;
  for (std::size_t at = 0; at + kObjectSize <= bytes.size(); at += kObjectSize) {
    LanguageObject record;
    std::copy_n(bytes.begin() + at, kObjectSize, record.Bytes.begin());
    std::string language = record.Text(TextField::Language);  // compared as unsigned bytes
    if (language < previous) return false;
    previous = language;
  }
  return true;
}

bool StartOnMenu(PtySession& session) {
  return session.Start() && session.WaitForText("List all Objects", std::chrono::seconds(10));
}

// A start and a quit of the full-screen program, which finishes a journalled exchange.
bool StartAndQuit(const std::filesystem::path& folder) {
  PtySession session({LANGFILER_BINARY}, folder.string());
  if (!StartOnMenu(session)) return false;
  session.SendKey("Esc");
  session.Settle();
  session.SendKey("Enter");
  int status = 0;
  return session.WaitExit(status, std::chrono::seconds(10));
}

struct Tally {
  int Runs = 0, MidSort = 0, JournalLeft = 0, LostBeforeNextStart = 0, Lost = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 40;
  const int records = argc > 2 ? std::atoi(argv[2]) : 12000;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pickSignal(0, std::size(kSignals) - 1);
  std::uniform_int_distribution<int> delayMs(0, 3000);
  std::map<int, Tally> tallies;

  for (int run = 1; run <= runs; ++run) {
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "langfile.dat";
    const std::string original = RandomFile(records, random);
    WriteFileBytes(file, original);
    const int signal = kSignals[pickSignal(random)];
    const int delay = delayMs(random);

    PtySession session({LANGFILER_BINARY}, folder.Path().string());
    if (!StartOnMenu(session)) {
      std::printf("run %d: langfiler did not start\n", run);
      return 1;
    }
    session.Send("s");
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    session.Signal(signal);
    int status = 0;
    // After SIGHUP the sort runs to its end first.
    if (!session.WaitExit(status, std::chrono::seconds(120))) {
      std::printf("run %d: langfiler did not end after signal %d\n", run, signal);
      return 1;
    }
    const std::string after = ReadFileBytes(file);
    const bool journal = std::filesystem::exists(folder.Path() / "langfile.dat-journal");
    const bool untouched = after == original;
    const bool finished = InLanguageOrder(after);
    const bool wholeBefore = RecordMultiset(after) == RecordMultiset(original);
    if (journal && !StartAndQuit(folder.Path())) {
      std::printf("run %d: the next start failed\n", run);
      return 1;
    }
    const bool whole = RecordMultiset(ReadFileBytes(file)) == RecordMultiset(original);

    Tally& tally = tallies[signal];
    ++tally.Runs;
    tally.MidSort += untouched || finished ? 0 : 1;
    tally.JournalLeft += journal ? 1 : 0;
    tally.LostBeforeNextStart += wholeBefore ? 0 : 1;
    tally.Lost += whole ? 0 : 1;
    std::printf("run %3d: %-8s after %4d ms: %s%s, %s\n", run, SignalName(signal), delay,
                untouched  ? "before the sort"
                : finished ? "sorted to its end"
                           : "inside the sort",
                journal ? " (journal left)" : "", whole ? "every record once" : "RECORD LOST");
    std::fflush(stdout);
  }

  int lost = 0;
  std::printf("\nsignal  runs  inside the sort  journal left  lost before next start  lost\n");
  for (const auto& [signal, tally] : tallies) {
    std::printf("%-7s %4d  %15d  %12d  %22d  %4d\n", SignalName(signal), tally.Runs, tally.MidSort,
                tally.JournalLeft, tally.LostBeforeNextStart, tally.Lost);
    lost += tally.Lost;
  }
  return lost == 0 ? 0 : 1;
}
