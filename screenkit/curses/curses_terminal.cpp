#include "screenkit/curses/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/colour_map.h"
#include "platform/cp437.h"
#include "platform/run_error.h"
#include "screenkit/curses/cursor_shape.h"
#include "screenkit/curses/frame_writer.h"
#include "screenkit/curses/key_decoder.h"
#include "screenkit/curses/terminal_signals.h"
#include "screenkit/curses/terminal_type.h"
#include "screenkit/curses/window_size.h"
#include "screenkit/key_codes.h"

namespace {

// Any-event mouse tracking, reported in the SGR form (the X10 form is read too).
constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l";
constexpr int kPcTimerHertz = 1193180;

// A capability as bytes to write; padding delays ("$<50>") are dropped, as no
// terminal today needs them and they must not reach the screen.
std::string Cap(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string bytes = value;
  for (std::size_t at; (at = bytes.find("$<")) != std::string::npos;) {
    std::size_t end = bytes.find('>', at);
    if (end == std::string::npos) break;
    bytes.erase(at, end + 1 - at);
  }
  return bytes;
}

// Leaving gives the terminal its own screen back; one without an alternate screen
// is cleared instead, so the program's screen does not stay behind.
std::string LeaveScreen() {
  std::string rmcup = Cap("rmcup");
  return rmcup.empty() ? Cap("sgr0") + Cap("clear") : rmcup;
}

// The terminal's own key sequences; the decoder knows the common ones besides.
std::vector<KeySequence> TerminfoKeys() {
  struct Named {
    std::string Cap;
    uint8_t Code;
  };
  std::vector<Named> named = {
      {"kf11", key::FromScanCode(133)},
      {"kf12", key::FromScanCode(134)},
      {"khome", key::Home},
      {"kend", key::End},
      {"kpp", key::PgUp},
      {"knp", key::PgDn},
      {"kich1", key::Ins},
      {"kdch1", key::Del},
      {"kcuu1", key::Up},
      {"kcud1", key::Down},
      {"kcub1", key::Left},
      {"kcuf1", key::Right},
      {"kcbt", key::FromScanCode(15)},
      {"kent", key::Enter},
      {"kPRV5", key::CtrlPgUp},
      {"kNXT5", key::CtrlPgDn},
  };
  for (int n = 1; n <= 10; ++n)
    named.push_back({"kf" + std::to_string(n), uint8_t(key::F1 + n - 1)});
  std::vector<KeySequence> keys;
  for (const Named& key : named) {
    std::string bytes = Cap(key.Cap.c_str());
    if (bytes.size() > 1 && bytes[0] == '\x1b') keys.push_back({bytes, key.Code});
  }
  return keys;
}

// Raw, but Ctrl-Z still suspends; Ctrl-C and Ctrl-\ are keys (also as stray bytes in
// pasted text), and Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O reach us too.
termios TakeModes() {
  raw();
  noecho();
  nonl();
  typeahead(-1);  // show each frame whole, even with keys waiting
  termios program{};
  tcgetattr(STDOUT_FILENO, &program);
  program.c_lflag |= ISIG;
  program.c_cc[VINTR] = _POSIX_VDISABLE;
  program.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &program);
  def_prog_mode();
  return program;
}

bool Utf8Locale() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The locale can show ch in one column.
bool Showable(wchar_t ch) {
  if (ch < 128) return true;
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return wcwidth(ch) == 1 && std::wcrtomb(bytes, ch, &state) != static_cast<std::size_t>(-1);
}

struct Glyph {
  wchar_t Ch = ' ';
  attr_t Attrs = A_NORMAL;
};

// Unicode where the locale has it, else the terminal's line drawing, else ASCII.
// No code ever becomes a control character.
std::array<Glyph, 256> MakeGlyphs() {
  std::array<Glyph, 256> glyphs;
  for (int code = 0; code < 256; ++code) {
    auto c = static_cast<uint8_t>(code);
    auto unicode = static_cast<wchar_t>(cp437::ToUnicode(c));
    char letter = cp437::AcsLetter(c);
    if (Showable(unicode)) {
      glyphs[code] = {unicode, A_NORMAL};
    } else if (letter != 0 && (acs_map[static_cast<unsigned char>(letter)] & A_CHARTEXT) != 0) {
      chtype acs = acs_map[static_cast<unsigned char>(letter)];
      glyphs[code] = {static_cast<wchar_t>(acs & A_CHARTEXT), acs & A_ALTCHARSET};
    } else {
      glyphs[code] = {static_cast<wchar_t>(cp437::AsciiLookAlike(c)), A_NORMAL};
    }
  }
  return glyphs;
}

