// The write paths the crash-state check traces: for each, the folder it starts from,
// the traced run of the real program, and what a later run sees in a folder.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace crash {

// What a reader sees: items by name (a file's bytes, an exit code).
using View = std::map<std::string, std::string>;

struct WritePath {
  std::string Name;
  std::function<void(const std::string& folder)> Setup;
  // Runs the program in folder under strace, which writes its log to log; the exit code.
  std::function<int(const std::string& folder, const std::string& log)> TracedRun;
  std::function<View(const std::string& folder)> See;
  // Before the change is reported, each item may be old or new on its own (a build
  // goes entry by entry); otherwise the whole view is one or the other.
  bool ItemByItem = false;
};

const std::vector<WritePath>& WritePaths();

}  // namespace crash
