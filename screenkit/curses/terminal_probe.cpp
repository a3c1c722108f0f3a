// Test driver of the terminal backend. Shows the cells given on the command line and
// writes "ready" on the last row, then each key code it receives as "key #N: CODE" (a
// click adds " at X,Y"; a typed character above ASCII is "char CP437"). Ctrl-B sounds a
// tone, Ctrl-R ends through the run-time error report, Ctrl-X ends.
//
//   --fill CH,ATTR          the whole screen
//   --cells X,Y,ATTR,HEX    bytes given in hex, from (X, Y)
//   --cursor X,Y,hidden     or normal
//   --ignore-hup            as under nohup
//   --terminal-palette      the terminal's own 16 colours
//   --mono                  the monochrome look
//   --mouse-motion          pointer movement gives the movement codes
//   --scene bench           the frames the terminal_bytes benchmark measures
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/run_error.h"
#include "screenkit/cell_screen.h"
#include "screenkit/curses/curses_terminal.h"
#include "screenkit/key_codes.h"

namespace screenkit::curses {
namespace {

void Put(CellScreen& screen, int x, int y, uint8_t attr, std::string_view bytes) {
  for (char c : bytes) {
    if (CellScreen::Contains(x, y)) screen.At(x, y) = {static_cast<uint8_t>(c), attr};
    ++x;
  }
}

void Fill(CellScreen& screen, int x1, int y1, int x2, int y2, uint8_t ch, uint8_t attr) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) screen.At(x, y) = {ch, attr};
}

void Frame(CellScreen& screen, int x1, int y1, int x2, int y2, uint8_t attr) {
  Fill(screen, x1, y1, x2, y2, ' ', attr);
  Fill(screen, x1, y1, x2, y1, 196, attr);
  Fill(screen, x1, y2, x2, y2, 196, attr);
  Fill(screen, x1, y1, x1, y2, 179, attr);
  Fill(screen, x2, y1, x2, y2, 179, attr);
  screen.At(x1, y1).Ch = 218;
  screen.At(x2, y1).Ch = 191;
  screen.At(x1, y2).Ch = 192;
  screen.At(x2, y2).Ch = 217;
}

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// Draws what the options ask for; false on an option it does not know.
bool Apply(CellScreen& screen, std::string_view option, const char* value) {
  int a = 0, b = 0, c = 0;
  char text[512] = {};
  if (option == "--fill" && std::sscanf(value, "%d,%d", &a, &b) == 2) {
    Fill(screen, 1, 1, kScreenColumns, kScreenRows, static_cast<uint8_t>(a),
         static_cast<uint8_t>(b));
  } else if (option == "--cells" && std::sscanf(value, "%d,%d,%d,%511s", &a, &b, &c, text) == 4) {
    Put(screen, a, b, static_cast<uint8_t>(c), FromHex(text));
  } else if (option == "--cursor" && std::sscanf(value, "%d,%d,%511s", &a, &b, text) == 3) {
    screen.Cursor = {
        a, b, std::string_view(text) == "hidden" ? CursorShape::Hidden : CursorShape::Normal};
  } else {
    return false;
  }
  return true;
}

// LangFiler's look: the background, a menu, and a field being typed into.
void DrawBenchScene(CellScreen& screen) {
  Fill(screen, 1, 1, kScreenColumns, kScreenRows, 177, Attribute(15, 1));
  Frame(screen, 27, 5, 53, 13, Attribute(15, 1));
  const char* topics[] = {" Add/Edit Language Object", " List all Objects", " Sort by Language",
                          " Sort by Menu Name",        " Sort by Type",     " Quit"};
  for (int i = 0; i < 6; ++i)
    Put(screen, 28, 6 + i, Attribute(i == 0 ? 0 : 15, i == 0 ? 7 : 1), topics[i]);
  Fill(screen, 20, 22, 59, 22, ' ', Attribute(15, 0));
  screen.Cursor = {20, 22, CursorShape::Normal};
}

// Keys of the bench scene: a character is typed into the field, F2 opens a 45 x 11
// window, F3 closes it.
void BenchKey(CellScreen& screen, CellScreen& saved, uint8_t code) {
  if (code >= 32 && code < 127 && screen.Cursor.X < 60) {
    screen.At(screen.Cursor.X, screen.Cursor.Y) = {code, Attribute(15, 0)};
    ++screen.Cursor.X;
  } else if (code == key::kF2) {
    saved = screen;
    Frame(screen, 18, 7, 62, 17, Attribute(15, 4));
    Fill(screen, 17, 8, 17, 18, 219, Attribute(8, 0));
    Fill(screen, 17, 18, 61, 18, 219, Attribute(8, 0));
    Put(screen, 20, 9, Attribute(14, 4), "A window of 45 x 11");
  } else if (code == key::kF2 + 1) {
    screen = saved;
  }
}

std::string Shown(const KeyEvent& event) {
  if (event.IsCharacter()) return "char " + std::to_string(event.Char);
  std::string shown = std::to_string(event.Code);
  if (event.IsClick()) shown += " at " + std::to_string(event.X) + "," + std::to_string(event.Y);
  return shown;
}

int Run(int argc, char** argv) {
  CellScreen screen;
  bool bench = false;
  TerminalOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--ignore-hup") {
      std::signal(SIGHUP, SIG_IGN);
    } else if (option == "--terminal-palette") {
      options.TerminalPalette = true;
    } else if (option == "--mouse-motion") {
      options.MouseMotion = true;
    } else if (option == "--mono") {
      options.Mono = true;
    } else if (option == "--scene" && i + 1 < argc && std::string_view(argv[i + 1]) == "bench") {
      bench = true;
      DrawBenchScene(screen);
      ++i;
    } else if (i + 1 >= argc || !Apply(screen, option, argv[++i])) {
      std::fprintf(stderr, "terminal_probe: bad option %s\n", argv[i]);
      return 2;
    }
  }
  CursesTerminal terminal(options);
  if (!terminal.Start()) return 1;
  CellScreen saved;
  if (!bench) Put(screen, 1, kScreenRows, Attribute(7, 0), "ready");
  for (int count = 1;; ++count) {
    const KeyEvent event = terminal.ReadKey(screen);
    const uint8_t code = event.Code;
    if (code == 24) break;
    if (code == 2) terminal.Tone(500, 50);
    if (code == 18) dos::RunError(5, "terminal_probe");
    if (bench) {
      BenchKey(screen, saved, code);
      continue;
    }
    Fill(screen, 1, kScreenRows, 20, kScreenRows, ' ', Attribute(7, 0));
    Put(screen, 1, kScreenRows, Attribute(7, 0),
        "key #" + std::to_string(count) + ": " + Shown(event));
  }
  terminal.End();
  return 0;
}

}  // namespace
}  // namespace screenkit::curses

int main(int argc, char** argv) {
  return screenkit::curses::Run(argc, argv);
}
