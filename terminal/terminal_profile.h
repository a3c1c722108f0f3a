// The terminal a program draws on, known once at start: its terminfo entry, the habits
// of its kind that no entry tells, and what the environment adds to the entry (the
// locale, COLORTERM, GNU screen around us). Both programs ask this, and nothing else
// reads terminfo, TERM, COLORTERM or STY.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/colour_map.h"
#include "terminal/terminal_caps.h"

namespace terminal {

// What the environment says of the terminal.
struct TerminalEnvironment {
  std::string Term;           // TERM, empty where it is not set
  std::string ColourTerm;     // COLORTERM
  bool InsideScreen = false;  // GNU screen runs us (it sets STY)
  bool Utf8 = false;          // the locale's character set is UTF-8
};

// This process's, with LC_CTYPE set from it: the glyphs are written in that locale.
TerminalEnvironment EnvironmentOfProcess();

// Habits of a few terminal kinds, by the name in TERM.
struct TerminalKind {
  bool Xterm = false;         // saves and restores its modes (XTSAVE), has metaSendsEscape
  bool GnuScreen = false;     // may ignore the alternate screen (Debian's screenrc has it off)
  bool Rxvt = false;          // its cursor may vanish on a black field: it takes OSC 12
  bool CursorStyle = false;   // sets the cursor's shape by DECSCUSR where the entry has no Ss
  bool LinuxConsole = false;  // sets the cursor's size by its own sequence
};

TerminalKind KindOf(std::string_view term, bool insideScreen);

struct TerminalProfile {
  TerminalCaps Caps;
  TerminalKind Kind;
  bool Utf8 = false;
  // GNU screen holds back a lone Esc for as long as any mouse reporting is on.
  bool InsideScreen = false;
  // 24-bit colour, by COLORTERM; not inside GNU screen, which hands the variable on to
  // its windows but not the colours.
  bool DirectColour = false;
};

// The profile of the terminal of environment, whose entry is caps.
TerminalProfile MakeTerminalProfile(const TerminalEnvironment& environment, TerminalCaps caps);

// The same with the entry of environment's TERM, the window size that of the terminal
// on fd (see TerminalCapsOf); nullopt where TERM has no entry.
std::optional<TerminalProfile> LoadTerminalProfile(const TerminalEnvironment& environment, int fd);

// The depth to draw in: Mono where the user asks for it or where the entry cannot set
// 8 colours or more; else by DepthFor.
ColourDepth DepthOf(const TerminalProfile& profile, bool mono, bool terminalPalette);

}  // namespace terminal
