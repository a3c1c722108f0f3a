#include "cli/shell.h"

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
  if (valueName.find('|') != std::string::npos) {
    std::string names = valueName;
    for (std::size_t at = 0; (at = names.find('|', at)) != std::string::npos;)
      names.replace(at, 1, ", ");
    return "one of " + names;
  }
  return (valueName.ends_with("S") ? "" : "a ") + valueName;
}

constexpr const char* kHelpDescription = "show this help and exit";
constexpr const char* kVersionDescription = "show the version and the licence and exit";

}  // namespace

Shell::Shell(const Program& program, std::ostream& out, std::ostream& err)
    : program_(program), out_(out), err_(err), app_(program.Title, program.Name) {
  app_.set_help_flag("-h,--help", kHelpDescription);
  app_.set_version_flag("-V,--version", VersionText(), kVersionDescription);
}

void Shell::AddFlag(const char* names, bool& given, const char* description, unsigned bit) {
  options_.push_back(
      {app_.add_flag(names, given, description), nullptr, description, nullptr, bit});
}

void Shell::AddValue(const char* names, std::string& value, const char* valueName,
                     const char* description, ValueCheck check, unsigned bit) {
  CLI::Option* option = app_.add_option(names, value, description)->type_name(valueName);
  options_.push_back({option, valueName, description, check, bit, &value});
}

void Shell::AddOperand(const char* name, std::string& value, ValueCheck check, unsigned bit) {
  CLI::Option* option = app_.add_option(name, value, "");
  options_.push_back({option, name, "", check, bit, &value, nullptr, true});
}

void Shell::AddMode(const ModeRow& mode, std::vector<std::string>& values) {
  modes_.push_back(&mode);
  if (*mode.Flag == '\0') {
    modeOptions_.push_back(nullptr);
    return;
  }
  CLI::Option* option = nullptr;
  if (mode.Value == nullptr) {
    option = app_.add_flag(mode.Flag, mode.Description);
  } else {
    option = app_.add_option(mode.Flag, values, mode.Description)->type_name(mode.Value);
    option->expected(1, mode.ManyValues ? CLI::detail::expected_max_vector_size : 1);
    option->allow_extra_args(mode.ManyValues);
  }
  modeOptions_.push_back(option);
  options_.push_back({option, mode.Value, mode.Description, mode.Check, 0, nullptr, &values});
  options_.back().IsMode = true;
}

const Shell::Entry* Shell::Find(const std::string& name) const {
  for (const Entry& entry : options_)
    if (!entry.IsOperand && entry.Option->check_name(name)) return &entry;
  return nullptr;
}

// The options written in one word: "--file=x" is one with its value, "-qV" two flags,
// "-fx" for an -f that takes a value is -f with "x".
std::vector<Shell::Written> Shell::OptionsOf(const std::string& word) const {
  if (word.starts_with("--")) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) return {{word, std::nullopt}};
    return {{word.substr(0, equals), word.substr(equals + 1)}};
  }
  std::vector<Written> options;
  for (std::size_t at = 1; at < word.size(); ++at) {
    const std::string name = {'-', word[at]};
    const Entry* entry = Find(name);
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
      const Entry* entry = Find(written.Name);
      const bool ownFlag = app_.get_help_ptr()->check_name(written.Name) ||
                           app_.get_version_ptr()->check_name(written.Name);
      if ((ownFlag || (entry != nullptr && entry->ValueName == nullptr)) && written.Value)
        return "option " + Quoted(written.Name) + " takes no value";
      if (entry == nullptr) continue;
      if (std::find(seen.begin(), seen.end(), entry) != seen.end())
        return "option " + Quoted(written.Name) + " is given twice";
      seen.push_back(entry);
      if (entry->ValueName == nullptr) continue;
      if (written.Value && written.Value->empty()) return NeedsText(*entry);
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

std::string Shell::NeedsText(const Entry& entry) const {
  return entry.Option->get_name() + " needs " + ValueNeeded(entry.ValueName);
}

std::string Shell::ParserMessage(const CLI::ParseError& error) const {
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // Words after "--" are arguments, whatever they look like.
    bool afterEnd = false;
    for (const std::string& extra : app_.remaining()) {
      if (extra == "--" && !afterEnd) {
        afterEnd = true;
        continue;
      }
      return (IsOptionWord(extra) && !afterEnd ? "unknown option " : "unexpected argument ") +
             Quoted(extra);
    }
  }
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
    const bool given = entry.Option->count() > 0;
    if (given && (mode.Takes & entry.Bit) == 0) {
      if (entry.IsOperand)
        return "unexpected argument " + Quoted(*entry.Value) + " with " + ModeName(mode);
      std::string takers;
      for (const ModeRow* other : modes_)
        if (other->Takes & entry.Bit) takers += (takers.empty() ? "" : " or ") + ModeName(*other);
      return entry.Option->get_name() + " goes only with " + takers;
    }
    if (!given && (mode.Needs & entry.Bit))
      return *mode.Flag ? std::string(mode.Flag) + " needs " + entry.ValueName
                        : std::string(entry.ValueName) + " is needed";
  }
  return std::nullopt;
}

std::string Shell::ModeName(const ModeRow& mode) const {
  return *mode.Flag ? mode.Flag : program_.PlainRun;
}

Shell::Choice Shell::Parse(std::span<const std::string> arguments) {
  if (!arguments.empty() && arguments[0] == kCompleteFlag) {
    for (const std::string& offer : Offers(arguments.subspan(1))) out_ << offer << '\n';
    return {0, 0};
  }
  if (std::optional<std::string> misuse = Misused(arguments)) return {0, UsageError(*misuse)};
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app_.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out_ << HelpText();
    return {0, 0};
  } catch (const CLI::CallForVersion&) {
    out_ << VersionText();
    return {0, 0};
  } catch (const CLI::ParseError& error) {
    return {0, UsageError(ParserMessage(error))};
  }
  std::optional<std::size_t> chosen;
  for (std::size_t m = 0; m < modes_.size(); ++m) {
    if (modeOptions_[m] == nullptr || modeOptions_[m]->count() == 0) continue;
    if (chosen)
      return {0, UsageError(std::string(modes_[*chosen]->Flag) + " and " + modes_[m]->Flag +
                            ": one mode at a time")};
    chosen = m;
  }
  if (!chosen) {
    auto plain = std::find(modeOptions_.begin(), modeOptions_.end(), nullptr);
    chosen = static_cast<std::size_t>(plain - modeOptions_.begin());
  }
  const ModeRow& mode = *modes_.at(*chosen);
  if (std::optional<std::string> unfit = Unfit(mode)) return {0, UsageError(*unfit)};
  for (const Entry& entry : options_) {
    if (entry.Check == nullptr || entry.Option->count() == 0) continue;
    if (entry.Value != nullptr)
      if (std::string wrong = entry.Check(*entry.Value); !wrong.empty())
        return {0, UsageError(wrong)};
    if (entry.Values != nullptr)
      for (const std::string& value : *entry.Values)
        if (std::string wrong = entry.Check(value); !wrong.empty()) return {0, UsageError(wrong)};
  }
  return {*chosen, std::nullopt};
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
    if (entry.IsMode || entry.IsOperand) continue;
    std::string names;
    for (const std::string& shortName : entry.Option->get_snames()) names += "-" + shortName + ", ";
    for (const std::string& longName : entry.Option->get_lnames()) names += "--" + longName;
    if (entry.ValueName != nullptr) names += std::string(" ") + entry.ValueName;
    options.push_back({names, entry.Description});
  }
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
