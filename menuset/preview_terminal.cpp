#include "menuset/preview_terminal.h"

#include <unistd.h>

#include <optional>

#include "terminal/terminal_profile.h"

using terminal::DepthOf;
using terminal::EnvironmentOfProcess;
using terminal::LoadTerminalProfile;
using terminal::TerminalCaps;
using terminal::TerminalEnvironment;
using terminal::TerminalProfile;

namespace menuset {

PreviewLook PreviewLookOfStandardOutput(bool terminalPalette) {
  const TerminalEnvironment environment = EnvironmentOfProcess();
  PreviewLook look;
  look.Utf8 = environment.Utf8;
  const std::optional<TerminalProfile> profile = LoadTerminalProfile(environment, STDOUT_FILENO);
  if (!profile) {
    look.Depth.reset();
    return look;
  }
  const TerminalCaps& caps = profile->Caps;
  // An entry without cursor addressing (TERM=dumb) describes a printer or a text
  // buffer such as Emacs' shell, whose margins it cannot vouch for.
  look.WrapsAtOnce = caps.Am && !caps.Xenl && !caps.Cup.empty();
  look.WindowColumns = caps.Columns;  // the window's, as the entry was read for it
  look.Blinks = !caps.Blink.empty();
  if (caps.Sgr0.empty())
    look.Depth.reset();
  else
    look.Depth = DepthOf(*profile, false, terminalPalette);
  return look;
}

}  // namespace menuset
