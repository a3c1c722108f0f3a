// The command-line shell that both programs share: the parser set up the same way,
// --help and --version in one layout, our own short messages for every misuse, and
// exit code 2 for a usage error.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/mode.h"

// The parser's library is known only to the shell's own files.
namespace CLI {  // NOLINT(readability-identifier-naming): the library's own name
class App;
class Option;
class ParseError;
}  // namespace CLI

namespace cli {

inline constexpr int kUsageError = 2;
inline constexpr const char* kCompleteFlag = "--complete";
inline constexpr const char* kHelpNames = "-h,--help";
inline constexpr const char* kVersionNames = "-V,--version";

struct Program {
  const char* Name;      // "langfiler", also the prefix of every message
  const char* Title;     // the first line of --help
  const char* Usage;     // what follows the name on the usage line
  const char* PlainRun;  // the run that no flag chooses, in messages: "the full screen"
  const char* Version;   // "1.0.0"
};

class Shell {
 public:
  Shell(const Program& program, std::ostream& out, std::ostream& err);
  ~Shell();

  // Each option given a bit for the modes' Takes and Needs; an option of no mode's
  // (bit 0) goes with every mode.
  void AddFlag(const char* names, bool& given, const char* description, unsigned bit = 0);
  void AddValue(const char* names, std::string& value, const char* valueName,
                const char* description, ValueCheck check = nullptr, unsigned bit = 0);
  // An operand: a word of its own on the command line, not an option's value.
  void AddOperand(const char* name, std::string& value, ValueCheck check, unsigned bit);

  // The modes, in the order --help lists them; the first whose Flag is "" is the run
  // that no flag chooses.
  template <typename Arguments>
  void AddModes(std::span<const Mode<Arguments>> modes, std::vector<std::string>& values) {
    for (const Mode<Arguments>& mode : modes) AddMode(mode, values);
  }

  // The index of the mode asked for, or the exit code when the run ends here: 0 after
  // --help or --version, kUsageError after a misuse, told on err.
  struct Choice {
    std::size_t Mode = 0;
    std::optional<int> ExitCode;
  };
  Choice Parse(std::span<const std::string> arguments);

  // "PROG: message" and the pointer to --help on err; gives kUsageError.
  int UsageError(const std::string& message) const;

 private:
  struct Entry {
    const char* Names;      // "-q,--quiet"; an operand's is its ValueName
    const char* ValueName;  // nullptr for a flag
    const char* Description;
    ValueCheck Check;
    unsigned Bit;
    std::string* Value = nullptr;                // an option's or operand's
    std::vector<std::string>* Values = nullptr;  // a mode flag's
    bool* Given = nullptr;                       // a flag's
    const ModeRow* Mode = nullptr;               // a mode flag's row
    bool IsOperand = false;
    CLI::Option* Option = nullptr;  // once the parser is built
  };

  struct Written {
    std::string Name;  // "--file", "-q"
    std::optional<std::string> Value;
  };

  void AddMode(const ModeRow& mode, std::vector<std::string>& values);
  // The parser, made from the entries only for a command line that needs it: the run
  // without arguments, --help and --version start without it.
  void BuildParser();
  std::optional<int> OwnFlagAlone(std::span<const std::string> arguments) const;
  // What the shell's completion may offer for the last of the words typed after the
  // program's name (empty when a new word is begun): option names, a value's choices,
  // or "@VALUE" ("@PATH", "@NAME") for a value or operand the completion finds itself.
  // Told by the hidden first argument kCompleteFlag, so the table is the only list.
  std::vector<std::string> Offers(std::span<const std::string> words) const;
  std::vector<Written> OptionsOf(const std::string& word) const;
  std::optional<std::string> Misused(std::span<const std::string> arguments) const;
  std::optional<std::string> Unfit(const ModeRow& mode) const;
  std::string ModeName(const ModeRow& mode) const;  // its flag, or the program's PlainRun
  std::string ParserMessage(const CLI::ParseError& error) const;
  std::string NeedsText(const Entry& entry) const;
  std::string HelpText() const;
  std::string VersionText() const;
  const Entry* Find(const std::string& name) const;
  static bool Given(const Entry& entry);

  Program program_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<CLI::App> app_;
  std::vector<Entry> options_;
  std::vector<const ModeRow*> modes_;
};

}  // namespace cli
