// The shell's completion, from the same table as the parser: what may follow the
// words typed so far.
#include <algorithm>

#include "cli/option_words.h"
#include "cli/shell.h"

namespace cli {

namespace {

// "language|menu|type" offers its choices; any other value is the completion's own.
std::vector<std::string> ValueOffers(const char* valueName) {
  const std::string name = valueName;
  // A name without a bar goes out with "@" in front, so "file" gives "@file" and cannot be taken
  // for a literal choice.
  if (name.find('|') == std::string::npos) return {"@" + name};
  std::vector<std::string> choices;
  // The bound includes name.size(), so the piece after the last bar is always taken: in "a|b" the
  // second round starts at 2, finds no more bars, takes "b" and moves to 4, which ends the loop.
  for (std::size_t at = 0; at <= name.size();) {
    const std::size_t bar = std::min(name.find('|', at), name.size());
    choices.push_back(name.substr(at, bar - at));
    at = bar + 1;
  }
  return choices;
}

// "-q,--quiet" is offered as "--quiet".
std::string LongestName(const char* names) {
  const std::vector<std::string_view> each = NamesOf(names);
  auto longName = std::find_if(each.begin(), each.end(),
                               [](std::string_view name) { return name.starts_with("--"); });
  return std::string(longName != each.end() ? *longName : each.front());
}

}  // namespace

// The last word is the one being typed; the words before it are replayed to learn the mode, the
// options given and the operands filled, which then limit what is offered.
std::vector<std::string> Shell::Offers(std::span<const std::string> words) const {
  if (words.empty()) return {};
  const std::string& current = words.back();
  // With "--name=" in the same word, only the value's offers are returned, without that prefix.
  if (current.starts_with("--") && current.find('=') != std::string::npos) {
    const Entry* entry = Find(OptionName(current));
    return entry != nullptr && entry->ValueName != nullptr ? ValueOffers(entry->ValueName)
                                                           : std::vector<std::string>{};
  }
  std::vector<const Entry*> given;
  const ModeRow* chosen = nullptr;
  std::size_t operands = 0;
  bool afterEnd = false;
  bool manyValues = false;  // the words after a mode flag like --delete are its values
  const std::span<const std::string> before = words.first(words.size() - 1);
  for (std::size_t at = 0; at < before.size(); ++at) {
    const std::string& word = before[at];
    if (word == "--" && !afterEnd) {
      afterEnd = true;
      continue;
    }
    if (afterEnd || !IsOptionWord(word)) {
      if (!manyValues) ++operands;
      continue;
    }
    // Any further option word ends the run of values, so plain words after it count as operands
    // again.
    manyValues = false;
    for (const Written& written : OptionsOf(word)) {
      if (IsNamed(kHelpNames, written.Name) || IsNamed(kVersionNames, written.Name))
        return {};  // the run ends there
      const Entry* entry = Find(written.Name);
      if (entry == nullptr) continue;
      given.push_back(entry);
      if (entry->Mode != nullptr) chosen = entry->Mode;
      if (entry->ValueName == nullptr || written.Value) continue;
      // The option is the last finished word, so the word being typed is its value and nothing
      // else fits.
      if (at + 1 == before.size()) return ValueOffers(entry->ValueName);
      ++at;  // its value
      manyValues = entry->Mode != nullptr && chosen->ManyValues;
    }
  }

  std::vector<const Entry*> operandEntries;
  for (const Entry& entry : options_)
    if (entry.IsOperand) operandEntries.push_back(&entry);
  // Operands fill their entries in table order; surplus ones are ignored.
  for (std::size_t o = 0; o < std::min(operands, operandEntries.size()); ++o)
    given.push_back(operandEntries[o]);
  std::vector<const ModeRow*> candidates;
  for (const ModeRow* mode : modes_) {
    if (chosen != nullptr && mode != chosen) continue;
    // A mode stays only if it takes every option given: with bits 1 and 4 given, Takes 5 stays and
    // Takes 1 drops out. Bit 0 fits every mode.
    if (std::all_of(given.begin(), given.end(), [&](const Entry* entry) {
          return entry->Mode != nullptr || entry->Bit == 0 || (mode->Takes & entry->Bit) != 0;
        }))
      candidates.push_back(mode);
  }
  auto anyTakes = [&](unsigned bit) {
    return bit == 0 || std::any_of(candidates.begin(), candidates.end(),
                                   [&](const ModeRow* mode) { return (mode->Takes & bit) != 0; });
  };

  // An empty word counts here too, so options are offered only after a "-" or when no operand
  // fits.
  if (!current.starts_with("-") && operands < operandEntries.size() &&
      anyTakes(operandEntries[operands]->Bit))
    return {"@" + std::string(operandEntries[operands]->ValueName)};
  if (!current.empty() && !current.starts_with("-")) return {};
  std::vector<std::string> offers;
  if (chosen == nullptr)
    for (const ModeRow* mode : candidates)
      if (*mode->Flag) offers.emplace_back(mode->Flag);
  for (const Entry& entry : options_) {
    if (entry.Mode != nullptr || entry.IsOperand || !anyTakes(entry.Bit)) continue;
    // Entries are compared by address, which works because given points into options_.
    if (std::find(given.begin(), given.end(), &entry) == given.end())
      offers.push_back(LongestName(entry.Names));
  }
  if (before.empty()) {
    offers.push_back(LongestName(kHelpNames));
    offers.push_back(LongestName(kVersionNames));
  }
  // The offers are not narrowed to those that begin with current.
  return offers;
}

}  // namespace cli
