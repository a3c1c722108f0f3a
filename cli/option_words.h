// How a word of the command line reads: an option, and its name.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// "-5" is a number, not an option.
inline bool IsOptionWord(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

// "--file=x" is "--file"; "-q" is "-q".
inline std::string OptionName(const std::string& word) {
  return word.starts_with("--") ? word.substr(0, word.find('=')) : word.substr(0, 2);
}

}  // namespace cli

// The names of an option as its table writes them: "-q,--quiet" is "-q" and "--quiet".
inline std::vector<std::string_view> NamesOf(std::string_view names) {
  std::vector<std::string_view> each;
  for (std::size_t at = 0; at <= names.size();) {
    const std::size_t comma = std::min(names.find(',', at), names.size());
    each.push_back(names.substr(at, comma - at));
    at = comma + 1;
  }
  return each;
}

inline bool IsNamed(std::string_view names, std::string_view word) {
  for (std::string_view name : NamesOf(names))
    if (name == word) return true;
  return false;
}
