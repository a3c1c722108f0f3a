/*
 * Gathers what is known of a terminal into one profile and picks a colour depth from it. The
 * environment is read first, its TERM then selects the terminfo entry, and both are combined with
 * habits deduced from the start of the name. Apart from reading the environment and the entry, the
 * functions work on their arguments alone, so a profile can also be built from made-up values.
 */
#include "terminal/terminal_profile.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace terminal {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool TakesDirectColour(const TerminalEnvironment& environment) {
  const std::string& colourTerm = environment.ColourTerm;
  return (colourTerm == "truecolor" || colourTerm == "24bit") && !environment.InsideScreen;
}

}  // namespace

TerminalEnvironment EnvironmentOfProcess() {
  // This must come before nl_langinfo: a program starts in the "C" locale, whose character set is
  // not reported as UTF-8.
  std::setlocale(LC_CTYPE, "");
  return {.Term = Variable("TERM"),
          .ColourTerm = Variable("COLORTERM"),
          .InsideScreen = std::getenv("STY") != nullptr,
          .Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0};
}

// The kinds are not exclusive: "xterm-256color" with insideScreen set gives Xterm, GnuScreen and
// CursorStyle together. CursorStyle goes by the name alone, so insideScreen does not turn it on.
TerminalKind KindOf(std::string_view term, bool insideScreen) {
  const bool screen = term.starts_with("screen");
  const bool xterm = term.starts_with("xterm");
  return {.Xterm = xterm,
          .GnuScreen = insideScreen || screen,
          .Rxvt = term.starts_with("rxvt"),
          .CursorStyle = xterm || screen || term.starts_with("tmux"),
          .LinuxConsole = term.starts_with("linux")};
}

TerminalProfile MakeTerminalProfile(const TerminalEnvironment& environment, TerminalCaps caps) {
  return {.Caps = std::move(caps),
          .Kind = KindOf(environment.Term, environment.InsideScreen),
          .Utf8 = environment.Utf8,
          .InsideScreen = environment.InsideScreen,
          .DirectColour = TakesDirectColour(environment)};
}

std::optional<TerminalProfile> LoadTerminalProfile(const TerminalEnvironment& environment, int fd) {
  std::optional<TerminalCaps> caps = TerminalCapsOf(environment.Term, fd);
  if (!caps) return std::nullopt;
  return MakeTerminalProfile(environment, std::move(*caps));
}

ColourDepth DepthOf(const TerminalProfile& profile, bool mono, bool terminalPalette) {
  const TerminalCaps& caps = profile.Caps;
  // Foreground and background must come from the same pair: Setaf with only Setb beside it does
  // not count as colour.
  const bool colours =
      (!caps.Setaf.empty() && !caps.Setab.empty()) || (!caps.Setf.empty() && !caps.Setb.empty());
  // An entry without a colour count has Colours 0 and ends here too, so DepthFor is only asked
  // about 8 or more.
  if (mono || !colours || caps.Colours < 8) return ColourDepth::Mono;
  return DepthFor(caps.Colours, profile.DirectColour, terminalPalette);
}

}  // namespace terminal
