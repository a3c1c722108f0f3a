/*
 * Turns a command line into the index of one mode or an exit code. The Add methods record entries
 * that point at the caller's variables; Parse then builds the CLI11 parser from them, so
 * everything must be registered first. The words pass the checks for misuse before the parser
 * writes any variable, and afterwards the chosen mode is matched against the options given and
 * their values are checked. The first problem found ends the run with one message on err_. Help
 * text comes from the same entries and mode rows and needs no parser.
 */
#include "cli/shell.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>

#include "cli/help_text.h"
#include "cli/option_words.h"
#include "platform/escaped_text.h"

namespace cli {

namespace {

std::string Quoted(const std::string& word) {
  return "'" + Escaped(word) + "'";
}

// "language|menu|type" is "one of language, menu, type"; "PATH" is "a PATH".
std::string ValueNeeded(const std::string& valueName) {
  // The replaced text holds no '|', so searching on from the same place always moves forward and
  // the loop ends.
  if (valueName.find('|') != std::string::npos) {
    std::string names = valueName;
    for (std::size_t at = 0; (at = names.find('|', at)) != std::string::npos;)
      names.replace(at, 1, ", ");
    return "one of " + names;
  }
  // A value name ending in "S" is read as a plural and gets no article: "SECONDS" stays as it is,
  // "PATH" becomes "a PATH".
  return (valueName.ends_with("S") ? "" : "a ") + valueName;
}

constexpr const char* kHelpDescription = "show this help and exit";
constexpr const char* kVersionDescription = "show the version and the licence and exit";

}  // namespace

Shell::Shell(const Program& program, std::ostream& out, std::ostream& err)
    : program_(program), out_(out), err_(err) {}

// Defined here because the header only declares CLI::App, and destroying the unique_ptr needs the
// complete type.
Shell::~Shell() = default;

// Given is set after the push because it comes behind Value and Values in Entry, both of which
// stay null for a flag. The caller's bool must outlive the parse.
void Shell::AddFlag(const char* names, bool& given, const char* description, unsigned bit) {
  options_.push_back({names, nullptr, description, nullptr, bit});
  options_.back().Given = &given;
}

void Shell::AddValue(const char* names, std::string& value, const char* valueName,
                     const char* description, ValueCheck check, unsigned bit) {
  options_.push_back({names, valueName, description, check, bit, &value});
}

void Shell::AddOperand(const char* name, std::string& value, ValueCheck check, unsigned bit) {
  options_.push_back({name, name, "", check, bit, &value});
  options_.back().IsOperand = true;
}

// Keeps the row's address, so the table must outlive the shell. A row without a flag enters modes_
// but gets no option; the others get an entry with bit 0, which makes Unfit pass over them.
void Shell::AddMode(const ModeRow& mode, std::vector<std::string>& values) {
  modes_.push_back(&mode);
  if (*mode.Flag == '\0') return;
  options_.push_back({mode.Flag, mode.Value, mode.Description, mode.Check, 0, nullptr, &values});
  options_.back().Mode = &mode;
}

// Each Option pointer stored here belongs to app_ and is valid only as long as that parser is.
// Until this has run the pointers are null, which Given reads as not given.
void Shell::BuildParser() {
  app_ = std::make_unique<CLI::App>(program_.Title, program_.Name);
  app_->set_help_flag(kHelpNames, kHelpDescription);
  app_->set_version_flag(kVersionNames, VersionText(), kVersionDescription);
  for (Entry& entry : options_) {
    // No variable is bound to a mode flag without a value; Parse learns of it from the option's
    // count alone.
    if (entry.Mode != nullptr && entry.ValueName == nullptr) {
      entry.Option = app_->add_flag(entry.Names, entry.Mode->Description);
    } else if (entry.Mode != nullptr) {
      entry.Option = app_->add_option(entry.Names, *entry.Values, entry.Description)
                         ->type_name(entry.ValueName);
      // With ManyValues one use of the flag takes every value word that follows; otherwise it
      // takes exactly one and leaves the next word to the operands.
      entry.Option->expected(1, entry.Mode->ManyValues ? CLI::detail::expected_max_vector_size : 1);
      entry.Option->allow_extra_args(entry.Mode->ManyValues);
    } else if (entry.Given != nullptr) {
      entry.Option = app_->add_flag(entry.Names, *entry.Given, entry.Description);
    } else {
      entry.Option = app_->add_option(entry.Names, *entry.Value, entry.Description);
      if (!entry.IsOperand) entry.Option->type_name(entry.ValueName);
    }
  }
}

bool Shell::Given(const Entry& entry) {
  return entry.Option != nullptr && entry.Option->count() > 0;
}

// Operands are skipped because their Names is a bare value name, not something typed as an option.
// The help and version names are not entries either, so they give nullptr. The pointer stays good
// only until another entry is added.
const Shell::Entry* Shell::Find(const std::string& name) const {
  for (const Entry& entry : options_)
    if (!entry.IsOperand && IsNamed(entry.Names, name)) return &entry;
  return nullptr;
}

// The options written in one word: "--file=x" is one with its value, "-qV" two flags,
// "-fx" for an -f that takes a value is -f with "x".
std::vector<Shell::Written> Shell::OptionsOf(const std::string& word) const {
  if (word.starts_with("--")) {
    const std::size_t equals = word.find('=');
    // Only the first '=' splits: "--file=a=b" is "--file" with "a=b".
    if (equals == std::string::npos) return {{word, std::nullopt}};
    return {{word.substr(0, equals), word.substr(equals + 1)}};
  }
  std::vector<Written> options;
  for (std::size_t at = 1; at < word.size(); ++at) {
    const std::string name = {'-', word[at]};
    const Entry* entry = Find(name);
    // With a flag -q and an -f that takes a value, "-qfx" gives -q, then -f with "x". In "-qf"
    // nothing is left after the f, so -f is stored without a value and Misused looks for it in the
    // next word.
    if (entry != nullptr && entry->ValueName != nullptr && at + 1 < word.size()) {
      options.push_back({name, word.substr(at + 1)});
      break;
    }
    options.push_back({name, std::nullopt});
  }
  return options;
}

// What the parser would take without a word: a flag given a value, an option given
// twice, an option whose value is missing.
std::optional<std::string> Shell::Misused(std::span<const std::string> arguments) const {
  std::vector<const Entry*> seen;
  for (std::size_t at = 0; at < arguments.size() && arguments[at] != "--"; ++at) {
    if (!IsOptionWord(arguments[at])) continue;
    for (const Written& written : OptionsOf(arguments[at])) {
      // An unknown name gives no entry and is passed over here; the parser reports it later as a
      // leftover word.
      const Entry* entry = Find(written.Name);
      const bool ownFlag =
          IsNamed(kHelpNames, written.Name) || IsNamed(kVersionNames, written.Name);
      if ((ownFlag || (entry != nullptr && entry->ValueName == nullptr)) && written.Value)
        return "option " + Quoted(written.Name) + " takes no value";
      if (entry == nullptr) continue;
      // Entries are compared, not spellings, so "-q --quiet" counts as the same option twice.
      if (std::find(seen.begin(), seen.end(), entry) != seen.end())
        return "option " + Quoted(written.Name) + " is given twice";
      seen.push_back(entry);
      if (entry->ValueName == nullptr) continue;
      if (written.Value && written.Value->empty()) return NeedsText(*entry);
      // The next word serves as the value unless it is "--" or names a registered option. A word
      // such as "-5" is therefore accepted, while "--file --quiet" leaves --file without one.
      const bool valueFollows =
          at + 1 < arguments.size() && arguments[at + 1] != "--" &&
          (!IsOptionWord(arguments[at + 1]) || Find(OptionName(arguments[at + 1])) == nullptr);
      if (!written.Value && !valueFollows)
        return NeedsText(*entry) + (at + 1 < arguments.size() && arguments[at + 1] == "--"
                                        ? " before '--', which ends the options"
                                        : "");
    }
  }
  return std::nullopt;
}

// Reads the name from entry.Option, so the parser must have been built before this is called.
std::string Shell::NeedsText(const Entry& entry) const {
  return entry.Option->get_name() + " needs " + ValueNeeded(entry.ValueName);
}

std::string Shell::ParserMessage(const CLI::ParseError& error) const {
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // Words after "--" are arguments, whatever they look like.
    bool afterEnd = false;
    // Reports the first leftover word only; the first "--" is a separator and not itself the
    // culprit.
    for (const std::string& extra : app_->remaining()) {
      if (extra == "--" && !afterEnd) {
        afterEnd = true;
        continue;
      }
      return (IsOptionWord(extra) && !afterEnd ? "unknown option " : "unexpected argument ") +
             Quoted(extra);
    }
  }
  // An error text that begins with an option's name and a colon is replaced by our own wording;
  // other texts go out escaped, with a small first letter.
  for (const Entry& entry : options_)
    if (entry.ValueName != nullptr && !entry.IsOperand &&
        std::string(error.what()).starts_with(entry.Option->get_name() + ":"))
      return NeedsText(entry);
  std::string message = EscapedWhole(error.what());
  if (!message.empty()) message[0] = static_cast<char>(std::tolower(message[0]));
  return message;
}

