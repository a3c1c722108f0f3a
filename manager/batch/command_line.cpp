#include "manager/batch/command_line.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string_view>

#include "platform/dos_file.h"

namespace {

constexpr int kUsageError = 2;

// The full screen's options; each a line of its own.
void AddScreenOptions(CLI::Option_group& group, TerminalOptions& options) {
  group.add_flag_callback(
      "--no-mouse", [&options] { options.Mouse = false; },
      "never switch the terminal's mouse reporting on");
  group.add_flag("--mono", options.Mono, "the monochrome look on any terminal");
  group.add_flag("--terminal-palette", options.TerminalPalette,
                 "the terminal's own 16 colours, not the PC's, where it has 256 or 24-bit colour");
}

CLI::Option* AddMode(CLI::Option_group& group, const Mode& mode, Invocation& invocation) {
  if (mode.ValueName == nullptr) return group.add_flag(mode.Option, mode.Description);
  CLI::Option* option = group.add_option(mode.Option, invocation.Values, mode.Description);
  option->type_name(mode.ValueName);
  option->expected(1, mode.ManyValues ? CLI::detail::expected_max_vector_size : 1);
  option->allow_extra_args(mode.ManyValues);
  if (!mode.ManyValues) option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  if (mode.Check != nullptr) option->check(CLI::Validator(mode.Check, "", mode.ValueName));
  return option;
}

std::string CheckFileName(const std::string& value) {
  return value.empty() ? "the name is empty" : "";
}

int UsageError(const std::string& message) {
  std::cerr << "langfiler: " << message << "\nTry 'langfiler --help' for more information.\n";
  return kUsageError;
}

}  // namespace

int ParseCommandLine(int argc, char** argv, std::span<const Mode> modes, const Mode*& chosen,
                     Invocation& invocation) {
  CLI::App app(
      "LangFiler, the Brivanta Language File Manager. Without a mode it runs full "
      "screen.",
      "langfiler");
  app.set_version_flag("-V,--version", "langfiler " LANGFILER_VERSION);
  std::string fileName;
  app.add_option("--file", fileName, "the object file to use instead of langfile.dat")
      ->type_name("PATH")
      ->check(CLI::Validator(CheckFileName, "", "PATH"));
  CLI::Option_group& screenGroup = *app.add_option_group("Full screen");
  AddScreenOptions(screenGroup, invocation.Terminal);
  CLI::Option_group& modeGroup = *app.add_option_group("Modes (one at a time)");
  std::vector<CLI::Option*> given;
  CLI::Option* importOption = nullptr;
  for (const Mode& mode : modes) {
    given.push_back(AddMode(modeGroup, mode, invocation));
    if (std::string_view(mode.Option) == "--import") importOption = given.back();
  }
  CLI::Option* replace = modeGroup.add_flag("--replace", invocation.Replace,
                                            "with --import: the file becomes the imported records");
  if (importOption != nullptr) replace->needs(importOption);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  chosen = nullptr;
  for (std::size_t m = 0; m < modes.size(); ++m) {
    if (given[m]->count() == 0) continue;
    if (chosen != nullptr)
      return UsageError(std::string(chosen->Option) + " and " + modes[m].Option +
                        ": one mode at a time");
    chosen = &modes[m];
  }
  if (chosen != nullptr && screenGroup.count_all() > 0)
    return UsageError(std::string(chosen->Option) + ": the screen options are for the full screen");
  if (!fileName.empty()) invocation.ObjectFileName = dos::ResolveName(fileName);
  return -1;
}
