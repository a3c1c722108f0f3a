// Each program against its floor, as a ratio of wall times: the two commands take
// turns run by run, five pairs, and the min and median of the pairs' ratios are
// printed. Exits 1 when a median misses its goal.
//   --list and --export of 200,000 records (or the count given) against batch_floor,
//     which writes the same bytes with plain read and write: at most 1.2 and 1.5;
//   --import of their export, replacing the file and appended to 1,000 records, against
//     import_floor, which makes the same file with plain read and write: at most 1.5;
//   a tamzorin build beside 5,000 unrelated files against the same build in a clean
//     folder: at most 1.5;
//   the start of both programs (--version) against a minimal C++ program linked with
//     the same libraries: at most 1.1.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/random_records.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPairs = 5;

struct Command {
  std::vector<std::string> Argv;
  fs::path Folder;
  std::string Input;  // a file for standard input, or /dev/null
};

// Seconds for a run of the command, output to /dev/null; negative when it failed.
double Time(const Command& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(command.Folder.c_str()) != 0) _exit(126);
    dup2(open(command.Input.c_str(), O_RDONLY), STDIN_FILENO);
    dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : command.Argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Row {
  const char* Name;
  Command Ours;
  Command Floor;
  double Goal;
  int Runs = 1;  // a short command is timed over this many runs a turn
};

// Seconds for the row's runs of each command, a run of one and then one of the other,
// so that a change in the machine's load falls on both alike; negative when one failed.
std::pair<double, double> TimeTurns(const Row& row) {
  double ours = 0, floor = 0;
  for (int run = 0; run < row.Runs; ++run) {
    const double a = Time(row.Ours), b = Time(row.Floor);
    if (a < 0 || b < 0) return {-1, -1};
    ours += a;
    floor += b;
  }
  return {ours, floor};
}

// Prints the row; false when a run failed or the median misses the goal.
bool Measure(const Row& row) {
  std::vector<double> ratios;
  double ours = 0, floor = 0;
  TimeTurns(row);  // warm the caches
  for (int pair = 0; pair < kPairs; ++pair) {
    const auto [a, b] = TimeTurns(row);
    if (a < 0 || b <= 0) {
      std::printf("%-44s a run failed\n", row.Name);
      return false;
    }
    ratios.push_back(a / b);
    ours += a / row.Runs / kPairs;
    floor += b / row.Runs / kPairs;
  }
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios[kPairs / 2];
  const bool met = median <= row.Goal;
  std::printf("%-44s %9.4f s %9.4f s  ratio min %.2f median %.2f  goal <= %.2f  %s\n", row.Name,
              ours, floor, ratios.front(), median, row.Goal, met ? "met" : "MISSED");
  return met;
}

void WriteRecords(const fs::path& file, int n) {
  const std::string bytes = RandomRecordBytes(n);
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both write the same bytes, or the floor is no floor.
bool SameOutput(const fs::path& folder, const std::string& ours, const std::string& floor) {
  const std::string a = (folder / "ours").string(), b = (folder / "floor").string();
  const bool ran =
      std::system(("cd " + folder.string() + " && " + ours + " > " + a).c_str()) == 0 &&
      std::system((floor + " > " + b).c_str()) == 0;
  const bool same = ran && ReadAll(a) == ReadAll(b);
  fs::remove(a);
  fs::remove(b);
  return same;
}

// Both make the same file from the document, or the floor is no floor.
bool SameFile(const fs::path& folder, const std::string& ours, const std::string& floor) {
  const fs::path file = folder / "langfile.dat";
  const bool ranOurs = std::system(("cd " + folder.string() + " && " + ours).c_str()) == 0;
  const std::string made = ReadAll(file);
  const bool ranFloor = std::system(("cd " + folder.string() + " && " + floor).c_str()) == 0;
  return ranOurs && ranFloor && made == ReadAll(file);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 200000;
  std::string pattern = (fs::temp_directory_path() / "floor-ratios-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path folder = pattern, clean = folder / "clean", crowded = folder / "crowded";
  fs::create_directories(clean);
  fs::create_directories(crowded);
  for (int file = 0; file < 5000; ++file) std::ofstream(crowded / ("file" + std::to_string(file)));
  const fs::path records = folder / "langfile.dat";
  WriteRecords(records, n);
  const std::string data = records.string();
  std::printf("%d records; times are each command's mean\n", n);

  bool met = true;
  for (const char* mode : {"list", "export"}) {
    const std::string ours = std::string(LANGFILER_BINARY) + " --" + mode;
    const std::string floor = std::string(BATCH_FLOOR_BINARY) + " " + mode + " " + data;
    if (!SameOutput(folder, ours, floor)) {
      std::printf("--%s: the floor's output is not langfiler's\n", mode);
      met = false;
    }
  }
  const fs::path appending = folder / "append", document = folder / "document.json";
  fs::create_directories(appending);
  WriteRecords(appending / "base.dat", 1000);
  if (std::system(
          ("cd " + folder.string() + " && " LANGFILER_BINARY " --export > " + document.string())
              .c_str()) != 0)
    return 1;
  const std::string replaceOurs =
      std::string(LANGFILER_BINARY) + " -q --replace --import " + document.string();
  const std::string replaceFloor =
      std::string(IMPORT_FLOOR_BINARY) + " " + document.string() + " langfile.dat";
  const std::string reset = "cp base.dat langfile.dat && exec ";
  const std::string appendOurs = reset + LANGFILER_BINARY + " -q --import " + document.string();
  const std::string appendFloor = reset + replaceFloor + " append";
  if (!SameFile(folder, replaceOurs, replaceFloor) ||
      !SameFile(appending, appendOurs, appendFloor)) {
    std::printf("--import: the floor's file is not langfiler's\n");
    met = false;
  }
  const std::string null = "/dev/null";
  const Command build = {
      {"/bin/sh", "-c", "rm -f MAIN.DSP MAIN.DSI && echo MAIN | " TAMZORIN_BINARY}, {}, null};
  Command crowdedBuild = build, cleanBuild = build;
  crowdedBuild.Folder = crowded;
  cleanBuild.Folder = clean;
  const std::vector<Row> rows = {
      {"--list",
       {{LANGFILER_BINARY, "--list"}, folder, null},
       {{BATCH_FLOOR_BINARY, "list", data}, folder, null},
       1.2},
      {"--export",
       {{LANGFILER_BINARY, "--export"}, folder, null},
       {{BATCH_FLOOR_BINARY, "export", data}, folder, null},
       1.5},
      {"--import --replace",
       {{"/bin/sh", "-c", replaceOurs}, folder, null},
       {{"/bin/sh", "-c", replaceFloor}, folder, null},
       1.5},
      {"--import, appended to 1,000 records",
       {{"/bin/sh", "-c", appendOurs}, appending, null},
       {{"/bin/sh", "-c", appendFloor}, appending, null},
       1.5},
      {"tamzorin beside 5,000 files / clean folder", crowdedBuild, cleanBuild, 1.5},
      {"tamzorin --version / minimal program",
       {{TAMZORIN_BINARY, "--version"}, folder, null},
       {{TAMZORIN_STARTUP_FLOOR}, folder, null},
       1.1,
       200},
      {"langfiler --version / minimal program",
       {{LANGFILER_BINARY, "--version"}, folder, null},
       {{LANGFILER_STARTUP_FLOOR}, folder, null},
       1.1,
       200},
  };
  for (const Row& row : rows) met = Measure(row) && met;
  fs::remove_all(folder);
  std::printf("%s\n", met ? "goals met" : "a goal missed");
  return met ? 0 : 1;
}
