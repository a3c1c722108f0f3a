// tamzorin --show on a terminal for entries that other tools may have made, far past
// the builder's 8192 bytes: the time of each preview and the peak memory of the
// process, against the target of 64 MB for any entry.
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/menu_sets.h"
#include "testing/temp_folder.h"

namespace {

constexpr long kTargetKilobytes = 64 * 1024;

struct Entry {
  const char* What;
  int Number;
  std::string Body;
};

std::string Repeat(const std::string& piece, std::size_t size) {
  std::string body;
  while (body.size() < size) body += piece;
  return body;
}

struct Measured {
  double Seconds = 0;
  long Kilobytes = 0;
  bool Exited = false;
};

// The preview in a pseudo-terminal whose output is read and dropped.
Measured Show(int entry) {
  Measured measured;
  const auto start = std::chrono::steady_clock::now();
  int master = -1;
  winsize size{25, 80, 0, 0};
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    const std::string number = std::to_string(entry);
    execl(TAMZORIN_BINARY, "tamzorin", "--show", "SET", number.c_str(), nullptr);
    _exit(127);
  }
  char bytes[65536];
  while (read(master, bytes, sizeof bytes) > 0) {
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  close(master);
  measured.Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measured.Kilobytes = usage.ru_maxrss;
  measured.Exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return measured;
}

// A SAUCE record of the widest art the preview draws, in iCE colours: it ends the body.
std::string WidestIceRecord() {
  std::string record = "SAUCE00" + std::string(83, ' ');  // title, author, group, date
  record += std::string(4, '\0') + "\x01\x01\xff" + std::string(8, '\0') + "\x01";
  return record + std::string(22, '\0');
}

}  // namespace

int main() {
  TempFolder folder;
  std::vector<Entry> entries = {
      {"2.1 MB of text in one run", 2, std::string(2'100'000, 'A')},
      {"1 MB of line feeds", 3, std::string(1'000'000, '\n')},
      {"4 MB of one-letter lines", 7, Repeat("x\n", 4'000'000)},
      {"4 MB of clear screens", 4, Repeat("\x1b[2J", 4'000'000)},
      {"4 MB of coloured lines", 5,
       Repeat("\x1b[1;33;44mcolour\x1b[0;31m\xDB\xB1\x1b[5C\x1b[K\r\n", 4'000'000)},
      {"8 KB of ANSI art", 6, Repeat("\x1b[0;36m\xC9\xCD\xBB\x1b[1;37mhello\x1b[0m\r\n", 8192)},
      {"4 MB, 255 columns, iCE", 8,
       Repeat("\x1b[5;44m\xB1\xB2\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB", 4'000'000) +
           WidestIceRecord()},
  };
  {
    MenuEntries set;
    for (Entry& entry : entries) set.emplace_back(entry.Number, std::move(entry.Body));
    BuildMenuSet("SET", set);
  }  // a forked child counts the memory it was forked with: the bodies go first

  bool met = true;
  for (const Entry& entry : entries) {
    const Measured measured = Show(entry.Number);
    const bool within = measured.Exited && measured.Kilobytes <= kTargetKilobytes;
    met = met && within;
    std::printf("%-26s %6.2f s  %6ld KB peak%s\n", entry.What, measured.Seconds, measured.Kilobytes,
                within            ? ""
                : measured.Exited ? "  OVER 64 MB"
                                  : "  FAILED");
  }
  std::printf("target: at most 64 MB for any entry: %s\n", met ? "met" : "missed");
  return met ? 0 : 1;
}
