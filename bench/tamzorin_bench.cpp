// A full tamzorin run over 499 source files of 8192 bytes, against two floors: one cat
// process moving the same bytes, and the checked builder (the least a builder with
// Tamzorin's locks, writes and shared-folder checks does). Prints the times, the
// system calls an entry of tamzorin and the checked builder (strace -c), and the
// ratios; the checked builder's set must be tamzorin's byte for byte.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 31;
constexpr int kEntries = 499;

void WriteSources(const fs::path& folder) {
  std::string body(8192, '\0');
  for (int n = 2; n <= 500; ++n) {
    std::fill(body.begin(), body.end(), static_cast<char>(n));
    std::ofstream(folder / std::to_string(5000 + n), std::ios::binary) << body;
  }
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs argv in folder with input on stdin and stdout to /dev/null; true on exit 0.
bool Run(const fs::path& folder, const std::vector<std::string>& argv, const std::string& input) {
  int in[2];
  if (pipe(in) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (chdir(folder.c_str()) != 0) _exit(127);
    dup2(in[0], STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    close(in[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  (void)!write(in[1], input.data(), input.size());
  close(in[1]);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Timed {
  std::vector<std::string> Argv;
  std::string Input;
  std::vector<std::string> Outputs;  // removed before each run
  double Best = 1e9;                 // milliseconds
};

// Best of kRounds for each; the commands take turns in every round, so that a busy
// moment of the machine weighs on all of them alike. False when a run failed.
bool TimeInTurns(const fs::path& folder, std::vector<Timed>& commands) {
  for (int round = 0; round < kRounds; ++round)
    for (Timed& command : commands) {
      for (const std::string& output : command.Outputs) fs::remove(folder / output);
      auto start = std::chrono::steady_clock::now();
      if (!Run(folder, command.Argv, command.Input)) return false;
      std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      command.Best = std::min(command.Best, took.count());
    }
  return true;
}

// System calls of one run from a fresh start, from strace -c; -1 without strace.
long CallsOf(const fs::path& folder, std::vector<std::string> argv, const std::string& input,
             const std::vector<std::string>& outputs) {
  for (const std::string& output : outputs) fs::remove(folder / output);
  const fs::path counts = folder / "calls";
  argv.insert(argv.begin(), {"strace", "-f", "-c", "-o", counts.string()});
  if (!Run(folder, argv, input)) return -1;
  std::istringstream table(ReadAll(counts));
  fs::remove(counts);
  std::string line, total;
  while (std::getline(table, line))
    if (line.find(" total") != std::string::npos) total = line;
  std::istringstream fields(total);
  double percent = 0, seconds = 0;
  long perCall = 0, calls = -1;
  fields >> percent >> seconds >> perCall >> calls;
  return calls;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "tamzorin-bench-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  WriteSources(folder);
  const std::vector<std::string> set = {"BENCH.DSP", "BENCH.DSI"};
  const std::vector<std::string> tamzorin = {TAMZORIN_BINARY};
  const std::vector<std::string> checked = {CHECKED_BUILDER_BINARY, "BENCH"};

  std::vector<Timed> timed = {
      {tamzorin, "BENCH\n", set},
      {checked, "", set},
      {{"sh", "-c", "exec cat 5* > out"}, "", {"out"}},
  };
  const bool ran = TimeInTurns(folder, timed);
  // The checked builder ran last of the two: its set is on disk.
  const std::string checkedSet = ReadAll(folder / "BENCH.DSP") + ReadAll(folder / "BENCH.DSI");
  for (const std::string& output : set) fs::remove(folder / output);
  const bool same = Run(folder, tamzorin, "BENCH\n") &&
                    checkedSet == ReadAll(folder / "BENCH.DSP") + ReadAll(folder / "BENCH.DSI");
  const double tamzorinTime = timed[0].Best, checkedTime = timed[1].Best, catTime = timed[2].Best;
  const long tamzorinCalls = CallsOf(folder, tamzorin, "BENCH\n", set);
  const long checkedCalls = CallsOf(folder, checked, "", set);
  fs::remove_all(folder);

  if (!ran) {
    std::fprintf(stderr, "a timed command failed\n");
    return 1;
  }
  if (!same) {
    std::fprintf(stderr, "the checked builder's set is not tamzorin's\n");
    return 1;
  }
  std::printf("tamzorin, %d entries of 8192 bytes: %.2f ms (best of %d)\n", kEntries, tamzorinTime,
              kRounds);
  std::printf("checked builder, the same set:      %.2f ms\n", checkedTime);
  std::printf("cat of the same bytes:              %.2f ms\n", catTime);
  std::printf("time against the checked builder: %.2f (target at most 1.2)\n",
              tamzorinTime / checkedTime);
  // Each entry now waits for the disk, which cat never does; durability_bench says what
  // that costs.
  std::printf("time against cat: %.2f (no target: every entry is synced)\n",
              tamzorinTime / catTime);
  if (tamzorinCalls < 0 || checkedCalls < 0) {
    std::printf("system calls: strace is not installed or may not trace here\n");
    return 0;
  }
  const double tamzorinPerEntry = static_cast<double>(tamzorinCalls) / kEntries;
  const double checkedPerEntry = static_cast<double>(checkedCalls) / kEntries;
  std::printf(
      "system calls an entry: tamzorin %.1f, checked builder %.1f: %.2f (target at "
      "most 1.15)\n",
      tamzorinPerEntry, checkedPerEntry, tamzorinPerEntry / checkedPerEntry);
  return 0;
}
