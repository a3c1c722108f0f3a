#include "manager/main_menu.h"
#include "screenkit/curses/curses_terminal.h"
#include "screenkit/kit.h"

int main() {
  CursesTerminal terminal;
  if (!terminal.Start()) return 1;
  Kit kit(terminal);
  RunMainMenu(kit);
  terminal.End();
  return 0;
}
