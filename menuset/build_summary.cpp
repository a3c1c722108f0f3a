#include "menuset/build_summary.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "menuset/menu_set_files.h"
#include "platform/escaped_text.h"

namespace menuset {

namespace {

// A source number 5000-5500 with something after it, or a prompt file misspelt.
bool LooksLikeSource(const std::string& name) {
  if (strncasecmp(name.c_str(), "prompt", 6) == 0) return true;
  if (name.size() < 4 || !std::all_of(name.begin(), name.begin() + 4, ::isdigit)) return false;
  if (name.size() > 4 && std::isdigit(static_cast<unsigned char>(name[4]))) return false;
  const int number = std::stoi(name.substr(0, 4));
  return number >= kSourceNumberBase && number <= kSourceNumberBase + kLastEntryNumber;
}

// Names from the folder, so escaped: a planted name could otherwise reach the terminal.
std::string Joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + Escaped(name);
  return text;
}

}  // namespace

std::string CutLine(const std::string& files) {
  return "Cut to " + std::to_string(kEntryBodyLimit) + " bytes: " + files + ".\n";
}

std::vector<std::string> NearMissNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    std::error_code kindError;
    if (entry.is_regular_file(kindError) && LooksLikeSource(name) && !IsBuildInput(name))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool NeedsAttention(const BuildResult& result, const std::vector<std::string>& nearMisses) {
  return result.Files != FilesMade::Both || !nearMisses.empty() ||
         std::any_of(result.Entries.begin(), result.Entries.end(), [](const EntryOutcome& entry) {
           return !entry.Recorded || !entry.CutFile.empty() || !entry.Unused.empty();
         });
}

std::string BuildSummary(const std::string& name, const BuildResult& result,
                         const std::vector<std::string>& nearMisses) {
  int fromSources = 0, fromFallbacks = 0, defaultPrompts = 0;
  std::set<std::string> cut, skipped;
  std::string failed;
  int failures = 0;
  int n = kFirstImportedEntry;
  for (const EntryOutcome& entry : result.Entries) {
    if (!entry.Recorded) {
      failed += (failures++ == 0 ? " (#" : ", #") + std::to_string(n);
    } else {
      fromSources += entry.From == BodyFrom::Source;
      fromFallbacks += entry.From == BodyFrom::Fallback;
      defaultPrompts += entry.From == BodyFrom::DefaultPrompt;
    }
    if (!entry.CutFile.empty()) cut.insert(entry.CutFile);
    for (const UnusedFile& file : entry.Unused) skipped.insert(file.Name + " (" + file.Why + ")");
    ++n;
  }
  std::string summary = "Menu set " + Escaped(name) + ": " +
                        std::to_string(fromSources + fromFallbacks + defaultPrompts) +
                        " entries stored: " + std::to_string(fromSources) + " from sources, " +
                        std::to_string(fromFallbacks) + " from prompt.ans / prompt.asc, " +
                        std::to_string(defaultPrompts) + " default prompts.\n";
  if (!cut.empty()) summary += CutLine(Joined(cut));
  if (!skipped.empty()) summary += "Skipped, empty or unreadable: " + Joined(skipped) + ".\n";
  if (!nearMisses.empty())
    summary +=
        "Not used, though named like sources: " + Joined({nearMisses.begin(), nearMisses.end()}) +
        ".\n";
  summary += "Entries failed: " + std::to_string(failures) + (failures ? failed + ")" : "") + ".\n";
  return summary;
}

}  // namespace menuset