// Why the options given do not fit the mode; nothing when they do.
std::optional<std::string> Shell::Unfit(const ModeRow& mode) const {
  for (const Entry& entry : options_) {
    if (entry.Bit == 0) continue;
    const bool given = Given(entry);
    // For a mode with Takes 3 and Needs 1, a given option of bit 4 is refused, since 3 & 4 is 0; a
    // missing option of bit 1 is reported, and a missing one of bit 2 is fine.
    if (given && (mode.Takes & entry.Bit) == 0) {
      if (entry.IsOperand)
        return "unexpected argument " + Quoted(*entry.Value) + " with " + ModeName(mode);
      std::string takers;
      for (const ModeRow* other : modes_)
        if (other->Takes & entry.Bit) takers += (takers.empty() ? "" : " or ") + ModeName(*other);
      return entry.Option->get_name() + " goes only with " + takers;
    }
    // The message is built from ValueName, so a bit in Needs must belong to an option with a value
    // or to an operand.
    if (!given && (mode.Needs & entry.Bit))
      return *mode.Flag ? std::string(mode.Flag) + " needs " + entry.ValueName
                        : std::string(entry.ValueName) + " is needed";
  }
  return std::nullopt;
}

std::string Shell::ModeName(const ModeRow& mode) const {
  return *mode.Flag ? mode.Flag : program_.PlainRun;
}

