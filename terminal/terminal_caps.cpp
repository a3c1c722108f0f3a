// term.h defines macros with common names, so it stays in this file alone.
#include "terminal/terminal_caps.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

namespace terminal {

namespace {

// The bytes are copied because tigetstr points into the loaded entry, which TerminalCapsOf deletes
// after reading it. An absent capability (null) and a name that is not a string one (-1 as a
// pointer) both come out empty.
std::string String(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string bytes = value;
  // Each round cuts out one delay: in "\x1b[H$<50>\x1b[J" at is 3 and end is 7, so five bytes go
  // and the two sequences join. A "$<" that is never closed stays in the string, and the break
  // keeps the loop from finding it forever.
  for (std::size_t at; (at = bytes.find("$<")) != std::string::npos;) {
    std::size_t end = bytes.find('>', at);
    if (end == std::string::npos) break;
    bytes.erase(at, end + 1 - at);
  }
  return bytes;
}

// tigetnum gives -1 for an absent number and -2 for a name that is not numeric; both become 0.
int Number(const char* name) {
  int value = tigetnum(name);
  return value > 0 ? value : 0;
}

// The comparison matters: tigetflag gives -1 for a name that is not a flag, and that would convert
// to true.
bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

// The terminal set up by setupterm.
TerminalCaps LoadTerminalCaps() {
  TerminalCaps caps;
  caps.Cup = String("cup");
  caps.Cuf = String("cuf");
  caps.Cub = String("cub");
  caps.Cuu = String("cuu");
  caps.Cud = String("cud");
  caps.Cub1 = String("cub1");
  caps.Cuu1 = String("cuu1");
  caps.Cud1 = String("cud1");
  caps.Cr = String("cr");
  caps.Hpa = String("hpa");
  caps.Vpa = String("vpa");
  caps.Clear = String("clear");
  caps.Smcup = String("smcup");
  caps.Rmcup = String("rmcup");
  caps.Cnorm = String("cnorm");
  caps.Civis = String("civis");
  caps.Ss = String("Ss");
  caps.Se = String("Se");
  caps.Bel = String("bel");
  caps.Sgr0 = String("sgr0");
  caps.Bold = String("bold");
  caps.Blink = String("blink");
  caps.Rev = String("rev");
  caps.Smul = String("smul");
  caps.Setaf = String("setaf");
  caps.Setab = String("setab");
  caps.Setf = String("setf");
  caps.Setb = String("setb");
  caps.Smacs = String("smacs");
  caps.Rmacs = String("rmacs");
  caps.Enacs = String("enacs");
  caps.Acsc = String("acsc");
  caps.Ech = String("ech");
  caps.Rep = String("rep");
  caps.Rmam = String("rmam");
  caps.Smam = String("smam");
  caps.Smkx = String("smkx");
  caps.Rmkx = String("rmkx");
  caps.Kmous = String("kmous");
  KeyCaps& keys = caps.Keys;
  for (int n = 1; n <= 12; ++n) keys.F[n - 1] = String(("kf" + std::to_string(n)).c_str());
  keys.Home = String("khome");
  keys.End = String("kend");
  keys.PgUp = String("kpp");
  keys.PgDn = String("knp");
  keys.Ins = String("kich1");
  keys.Del = String("kdch1");
  keys.Up = String("kcuu1");
  keys.Down = String("kcud1");
  keys.Left = String("kcub1");
  keys.Right = String("kcuf1");
  keys.BackTab = String("kcbt");
  keys.KeypadEnter = String("kent");
  keys.CtrlPgUp = String("kPRV5");
  keys.CtrlPgDn = String("kNXT5");
  caps.Colours = Number("colors");
  caps.Columns = Number("cols");
  caps.Lines = Number("lines");
  caps.Am = Flag("am");
  caps.Xenl = Flag("xenl");
  caps.Bce = Flag("bce");
  return caps;
}

}  // namespace

std::optional<TerminalCaps> TerminalCapsOf(const std::string& term, int fd) {
  // /dev/null has no window size to report, so without a descriptor the entry's own size stands.
  const int nowhere = fd < 0 ? open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
  // cur_term is global to the curses library, so the caller's terminal is remembered here and put
  // back below, whether or not the load succeeds.
  TERMINAL* before = cur_term;
  int error = 0;
  std::optional<TerminalCaps> caps;
  // Given a place for the error code, setupterm returns on an unknown type; with a null pointer it
  // would print a message and exit the program.
  if (setupterm(term.c_str(), fd < 0 ? nowhere : fd, &error) == OK) {
    caps = LoadTerminalCaps();
    del_curterm(cur_term);
  }
  set_curterm(before);
  if (nowhere >= 0) close(nowhere);
  return caps;
}

std::string Expand(const std::string& cap, int a, int b) {
  // tiparm returns a buffer of the library's own, so the result is copied. With
  // "\x1b[%i%p1%d;%p2%dH", a = 4 and b = 9 give "\x1b[5;10H", as %i makes both count from 1.
  const char* bytes = cap.empty() ? nullptr : tiparm(cap.c_str(), a, b);
  return bytes ? bytes : "";
}

}  // namespace terminal
