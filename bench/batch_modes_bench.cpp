// Each batch mode of the real langfiler on a file of random records (100,000 unless a
// count is given): its time and its peak memory beside the file's size, and the sort's
// time against the export's. Exits 1 when a target is missed: --sort within 3x
// --export and under 1 s at 100,000; --list, --export and --check under 32 MB; the
// import at most twice the larger of the document and the file it writes; a record nested
// as deep as the file has records refused within the time of the whole import.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/random_records.h"

namespace {

namespace fs = std::filesystem;

struct Measure {
  double Seconds = 0;
  double PeakMegabytes = 0;
  int ExitCode = -1;
};

// Runs langfiler with the arguments, standard input and output from and to files.
Measure Langfiler(const std::vector<std::string>& args, const char* in, const char* out) {
  std::vector<char*> argv = {const_cast<char*>(LANGFILER_BINARY)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open(in, O_RDONLY), STDIN_FILENO);
    dup2(open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  Measure measure;
  measure.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measure.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  measure.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return measure;
}

void Write(const char* name, const std::string& bytes) {
  std::FILE* file = std::fopen(name, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

double Megabytes(const char* name) {
  return static_cast<double>(fs::file_size(name)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string folder = (fs::temp_directory_path() / "batch-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  fs::current_path(folder);
  // Kept in a file, not in memory: a child counts the memory it was forked with.
  Write("original.dat", RandomRecordBytes(n));
  fs::copy_file("original.dat", "langfile.dat");
  Write("empty", "");
  const double fileMb = Megabytes("langfile.dat");

  std::printf("%d records, %.1f MB\n%-22s %9s %9s %9s\n", n, fileMb, "mode", "seconds", "peak MB",
              "x file");
  bool met = true;
  auto report = [&](const char* name, const Measure& m) {
    std::printf("%-22s %9.3f %9.1f %9.3f%s\n", name, m.Seconds, m.PeakMegabytes,
                m.PeakMegabytes / fileMb, m.ExitCode == 0 ? "" : "  (failed)");
    met = met && m.ExitCode == 0;
  };

  const Measure list = Langfiler({"--list"}, "empty", "out");
  report("--list", list);
  const Measure check = Langfiler({"--check"}, "empty", "out");
  report("--check", check);
  const Measure exported = Langfiler({"--export"}, "empty", "document.json");
  report("--export", exported);
  const double documentMb = Megabytes("document.json");
  const Measure sorted = Langfiler({"--sort", "language"}, "empty", "out");
  report("--sort language", sorted);
  const Measure imported = Langfiler({"--import", "-", "--replace"}, "document.json", "out");
  report("--import --replace", imported);
  const Measure appended = Langfiler({"--import", "-"}, "document.json", "out");
  report("--import (append)", appended);
  const double appendedMb = Megabytes("langfile.dat");
  // One record nested as deep as the file has records, refused: linear in its depth.
  std::string nested = "{\"records\": [{\"flags\": {\"avatar\": ";
  for (int level = 0; level < n; ++level) nested += "{\"a\": ";
  nested += "0" + std::string(static_cast<std::size_t>(n), '}') + "}}]}";
  Write("nested.json", nested);
  const Measure deep = Langfiler({"--import", "-"}, "nested.json", "out");
  std::printf("%-22s %9.3f %9.1f  (%s)\n", "--import (nested)", deep.Seconds, deep.PeakMegabytes,
              deep.ExitCode == 1 ? "refused" : "not refused");
  fs::copy_file("original.dat", "langfile.dat", fs::copy_options::overwrite_existing);
  report("--delete 5 77", Langfiler({"--delete", "5", "77"}, "empty", "out"));
  report("--compact", Langfiler({"--compact"}, "empty", "out"));

  const double sortToExport = sorted.Seconds / exported.Seconds;
  std::printf("document %.1f MB; --sort / --export = %.2f\n", documentMb, sortToExport);
  met = met && sortToExport <= 3.0 && (n < 100000 || sorted.Seconds < 1.0);
  for (const Measure* m : {&list, &check, &exported}) met = met && m->PeakMegabytes < 32.0;
  met = met && imported.PeakMegabytes <= 2 * std::max(documentMb, fileMb);
  met = met && appended.PeakMegabytes <= 2 * std::max(documentMb, appendedMb);
  met = met && deep.ExitCode == 1 && deep.Seconds <= imported.Seconds;
  std::printf("%s\n", met ? "targets met" : "a target missed");

  fs::current_path("/");
  fs::remove_all(folder);
  return met ? 0 : 1;
}