// "--help" or "--version" alone is answered without the parser.
std::optional<int> Shell::OwnFlagAlone(std::span<const std::string> arguments) const {
  if (arguments.size() != 1) return std::nullopt;
  if (IsNamed(kHelpNames, arguments[0])) {
    out_ << HelpText();
    return 0;
  }
  if (IsNamed(kVersionNames, arguments[0])) {
    out_ << VersionText();
    return 0;
  }
  return std::nullopt;
}

// Whenever ExitCode is set, the index 0 beside it means nothing.
Shell::Choice Shell::Parse(std::span<const std::string> arguments) {
  if (std::optional<int> code = OwnFlagAlone(arguments)) return {0, *code};
  // Counts only as the first word, and is answered before the parser exists, so half-typed words
  // raise no usage error.
  if (!arguments.empty() && arguments[0] == kCompleteFlag) {
    for (const std::string& offer : Offers(arguments.subspan(1))) out_ << offer << '\n';
    return {0, 0};
  }
  if (!arguments.empty()) {
    // Must come before Misused, whose messages take option names from the built parser.
    BuildParser();
    if (std::optional<std::string> misuse = Misused(arguments)) return {0, UsageError(*misuse)};
    // CLI11's parse on a vector expects the words in reverse order and takes them from the back.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
      app_->parse(reversed);
    } catch (const CLI::CallForHelp&) {
      out_ << HelpText();
      return {0, 0};
    } catch (const CLI::CallForVersion&) {
      out_ << VersionText();
      return {0, 0};
    } catch (const CLI::ParseError& error) {
      // Help and version requests derive from ParseError too, so this catch has to stay last or
      // they would end as usage errors.
      return {0, UsageError(ParserMessage(error))};
    }
  }
  const Entry* chosen = nullptr;
  for (const Entry& entry : options_) {
    if (entry.Mode == nullptr || !Given(entry)) continue;
    if (chosen != nullptr)
      return {0, UsageError(std::string(chosen->Mode->Flag) + " and " + entry.Mode->Flag +
                            ": one mode at a time")};
    chosen = &entry;
  }
  // The mode whose flag was given, else the run that no flag chooses.
  std::size_t index = 0;
  // Rows are matched by address, which works because AddMode stores the same pointer in modes_ and
  // in the entry. Without a chosen flag the search stops at the first row whose Flag is empty; if
  // there is none, at() throws.
  while (index < modes_.size() &&
         (chosen != nullptr ? modes_[index] != chosen->Mode : *modes_[index]->Flag != '\0'))
    ++index;
  if (std::optional<std::string> unfit = Unfit(*modes_.at(index))) return {0, UsageError(*unfit)};
  // Runs after Unfit, so an option that does not belong to the mode is reported before a bad
  // value. Values the user did not give, such as defaults, are not checked.
  for (const Entry& entry : options_) {
    if (entry.Check == nullptr || !Given(entry)) continue;
    if (entry.Value != nullptr)
      if (std::string wrong = entry.Check(*entry.Value); !wrong.empty())
        return {0, UsageError(wrong)};
    if (entry.Values != nullptr)
      for (const std::string& value : *entry.Values)
        if (std::string wrong = entry.Check(value); !wrong.empty()) return {0, UsageError(wrong)};
  }
  return {index, std::nullopt};
}

