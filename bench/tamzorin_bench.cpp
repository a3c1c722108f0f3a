// A full tamzorin run over 499 source files of 8192 bytes, timed against one cat
// process moving the same bytes, the floor for reading and writing them.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 7;

void WriteSources(const fs::path& folder) {
  std::string body(8192, '\0');
  for (int n = 2; n <= 500; ++n) {
    std::fill(body.begin(), body.end(), static_cast<char>(n));
    std::ofstream(folder / std::to_string(5000 + n), std::ios::binary) << body;
  }
}

// Best of kRounds, in milliseconds; clean runs before each round so every run starts afresh.
double BestOf(const std::string& command, const std::string& clean) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    if (std::system(clean.c_str()) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "tamzorin-bench-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  WriteSources(folder);
  const std::string cd = "cd '" + folder.string() + "' && ";

  const std::string build = cd + "echo BENCH | '" TAMZORIN_BINARY "' > /dev/null";
  const double tamzorin = BestOf(build, cd + "rm -f BENCH.DSP BENCH.DSI");
  std::string files;
  for (int n = 2; n <= 500; ++n) files += " " + std::to_string(5000 + n);
  const double cat = BestOf(cd + "cat" + files + " > out", cd + "rm -f out");

  fs::remove_all(folder);
  if (tamzorin < 0 || cat < 0) {
    std::fprintf(stderr, "a timed command failed\n");
    return 1;
  }
  std::printf("tamzorin, 499 entries of 8192 bytes: %.2f ms (best of %d)\n", tamzorin, kRounds);
  std::printf("cat of the same bytes:               %.2f ms (best of %d)\n", cat, kRounds);
  std::printf("ratio: %.2f (target at most 3)\n", tamzorin / cat);
  return 0;
}
