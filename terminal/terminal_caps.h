// What the terminal can do, read from terminfo once at start into one typed table:
// the renderer and the input side ask this, never terminfo while they draw.
#pragma once

#include <optional>
#include <string>

namespace terminal {

// The sequences a terminal sends for its keys (empty where the entry has none).
struct KeyCaps {
  std::string F[12];  // kf1..kf12
  std::string Home, End, PgUp, PgDn, Ins, Del;
  std::string Up, Down, Left, Right;
  std::string BackTab;      // kcbt
  std::string KeypadEnter;  // kent
  std::string CtrlPgUp;     // kPRV5, an extended name
  std::string CtrlPgDn;     // kNXT5
};

// Strings are as terminfo has them, parameters unexpanded (see Expand), padding
// delays ("$<5>") taken out: no terminal today needs them and they must not be shown.
struct TerminalCaps {
  std::string Cup;  // move to row and column
  std::string Cuf;  // move right, left, up and down a number of cells
  std::string Cub;
  std::string Cuu;
  std::string Cud;
  std::string Cub1;  // one cell left (a backspace), one row up and down
  std::string Cuu1;
  std::string Cud1;
  std::string Cr;   // to the row's first column
  std::string Hpa;  // to a column of the row, to a row in the column
  std::string Vpa;
  std::string Clear;  // clear the screen, cursor home
  std::string Smcup;  // the alternate screen, on and off
  std::string Rmcup;
  std::string Cnorm;  // cursor shown, hidden
  std::string Civis;
  std::string Ss;  // cursor shape by number, and the terminal's own back (extended)
  std::string Se;
  std::string Bel;
  std::string Sgr0;  // all attributes off
  std::string Bold;
  std::string Blink;
  std::string Rev;
  std::string Smul;
  std::string Setaf;  // colours in ANSI order
  std::string Setab;
  std::string Setf;  // colours in the PC's order, on terminals without setaf
  std::string Setb;
  std::string Smacs;  // line drawing on, off, and how to make it usable
  std::string Rmacs;
  std::string Enacs;
  std::string Acsc;  // pairs: VT100 letter, the byte this terminal draws it with
  std::string Ech;   // blank a number of cells from the cursor, which stays
  std::string Rep;   // repeat a character
  std::string Rmam;  // automatic margins off and on
  std::string Smam;
  std::string Smkx;  // the keypad's application mode on and off
  std::string Rmkx;
  std::string Kmous;  // the terminal reports the mouse
  KeyCaps Keys;
  int Colours = 0;  // 0 for none
  int Columns = 0;  // the size the entry gives, 0 where it gives none
  int Lines = 0;
  bool Am = false;    // writing the last column wraps
  bool Xenl = false;  // ...only at the next character, so the last cell is safe
  bool Bce = false;   // erasing fills with the background colour set
};

// The entry of a terminal type, without touching the terminal set up; nullopt for an
// unknown type. Columns and Lines are the window's of the terminal on fd where it
// reports them, as terminfo reads them (LINES and COLUMNS first); else the entry's.
std::optional<TerminalCaps> TerminalCapsOf(const std::string& term, int fd = -1);

// A parametrised capability with its parameters filled in; empty for an empty one.
std::string Expand(const std::string& cap, int a = 0, int b = 0);

}  // namespace terminal