int Shell::UsageError(const std::string& message) const {
  err_ << program_.Name << ": " << message << "\nTry '" << program_.Name
       << " --help' for more information.\n";
  return kUsageError;
}

std::string Shell::HelpText() const {
  const std::string name = program_.Name;
  std::vector<HelpRow> modes, options;
  for (const ModeRow* mode : modes_) {
    std::string usage = name;
    for (const char* part : {mode->Flag, mode->Usage})
      if (*part) usage += std::string(" ") + part;
    modes.push_back({usage, mode->Description});
  }
  for (const Entry& entry : options_) {
    if (entry.Mode != nullptr || entry.IsOperand) continue;
    // Short names go first, each with a comma, then the long one and the value name: "-f,--file"
    // with PATH becomes "-f, --file PATH".
    std::string names;
    for (std::string_view name : NamesOf(entry.Names))
      if (!name.starts_with("--")) names += std::string(name) + ", ";
    for (std::string_view name : NamesOf(entry.Names))
      if (name.starts_with("--")) names += name;
    if (entry.ValueName != nullptr) names += std::string(" ") + entry.ValueName;
    options.push_back({names, entry.Description});
  }
  // These two are not in options_, so their rows are written by hand and must agree with
  // kHelpNames and kVersionNames.
  options.push_back({"-h, --help", kHelpDescription});
  options.push_back({"-V, --version", kVersionDescription});
  return "Usage: " + name + " " + program_.Usage + "\n" + Wrapped(program_.Title, kHelpWidth) +
         "\n" + HelpSection("Modes", modes) + "\n" + HelpSection("Options", options) + "\nSee " +
         name + "(1) for the details.\n";
}

std::string Shell::VersionText() const {
  return std::string(program_.Name) + " " + program_.Version +
         "\nBrivanta language development kit (brivanta-langkit)\nLicense: MIT\n";
}

}  // namespace cli
