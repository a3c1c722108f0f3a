// crash_states PATH...: traces each write path of the real programs, builds every state
// a power cut may leave (see crash_rules.h), runs the programs on each and requires
// that a change, once reported, is kept, and that before then each reader sees the
// old files or the new ones, never a torn, mixed or missing record or entry.
// Exit code 0 when every state holds, 1 when one does not, 2 when a path cannot be
// traced or its trace does not replay to what the run left.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "testing/crash/crash_rules.h"
#include "testing/crash/write_paths.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using crash::View;

constexpr int kDetailsShown = 4;

// The first change that was made after the last change to a file: the point where
// the run told its user (terminal, pipe, exit) that the change was done.
std::size_t AcknowledgedAt(const std::vector<crash::Change>& changes) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const crash::ChangeKind kind = changes[i].Kind;
    if (kind == crash::ChangeKind::Data || kind == crash::ChangeKind::Truncate ||
        crash::IsNameChange(kind))
      last = i + 1;
  }
  for (std::size_t i = last; i < changes.size(); ++i)
    if (changes[i].Kind == crash::ChangeKind::Output) return i + 1;
  return changes.size();
}

// What is wrong with seen, or "" when it is right.
std::string Fault(const View& seen, const View& before, const View& after, bool acknowledged,
                  bool itemByItem) {
  if (seen == after) return "";
  auto differing = [&](const View& wanted) {
    std::string names;
    std::set<std::string> keys;
    for (const auto& [key, value] : seen) keys.insert(key);
    for (const auto& [key, value] : wanted) keys.insert(key);
    for (const std::string& key : keys) {
      auto a = seen.find(key), b = wanted.find(key);
      if (a == seen.end() || b == wanted.end() || a->second != b->second)
        names += (names.empty() ? "" : ", ") + key;
    }
    return names;
  };
  if (acknowledged) return "after the change was reported, not the new state: " + differing(after);
  if (seen == before) return "";
  if (!itemByItem) return "neither the old state nor the new one: " + differing(after);
  std::string bad;
  std::set<std::string> keys;
  for (const auto& [key, value] : seen) keys.insert(key);
  for (const auto& [key, value] : before) keys.insert(key);
  for (const auto& [key, value] : after) keys.insert(key);
  for (const std::string& key : keys) {
    auto value = [&](const View& view) {
      auto at = view.find(key);
      return at == view.end() ? std::string("(none)") : at->second;
    };
    if (value(seen) != value(before) && value(seen) != value(after))
      bad += (bad.empty() ? "" : ", ") + key;
  }
  return bad.empty() ? "" : "neither old nor new: " + bad;
}

class PathCheck {
 public:
  PathCheck(const crash::WritePath& path, const fs::path& work) : path_(path), work_(work) {}

  // 0, 1 or 2 as the program's exit code.
  int Run() {
    const fs::path runFolder = work_ / "run", log = work_ / "trace";
    fs::create_directories(runFolder);
    path_.Setup(runFolder.string());
    const crash::FolderState initial = crash::ReadFolder(runFolder.string());
    const int exitCode = path_.TracedRun(runFolder.string(), log.string());
    if (exitCode != 0) return Broken("the traced run ended with " + std::to_string(exitCode));
    const crash::FileHistory history(fs::canonical(runFolder).string(), initial,
                                     crash::ReadSystemCalls(ReadFileBytes(log)));
    if (!history.Problem().empty()) return Broken(history.Problem());
    const std::vector<crash::Change>& changes = history.Changes();
    if (history.After(changes.size(), {}).Key() != crash::ReadFolder(runFolder.string()).Key())
      return Broken("the trace does not replay to the folder the run left");
    const View before = See(history.Initial());
    const View after = See(history.After(changes.size(), {}));
    if (before == after && path_.Name != "journal-finish" && path_.Name != "tamzorin-compact")
      return Broken("the run changed nothing a reader sees");
    const std::size_t acknowledged = AcknowledgedAt(changes);

    int failures = 0;
    for (crash::Rule rule : {crash::Rule::Ordered, crash::Rule::FolderSync}) {
      std::size_t checked = 0, failed = 0;
      for (const crash::CrashState& state : crash::CrashStates(history, rule, acknowledged)) {
        const crash::FolderState folder = history.After(state.Count, state.Lost);
        const std::string key = folder.Key() + (state.Count >= acknowledged ? "A" : "B");
        auto known = verdicts_.find(key);
        if (known == verdicts_.end())
          known = verdicts_
                      .emplace(key, Fault(See(folder), before, after, state.Count >= acknowledged,
                                          path_.ItemByItem))
                      .first;
        ++checked;
        if (known->second.empty()) continue;
        if (++failed <= kDetailsShown)
          std::printf("FAIL %s (%s): %s: %s\n", path_.Name.c_str(), crash::RuleName(rule),
                      state.Description.c_str(), known->second.c_str());
      }
      std::printf("%s %s (%s): %zu of %zu crash states hold (%zu changes, reported after %zu)\n",
                  failed == 0 ? "ok  " : "FAIL", path_.Name.c_str(), crash::RuleName(rule),
                  checked - failed, checked, changes.size(), acknowledged);
      failures += failed > 0;
    }
    return failures > 0 ? 1 : 0;
  }

 private:
  int Broken(const std::string& why) {
    std::printf("BROKEN %s: %s\n", path_.Name.c_str(), why.c_str());
    return 2;
  }

  View See(const crash::FolderState& state) {
    const fs::path folder = work_ / "state";
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.WriteTo(folder.string());
    return path_.See(folder.string());
  }

  const crash::WritePath& path_;
  fs::path work_;
  std::map<std::string, std::string> verdicts_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names(argv + 1, argv + argc);
  if (names.empty() || names[0] == "--list") {
    for (const crash::WritePath& path : crash::WritePaths()) std::printf("%s\n", path.Name.c_str());
    return names.empty() ? 2 : 0;
  }
  int worst = 0;
  for (const std::string& name : names) {
    const crash::WritePath* found = nullptr;
    for (const crash::WritePath& path : crash::WritePaths())
      if (path.Name == name) found = &path;
    if (!found) {
      std::fprintf(stderr, "crash_states: no write path %s\n", name.c_str());
      return 2;
    }
    TempFolder work;
    worst = std::max(worst, PathCheck(*found, work.Path()).Run());
    std::fflush(stdout);
  }
  return worst;
}
