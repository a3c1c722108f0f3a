/*
 * Turns the outcomes of a finished build into text for the user. The folder is searched for near
 * misses first; that list and the build's result then go to both the check for a quiet build and
 * the summary itself. Both use the same helpers for the name's extension and for entries from
 * sources, so they agree on what is worth telling.
 */
#include "menuset/build_summary.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>

#include "menuset/menu_set_files.h"
#include "platform/escaped_text.h"
#include "platform/number_text.h"

namespace menuset {

namespace {

// A source number 5000-5500 with something after it, or a prompt file misspelt.
bool LooksLikeSource(const std::string& name) {
  // Six letters in either case are enough, so prompt.txt and PROMPT.BAK both match; sorting out
  // the files a build does read is left to the caller.
  if (strncasecmp(name.c_str(), "prompt", 6) == 0) return true;
  if (name.size() < 4 || !std::all_of(name.begin(), name.begin() + 4, ::isdigit)) return false;
  // A fifth digit makes another number: 50021 is no near miss, while 5002.bak and 5002x are.
  if (name.size() > 4 && std::isdigit(static_cast<unsigned char>(name[4]))) return false;
  // Four digits are certain here, so stoi can neither throw nor overflow.
  const int number = std::stoi(name.substr(0, 4));
  return number >= kSourceNumberBase && number <= kSourceNumberBase + kLastEntryNumber;
}

// The extension of a set's file that name already ends in, as it is spelt there;
// empty when it ends in neither. The build adds its own after it.
std::string SetExtensionOf(const std::string& name) {
  for (const char* extension : {kMenuSetDataExtension, kMenuSetIndexExtension}) {
    const std::size_t size = std::strlen(extension);
    // Case is ignored, so main.dsp gives .dsp; a name that is nothing but the extension gives
    // empty.
    if (name.size() > size && strcasecmp(name.c_str() + name.size() - size, extension) == 0)
      return name.substr(name.size() - size);
  }
  return "";
}

// Every entry a prompt: most likely a build run outside the folder of the sources.
bool NoneFromSources(const BuildResult& result) {
  // none_of is true of an empty list, so a build that tried no entry is ruled out first.
  return !result.Entries.empty() &&
         std::none_of(result.Entries.begin(), result.Entries.end(),
                      [](const EntryOutcome& entry) { return entry.From == BodyFrom::Source; });
}

std::string CurrentFolder() {
  std::error_code error;
  // With an error_code, a folder removed meanwhile gives the plain words below instead of an
  // exception.
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? "the current folder" : Escaped(folder.string());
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
  // A folder that cannot be opened gives an empty list, not an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    std::error_code kindError;
    // A folder named 5002.old is passed over, and so is a file whose kind cannot be read.
    if (entry.is_regular_file(kindError) && LooksLikeSource(name) && !IsBuildInput(name))
      names.push_back(name);
  }
  // A folder is listed in no fixed order; sorting makes the summary repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool NeedsAttention(const std::string& name, const BuildResult& result,
                    const std::vector<std::string>& nearMisses) {
  return result.Files != FilesMade::Both || !nearMisses.empty() || !SetExtensionOf(name).empty() ||
         NoneFromSources(result) ||
         std::any_of(result.Entries.begin(), result.Entries.end(), [](const EntryOutcome& entry) {
           // A default prompt is not a reason in itself; it counts only when no entry came from a
           // source.
           return !entry.Recorded || !entry.CutFile.empty() || !entry.Unused.empty();
         });
}

std::string BuildSummary(const std::string& name, const BuildResult& result,
                         const std::vector<std::string>& nearMisses) {
  int fromSources = 0, fromFallbacks = 0, defaultPrompts = 0;
  std::set<std::string> cut, skipped;
  std::string failed;
  int failures = 0;
  // An outcome carries no number of its own: it follows from its place in the list, so n must rise
  // for failed entries too. With 2 as the first, the third outcome is entry 4.
  int n = kFirstImportedEntry;
  for (const EntryOutcome& entry : result.Entries) {
    if (!entry.Recorded) {
      failed += (failures++ == 0 ? " (#" : ", #") + std::to_string(n);
    } else {
      fromSources += entry.From == BodyFrom::Source;
      fromFallbacks += entry.From == BodyFrom::Fallback;
      defaultPrompts += entry.From == BodyFrom::DefaultPrompt;
    }
    // One prompt file can serve many entries; the set names it once. A skipped file appears twice
    // only if its reasons differ.
    if (!entry.CutFile.empty()) cut.insert(entry.CutFile);
    for (const UnusedFile& file : entry.Unused) skipped.insert(file.Name + " (" + file.Why + ")");
    ++n;
  }
  std::string summary = "Menu set " + Escaped(name) + ": " +
                        Counted(fromSources + fromFallbacks + defaultPrompts, "entry", "entries") +
                        " stored: " + std::to_string(fromSources) + " from sources, " +
                        std::to_string(fromFallbacks) + " from prompt.ans / prompt.asc, " +
                        Counted(defaultPrompts, "default prompt", "default prompts") + ".\n";
  // For the name main.dsp this tells of main.dsp.DSP and main.dsp.DSI, and that the set's name is
  // main.
  if (const std::string extension = SetExtensionOf(name); !extension.empty())
    summary += "The name ends in " + Escaped(extension) + ": this built " + Escaped(name) +
               kMenuSetDataExtension + " and " + Escaped(name) + kMenuSetIndexExtension +
               "; the set's name is the part before " + Escaped(extension) + ".\n";
  if (NoneFromSources(result))
    summary += "No entry came from a menu source file (5002 to 5500) in " + CurrentFolder() + ".\n";
  if (!cut.empty()) summary += CutLine(Joined(cut));
  if (!skipped.empty()) summary += "Skipped, empty or unreadable: " + Joined(skipped) + ".\n";
  if (!nearMisses.empty())
    summary +=
        "Not used, though named like sources: " + Joined({nearMisses.begin(), nearMisses.end()}) +
        ".\n";
  // The bracket opened at the first failure is closed here: entries 4 and 9 give "2 (#4, #9)", no
  // failure a bare 0.
  summary += "Entries failed: " + std::to_string(failures) + (failures ? failed + ")" : "") + ".\n";
  return summary;
}

}  // namespace menuset
