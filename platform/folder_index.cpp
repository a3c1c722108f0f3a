#include "platform/folder_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/system_calls.h"

namespace dos {

namespace {

// What tells one state of a folder from the next: any entry made, renamed or removed
// moves its modification and change times.
struct Stamp {
  timespec Modified{};
  timespec Changed{};
  bool operator==(const Stamp& other) const {
    auto same = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return same(Modified, other.Modified) && same(Changed, other.Changed);
  }
};

struct Index {
  Stamp ReadAt;
  // A folder changed within a tick of the file system's clock before the read may
  // change again with the same stamp: such an index is read again when next used.
  bool Settled = false;
  std::unordered_map<std::string, std::string> Names;  // lower-case name -> entry
};

using FolderKey = std::pair<dev_t, ino_t>;

// Kept to the end of the run and never destroyed: a folder of many names would
// otherwise cost as much again at exit as its read.
std::map<FolderKey, Index>& Indexes() {
  static auto* indexes = new std::map<FolderKey, Index>;
  return *indexes;
}

// ASCII only, as the case-blind match is.
std::string LowerCase(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

Stamp StampOf(const struct stat& info) {
  return {info.st_mtim, info.st_ctim};
}

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Whether a stamp lies far enough before the moment now that no later change can
// share it: two ticks of the clock the kernel stamps files with.
bool SettledBefore(const Stamp& stamp, const timespec& now) {
  timespec tick{};
  clock_getres(CLOCK_REALTIME_COARSE, &tick);
  const int64_t latest = std::max(Nanoseconds(stamp.Modified), Nanoseconds(stamp.Changed));
  return latest + 2 * Nanoseconds(tick) < Nanoseconds(now);
}

void Add(Index& index, const std::string& name) {
  auto [at, added] = index.Names.emplace(LowerCase(name), name);
  if (!added && name < at->second) at->second = name;
}

bool Read(int folder, Index& index) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int listing = g_systemCalls.OpenAt(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  DIR* dir = listing < 0 ? nullptr : g_systemCalls.FdOpenDir(listing);
  if (dir == nullptr) {
    if (listing >= 0) g_systemCalls.Close(listing);
    return false;
  }
  struct stat info;
  if (g_systemCalls.Fstat(dirfd(dir), &info) != 0) {
    g_systemCalls.CloseDir(dir);
    return false;
  }
  index.ReadAt = StampOf(info);
  index.Settled = SettledBefore(index.ReadAt, now);
  index.Names.clear();
  while (dirent* entry = g_systemCalls.ReadDir(dir)) Add(index, entry->d_name);
  g_systemCalls.CloseDir(dir);
  return true;
}

}  // namespace

std::optional<std::string> FindCaseBlind(int folder, const std::string& component) {
  struct stat info;
  if (g_systemCalls.Fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  Index& index = Indexes()[{info.st_dev, info.st_ino}];
  if ((!index.Settled || !(index.ReadAt == StampOf(info))) && !Read(folder, index)) {
    Indexes().erase({info.st_dev, info.st_ino});
    return std::nullopt;
  }
  auto found = index.Names.find(LowerCase(component));
  if (found == index.Names.end()) return std::nullopt;
  return found->second;
}

void NoteOwnEntry(int folder, const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string within = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat info;
  if (g_systemCalls.FstatAt(folder, within.c_str(), &info, 0) != 0) return;
  auto index = Indexes().find({info.st_dev, info.st_ino});
  if (index == Indexes().end() || !index->second.Settled) return;
  Add(index->second, path.substr(slash + 1));
  index->second.ReadAt = StampOf(info);
}

}  // namespace dos