// The glyphs as the frame writer sends them. A line-drawing letter goes out as the
// terminal's acsc names it, and one the terminal lacks as its ASCII look-alike, as
// curses does.
std::array<WrittenGlyph, 256> WrittenGlyphs(const std::array<Glyph, 256>& glyphs) {
  std::array<WrittenGlyph, 256> written;
  const std::string acsc = Cap("acsc");
  for (int code = 0; code < 256; ++code) {
    const Glyph& glyph = glyphs[code];
    if (glyph.Attrs & A_ALTCHARSET) {
      std::size_t at = 0;
      while (at + 1 < acsc.size() && acsc[at] != static_cast<char>(glyph.Ch)) at += 2;
      written[code] =
          at + 1 < acsc.size()
              ? WrittenGlyph{std::string(1, acsc[at + 1]), true}
              : WrittenGlyph{std::string(1, cp437::AsciiLookAlike(uint8_t(code))), false};
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    std::size_t count = std::wcrtomb(bytes, glyph.Ch, &state);
    if (count != static_cast<std::size_t>(-1)) written[code] = {std::string(bytes, count), false};
  }
  return written;
}

// The frame writer draws the last cell too, which must not scroll the screen.
bool WritesLastCell() {
  return tigetflag("am") <= 0 || tigetflag("xenl") > 0;
}

// For the bytes curses has no call for; written straight, after curses has flushed.
void WriteTerminal(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count <= 0 && errno != EINTR) return;
    if (count > 0) bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

CursesTerminal* current = nullptr;

void EndCurrent() {
  if (current != nullptr) current->End();
}

}  // namespace

struct CursesTerminal::State {
  SCREEN* Screen = nullptr;
  int In = STDIN_FILENO;
  int Out = STDOUT_FILENO;
  bool Console = false;  // a Linux virtual console, which has a speaker
  bool Mouse = false;
  WindowSize Size;  // as the terminal reports it; curses has it cut to what it can hold
  ColourDepth Depth = ColourDepth::Mono;
  std::array<Glyph, 256> Glyphs;
  std::map<std::pair<int, int>, int> Pairs;  // by the looks' fg, bg
  int NextPair = 1;
  std::optional<FrameWriter> Writer;  // in the VGA's colours the frames are ours
  KeyDecoder Decoder;
  CellScreen Shown;
  bool ShownValid = false;  // Shown is what the terminal has
  bool TooSmall = false;
  bool CursorKnown = false;
  CursorShape ShownShape = CursorShape::Normal;
  CursorShapeBytes Underline;
  std::string ModesOn;  // keypad and mouse, sent after the first frame
  std::string ModesOff;

  void ChooseColours(const TerminalOptions& options);
  int PairFor(const CellLook& look);
  void Draw(int x, int y, const Cell& cell);
  void HandBackToCurses();
  void Present(const CellScreen& screen);
  void ShowTooSmall();
  void ForceRepaint();
  void FollowSize();
  void WaitForInput(const sigset_t* mask);
};

void CursesTerminal::State::ChooseColours(const TerminalOptions& options) {
  if (!options.Mono && has_colors() && start_color() == OK)
    Depth = DepthFor(COLORS, TakesDirectColour(), options.TerminalPalette || !WritesLastCell());
  if (Depth == ColourDepth::Palette256 || Depth == ColourDepth::Direct) {
    use_default_colors();  // what curses clears with is the terminal's, not its entries 0-15
    // xterm's own repeat, where the terminal's entry has it.
    bool repeat = Cap("rep") == "%p1%c\x1b[%p2%{1}%-%db";
    std::string erase = tigetflag("bce") > 0 ? Cap("ech") : "";
    Writer.emplace(Depth,
                   FrameCaps{Cap("cup"), Cap("cuf"), Cap("smacs"), Cap("rmacs"), repeat, erase},
                   WrittenGlyphs(Glyphs));
  }
  int colours = Depth == ColourDepth::Eight ? 8 : 16;
  // Too few pairs for every combination: grey on black takes pair 0, curses' own.
  CellLook grey = LookOf(Attribute(7, 0), Depth);
  if (COLOR_PAIRS - 1 < colours * colours) Pairs[{grey.Fg, grey.Bg}] = 0;
}

