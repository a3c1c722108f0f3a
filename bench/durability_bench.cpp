// The cost of durability: a tamzorin build of 499 entries and 1,000 editor saves in
// the real langfiler, each timed with its syncs and without them (fsync and fdatasync
// made no-ops by the no_sync library through LD_PRELOAD), beside the checked builder,
// which makes the same syncs. Run it on the disk a board would use (TMPDIR): on
// tmpfs a sync costs nothing. Exit code 1 when tamzorin's synced build takes more
// than 1.2 times the checked builder's.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr int kSaves = 1000;
constexpr double kGoal = 1.2;
const std::string kNoSync = std::string("LD_PRELOAD=") + NO_SYNC_LIBRARY;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The best time of a build in folder, from no set; -1 when one failed.
double BestBuild(const fs::path& folder, std::vector<std::string> argv, bool synced) {
  if (!synced) argv.insert(argv.begin(), {"/usr/bin/env", kNoSync});
  double best = 1e12;
  for (int round = 0; round < kRounds; ++round) {
    fs::remove(folder / "BENCH.DSP");
    fs::remove(folder / "BENCH.DSI");
    const Clock::time_point start = Clock::now();
    if (RunProgram(argv).ExitCode != 0) return -1;
    best = std::min(best, MillisecondsSince(start));
  }
  return best;
}

// kSaves new records typed and saved with F2 in the editor, each waited for on the
// screen; -1 when the editor did not follow.
double EditorSaves(const fs::path& folder, bool synced) {
  fs::remove(folder / "langfile.dat");
  std::map<std::string, std::string> env{{"TERM", "xterm-256color"}};
  if (!synced) env["LD_PRELOAD"] = NO_SYNC_LIBRARY;
  PtySession session({LANGFILER_BINARY}, folder.string(), env);
  if (!session.Start() || !session.WaitForText("<Enter> selects desired option.")) return -1;
  session.SendKey("Enter");
  if (!session.WaitForText("Record # 0/0")) return -1;
  const Clock::time_point start = Clock::now();
  for (int saved = 1; saved <= kSaves; ++saved) {
    session.Send("x");
    session.SendKey("F2");
    const std::string shown = std::to_string(saved);
    if (!session.WaitForText("Record # " + shown + "/" + shown)) return -1;
  }
  const double took = MillisecondsSince(start);
  session.SendKey("Esc");
  session.Settle();
  session.SendKey("Esc");
  session.Settle();
  session.SendKey("Enter");
  int status = 0;
  session.WaitExit(status);
  return took;
}

}  // namespace

int main() {
  TempFolder folder;
  std::string body(8192, '\0');
  for (int n = 2; n <= 500; ++n) {
    std::fill(body.begin(), body.end(), static_cast<char>(n));
    WriteFileBytes(folder.Path() / std::to_string(5000 + n), body);
  }
  const std::vector<std::string> tamzorin{TAMZORIN_BINARY, "--quiet", "BENCH"};
  const std::vector<std::string> checked{CHECKED_BUILDER_BINARY, "BENCH"};
  const double tamzorinSynced = BestBuild(folder.Path(), tamzorin, true);
  const double tamzorinBare = BestBuild(folder.Path(), tamzorin, false);
  const double checkedSynced = BestBuild(folder.Path(), checked, true);
  const double checkedBare = BestBuild(folder.Path(), checked, false);
  const double savesSynced = EditorSaves(folder.Path(), true);
  const double savesBare = EditorSaves(folder.Path(), false);
  if (std::min({tamzorinSynced, tamzorinBare, checkedSynced, checkedBare, savesSynced, savesBare}) <
      0) {
    std::fprintf(stderr, "a timed run failed\n");
    return 2;
  }
  std::printf("build of 499 entries, best of %d:  with syncs   without\n", kRounds);
  std::printf("  tamzorin                       %9.1f ms %9.1f ms\n", tamzorinSynced, tamzorinBare);
  std::printf("  checked builder                %9.1f ms %9.1f ms\n", checkedSynced, checkedBare);
  std::printf("%d editor saves (F2)          %9.1f ms %9.1f ms\n", kSaves, savesSynced, savesBare);
  const double ratio = tamzorinSynced / checkedSynced;
  std::printf("tamzorin against the checked builder, with syncs: %.2f (goal at most %.1f)\n", ratio,
              kGoal);
  return ratio <= kGoal ? 0 : 1;
}
