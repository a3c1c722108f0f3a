// Times the full screen's sort of langfile.dat, which holds the file's lock, copies the
// file, sorts the copy and syncs and renames it over the file, against a bare replay of
// the same positioned reads and writes on the file (exit 1 above 1.2 times the replay
// at 32,767 records), and checks that the traffic is exactly that of the algorithm:
// two reads per comparison, two writes per exchange.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "manager/sort_objects.h"
#include "screenkit/kit.h"
#include "store/object_file.h"
#include "store/sort_key.h"

using manager::SortObjects;
using screenkit::CellScreen;
using screenkit::KeyEvent;
using screenkit::Kit;
using screenkit::Terminal;
using store::KeyGreater;
using store::kObjectFileName;
using store::LanguageObject;
using store::ObjectFile;
using store::Position;
using store::SortKey;
using store::TextField;

namespace {

class NullTerminal : public Terminal {
 public:
  KeyEvent ReadKey(const CellScreen&) override { return KeyEvent::Key(27); }
  void Show(const CellScreen&) override {}
  void Tone(int, int) override {}
};

// Keeps the order of the steps: a read as its position, a write as -1 - position.
class RecordingFile : public ObjectFile {
 public:
  RecordingFile() : ObjectFile(kObjectFileName) {}
  int Read(Position position, LanguageObject& object) override {
    Steps.push_back(position);
    return ObjectFile::Read(position, object);
  }
  int Write(Position position, const LanguageObject& object) override {
    // Plain negation would not do, since position 0 would look the same read or written. With -1 -
    // position, a write at 0 becomes -1 and a write at 5 becomes -6, so the sign alone tells the
    // two apart.
    Steps.push_back(-1 - position);
    return ObjectFile::Write(position, object);
  }
  std::vector<int32_t> Steps;
};

// The seed fixes the keys, so a given size repeats the same work on each run. Lengths start at 0,
// so empty and equal keys can occur and the sort has to cope with ties.
std::vector<LanguageObject> RandomRecords(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> letter('A', 'z'), length(0, 12);
  std::vector<LanguageObject> records(n);
  for (auto& record : records) {
    std::string language;
    for (int c = length(random); c > 0; --c) language.push_back(static_cast<char>(letter(random)));
    record.SetText(TextField::Language, language);
  }
  return records;
}

void Store(const std::vector<LanguageObject>& records) {
  std::string bytes;
  for (const auto& r : records) bytes.append(r.Bytes.begin(), r.Bytes.end());
  std::FILE* out = std::fopen(kObjectFileName, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

// A step that fails would make every figure after it meaningless.
void Must(int code) {
  if (code != 0) {
    std::fprintf(stderr, "sort_bench: %s: DOS error %d\n", kObjectFileName, code);
    std::exit(1);
  }
}

std::vector<LanguageObject> Load() {
  std::vector<LanguageObject> records;
  ObjectFile file(kObjectFileName);
  int32_t count = 0;
  Must(file.Open());
  Must(file.Count(count));
  records.resize(count);
  for (int32_t p = 0; p < count; ++p) Must(file.Read(p, records[p]));
  file.Close();
  return records;
}

struct Traffic {
  long long Comparisons = 0, Exchanges = 0;
};

// The algorithm on the records in memory, counting its comparisons and exchanges.
Traffic ModelSort(std::vector<LanguageObject>& records) {
  Traffic traffic;
  const int32_t n = static_cast<int32_t>(records.size());
  // The gap halves down to 1: 10 records give gaps 5, 2 and 1, while 0 or 1 record gives no pass
  // at all.
  for (int32_t gap = n / 2; gap > 0; gap /= 2)
    for (int32_t i = gap; i < n; ++i)
      for (int32_t j = i - gap; j >= 0; j -= gap) {
        // Counted before the test, because the comparison that ends the inner loop reads its two
        // records as well. Three records in falling order have the single gap 1 and take 3
        // comparisons and 3 exchanges, so 6 reads and 6 writes are expected on the file.
        ++traffic.Comparisons;
        if (!KeyGreater(SortKey(records[j], 1), SortKey(records[j + gap], 1))) break;
        ++traffic.Exchanges;
        std::swap(records[j], records[j + gap]);
      }
  return traffic;
}

constexpr int kGoalRecords = 32767;
constexpr double kGoalRatio = 1.2;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The same steps, with nothing between them.
double Replay(const std::vector<int32_t>& steps) {
  // A plain ObjectFile, so the replay adds nothing to the steps it is walking through. Writes put
  // back whatever the buffer last held, which leaves the file's contents meaningless afterwards;
  // only the time counts.
  ObjectFile file(kObjectFileName);
  LanguageObject buffer;
  int32_t count = 0;
  auto start = std::chrono::steady_clock::now();
  Must(file.Open());
  Must(file.Count(count));
  for (int32_t step : steps) {
    if (step >= 0)
      Must(file.Read(step, buffer));
    else
      Must(file.Write(-1 - step, buffer));
  }
  file.Close();
  return Seconds(std::chrono::steady_clock::now() - start);
}

bool Run(int n) {
  const std::vector<LanguageObject> original = RandomRecords(n, static_cast<unsigned>(n));
  std::vector<LanguageObject> model = original;
  const Traffic traffic = ModelSort(model);

  Store(original);
  NullTerminal terminal;
  Kit kit(terminal);
  RecordingFile file;
  file.Steps.reserve(2 * (traffic.Comparisons + traffic.Exchanges));
  auto start = std::chrono::steady_clock::now();
  SortObjects(kit, 1, file);
  const double sortTime = Seconds(std::chrono::steady_clock::now() - start);

  long long reads = 0, writes = 0;
  for (int32_t step : file.Steps) (step >= 0 ? reads : writes)++;
  const bool sorted = Load() == model;

  Store(original);
  const double replayTime = Replay(file.Steps);

  const bool exact = reads == 2 * traffic.Comparisons && writes == 2 * traffic.Exchanges && sorted;
  std::printf("%6d records: %10lld comparisons %10lld exchanges  reads %10lld writes %10lld  %s\n",
              n, traffic.Comparisons, traffic.Exchanges, reads, writes,
              exact ? "traffic and order as the algorithm" : "MISMATCH");
  // The goal holds for the full screen's largest sort.
  const bool timed = n >= kGoalRecords;
  const bool met = !timed || sortTime / replayTime <= kGoalRatio;
  std::printf("     sort %8.3f s  bare replay %8.3f s  ratio %.3f%s\n", sortTime, replayTime,
              sortTime / replayTime,
              !timed ? ""
              : met  ? " (goal <= 1.2 met)"
                     : " (goal <= 1.2 MISSED)");
  std::fflush(stdout);
  return exact && met;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 10000, 32767};
  if (argc > 1) sizes.assign(1, std::atoi(argv[1]));

  std::string folder = (std::filesystem::temp_directory_path() / "sort-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  std::filesystem::current_path(folder);
  bool exact = true;
  // Run stands first so that a mismatch at one size does not skip the sizes after it.
  for (int n : sizes) exact = Run(n) && exact;
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  return exact ? 0 : 1;
}