int CursesTerminal::State::PairFor(const CellLook& look) {
  if (Depth == ColourDepth::Mono) return 0;
  auto [at, made] = Pairs.try_emplace({look.Fg, look.Bg}, NextPair);
  if (made) {
    if (NextPair >= COLOR_PAIRS) {
      Pairs.erase(at);
      return 0;
    }
    init_extended_pair(NextPair++, look.Fg, look.Bg);
  }
  return at->second;
}

void CursesTerminal::State::Draw(int x, int y, const Cell& cell) {
  CellLook look = LookOf(cell.Attr, Depth);
  const Glyph& glyph = Glyphs[cell.Ch];
  attr_t attrs = glyph.Attrs | (look.Bold ? A_BOLD : 0) | (look.Reverse ? A_REVERSE : 0) |
                 (look.Underline ? A_UNDERLINE : 0);
  int pair = PairFor(look);
  wchar_t text[2] = {glyph.Ch, 0};
  cchar_t shown;
  setcchar(&shown, text, attrs, 0, &pair);
  mvwadd_wch(stdscr, y - 1, x - 1, &shown);  // the last cell reports ERR but is drawn
}

// Curses knows nothing of the writer's cells and colours: before curses draws, the
// attributes go back to normal and the screen is cleared.
void CursesTerminal::State::HandBackToCurses() {
  if (!Writer) return;
  WriteTerminal(Out, Cap("sgr0"));
  werase(stdscr);
  clearok(curscr, TRUE);
}

void CursesTerminal::State::Present(const CellScreen& screen) {
  std::string frame;
  if (Writer) {
    if (!ShownValid) HandBackToCurses();
    frame = Writer->Frame(ShownValid ? &Shown : nullptr, screen);
  } else {
    for (int y = 1; y <= kScreenRows; ++y)
      for (int x = 1; x <= kScreenColumns; ++x)
        if (!ShownValid || screen.At(x, y) != Shown.At(x, y)) Draw(x, y, screen.At(x, y));
  }
  Shown = screen;
  ShownValid = true;
  std::string shape;
  if (!CursorKnown || screen.Cursor.Shape != ShownShape) {
    bool hidden = screen.Cursor.Shape == CursorShape::Hidden;
    // Set both ways when unsure, since curses skips what it thinks is done.
    if (!CursorKnown) curs_set(hidden ? 1 : 0);
    curs_set(hidden ? 0 : 1);
    if (!hidden) shape = Underline.Underline;  // after curses' own, which may reset it
    ShownShape = screen.Cursor.Shape;
    CursorKnown = true;
  }
  if (!Writer) wmove(stdscr, screen.Cursor.Y - 1, screen.Cursor.X - 1);
  wrefresh(stdscr);
  // Curses has flushed its own bytes by now, so ours go after them.
  WriteTerminal(Out, frame + ModesOn + shape);
  ModesOn.clear();
}

void CursesTerminal::State::ShowTooSmall() {
  if (TooSmall) return;
  TooSmall = true;
  ShownValid = false;
  HandBackToCurses();
  werase(stdscr);
  mvwprintw(stdscr, 0, 0, "This program needs a terminal of at least %d x %d.", kScreenColumns,
            kScreenRows);
  mvwprintw(stdscr, 1, 0, "This one is %d x %d: please make it larger.", Size.Columns, Size.Rows);
  wrefresh(stdscr);
}

void CursesTerminal::State::ForceRepaint() {
  clearok(curscr, TRUE);
  ShownValid = false;
  CursorKnown = false;
}

void CursesTerminal::State::FollowSize() {
  Size = KnownSize(ReportedSize(Out), {COLS, LINES});
  WindowSize curses = CursesSize(Size);
  resize_term(curses.Rows, curses.Columns);
  TooSmall = false;
  ForceRepaint();
}

