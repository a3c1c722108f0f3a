// How a word of the command line reads: an option, and its name.
#pragma once

#include <cctype>
#include <string>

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
