#include "menuset/preview_terminal.h"

#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>

namespace menuset {

namespace {

bool Utf8Locale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool Has(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// An entry without cursor addressing (TERM=dumb) describes a printer or a text
// buffer such as Emacs' shell, whose margins it cannot vouch for.
bool WrapsAtOnce() {
  return tigetflag("am") > 0 && tigetflag("xenl") <= 0 && Has("cup");
}

}  // namespace

PreviewLook PreviewLookOfStandardOutput(bool terminalPalette) {
  PreviewLook look;
  look.Utf8 = Utf8Locale();
  int found = 0;  // 1 where the terminal has an entry
  if (setupterm(nullptr, STDOUT_FILENO, &found) != 0 || found != 1) {
    look.Depth.reset();
    return look;
  }
  look.WrapsAtOnce = WrapsAtOnce();
  look.WindowColumns = std::max(tigetnum("cols"), 0);  // the window's, as setupterm read it
  look.Blinks = Has("blink");
  const int colours = tigetnum("colors");
  if (!Has("sgr0"))
    look.Depth.reset();
  else if (colours < 8)
    look.Depth = ColourDepth::Mono;
  else
    look.Depth = DepthFor(colours, TakesDirectColour(), terminalPalette);
  del_curterm(cur_term);
  return look;
}

}  // namespace menuset