void CursesTerminal::State::WaitForInput(const sigset_t* mask) {
  pollfd input{In, POLLIN, 0};
  auto delay = Decoder.Delay();
  timespec limit{0, static_cast<long>(std::chrono::nanoseconds(delay).count())};
  int ready = ppoll(&input, 1, delay.count() > 0 ? &limit : nullptr, mask);
  if (ready < 0) {
    if (errno == EINTR) return;  // a signal to look at
    terminal_signals::EndForLostTerminal();
  }
  if (ready == 0) {
    Decoder.Timeout();
    return;
  }
  if (input.revents & POLLIN) {
    char bytes[256];
    ssize_t count = read(In, bytes, sizeof bytes);
    if (count > 0) {
      Decoder.Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
      return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  }
  // End of input, EIO or a hang-up: nobody is there to read from, so never wait again.
  terminal_signals::EndForLostTerminal();
}

CursesTerminal::CursesTerminal(TerminalOptions options) : options_(options) {}

CursesTerminal::~CursesTerminal() {
  End();
}

bool CursesTerminal::Start() {
  if (state_) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("This program needs a terminal.\n", stderr);
    return false;
  }
  std::setlocale(LC_CTYPE, "");
  StartingSize startingSize(STDOUT_FILENO);
  std::string refusal = TerminalTypeRefusal(STDOUT_FILENO);
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return false;
  }
  termios shell{};
  tcgetattr(STDOUT_FILENO, &shell);
  // Our handlers go in first, so that curses installs none of its own; they do
  // nothing until the terminal is ours.
  terminal_signals::Install(STDOUT_FILENO, shell);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    terminal_signals::Remove();
    std::fputs("This program cannot use the terminal.\n", stderr);
    return false;
  }
  set_term(screen);
  termios program = TakeModes();
  auto state = std::make_unique<State>();
  state->Screen = screen;
  state->FollowSize();
  state->Glyphs = MakeGlyphs();
  state->ChooseColours(options_);
  state->Decoder = KeyDecoder(Utf8Locale(), TerminfoKeys());
  // GNU screen holds back a lone Esc for as long as any mouse reporting is on.
  state->Mouse = options_.Mouse && !Cap("kmous").empty() && std::getenv("STY") == nullptr;
  int kbType = 0;
  state->Console = ioctl(STDIN_FILENO, KDGKBTYPE, &kbType) == 0;
  const char* term = std::getenv("TERM");
  state->Underline = UnderlineCursor(term ? term : "", Cap("Ss"), Cap("Se"));
  std::string mouseOn = state->Mouse ? kMouseOn : "";
  std::string mouseOff = state->Mouse ? kMouseOff : "";
  state->ModesOn = Cap("smkx") + mouseOn;
  state->ModesOff = mouseOff + Cap("rmkx") + state->Underline.Restore;
  // The leave bytes run from a signal handler, where curses cannot be asked about the
  // screen's size: a row far below the last one puts the cursor on the last.
  const char* bottom = tiparm(Cap("cup").c_str(), 9998, 0);
  terminal_signals::TakeOver(
      program,
      state->ModesOff + Cap("sgr0") + Cap("cnorm") + (bottom ? bottom : "") + LeaveScreen(),
      Cap("smcup") + state->ModesOn);

  state_ = std::move(state);
  current = this;
  dos::SetRunErrorCleanup(&EndCurrent);
  return true;
}

void CursesTerminal::End() {
  if (!state_) return;
  WriteTerminal(state_->Out, state_->ModesOff);
  curs_set(1);
  endwin();
  if (Cap("rmcup").empty()) WriteTerminal(state_->Out, LeaveScreen());
  delscreen(state_->Screen);
  terminal_signals::Remove();
  state_.reset();
  if (current == this) current = nullptr;
}

uint8_t CursesTerminal::ReadKey(const CellScreen& screen) {
  if (!state_) return key::Esc;  // no terminal: every wait ends as if left
  State& state = *state_;
  terminal_signals::Gate gate;
  for (;;) {
    if (terminal_signals::TakeResized()) state.FollowSize();
    if (terminal_signals::TakeResumed()) state.ForceRepaint();
    bool fits = HoldsScreen(state.Size);
    if (fits)
      state.Present(screen);
    else
      state.ShowTooSmall();
    while (state.Decoder.HasKey()) {
      uint8_t code = state.Decoder.NextKey();
      if (fits) return code;  // keys typed at the message are dropped
    }
    state.WaitForInput(gate.WaitMask());
    gate.LetThrough();
  }
}

void CursesTerminal::Tone(int hertz, int milliseconds) {
  if (!state_ || hertz <= 0 || milliseconds <= 0) return;
  if (state_->Console &&
      ioctl(state_->In, KDMKTONE, (milliseconds << 16) | (kPcTimerHertz / hertz)) == 0) {
    Sleep(milliseconds);  // the PC's tone held the program for its length too
    return;
  }
  beep();
}
