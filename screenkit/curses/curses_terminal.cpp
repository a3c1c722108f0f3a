#include "screenkit/curses/curses_terminal.h"

#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/held_notices.h"
#include "platform/run_error.h"
#include "screenkit/curses/cursor_shape.h"
#include "screenkit/curses/frame_writer.h"
#include "screenkit/curses/glyph_table.h"
#include "screenkit/curses/key_decoder.h"
#include "screenkit/curses/screen_place.h"
#include "screenkit/curses/terminal_signals.h"
#include "screenkit/curses/terminal_type.h"
#include "screenkit/curses/too_small_message.h"
#include "screenkit/curses/window_size.h"
#include "screenkit/key_codes.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_profile.h"

using terminal::ColourDepth;
using terminal::DepthOf;
using terminal::EnvironmentOfProcess;
using terminal::Expand;
using terminal::KeyCaps;
using terminal::LoadTerminalProfile;
using terminal::TerminalCaps;
using terminal::TerminalEnvironment;
using terminal::TerminalKind;
using terminal::TerminalProfile;

namespace screenkit::curses {

namespace {

// Clicks and the wheel, reported in the SGR form (the X10 form is read too); with
// the movement codes asked for, any-event tracking.
constexpr char kClicksOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kClicksOff[] = "\x1b[?1006l\x1b[?1000l";
constexpr char kMotionOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMotionOff[] = "\x1b[?1006l\x1b[?1003l";
// xterm's metaSendsEscape, saved and put back: Alt-D then comes as Esc d, not as "ä".
constexpr char kMetaEscOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kMetaEscOff[] = "\x1b[?1036r";
// A white cursor while we run, the terminal's own after.
constexpr char kCursorColourOn[] = "\x1b]12;white\x07";
constexpr char kCursorColourOff[] = "\x1b]112\x07";
constexpr int kPcTimerHertz = 1193180;

// Leaving gives the terminal its own screen back; one without an alternate screen,
// or GNU screen that may ignore it, is cleared first, so the program's screen does not
// stay behind.
std::string LeaveScreen(const TerminalCaps& caps, const TerminalKind& kind) {
  if (caps.Rmcup.empty()) return caps.Sgr0 + caps.Clear;
  return kind.GnuScreen ? caps.Sgr0 + caps.Clear + caps.Rmcup : caps.Rmcup;
}

// What the terminal is switched to while the program runs (the keypad, the mouse and
// each kind's own), and what puts it back.
void RunningModes(const TerminalCaps& caps, const TerminalKind& kind, bool mouse, bool motion,
                  const CursorShapeBytes& underline, std::string& on, std::string& off) {
  on = caps.Smkx;
  off = caps.Rmkx + underline.Restore;
  if (mouse) {
    on += motion ? kMotionOn : kClicksOn;
    off = (motion ? kMotionOff : kClicksOff) + off;
  }
  if (kind.Xterm) {
    on += kMetaEscOn;
    off += kMetaEscOff;
  }
  if (kind.Rxvt) {
    on += kCursorColourOn;
    off += kCursorColourOff;
  }
}

// The terminal's own key sequences; the decoder knows the common ones besides.
std::vector<KeySequence> TerminfoKeys(const KeyCaps& caps) {
  std::vector<KeySequence> named = {
      {caps.F[10], key::FromScanCode(133)},
      {caps.F[11], key::FromScanCode(134)},
      {caps.Home, key::kHome},
      {caps.End, key::kEnd},
      {caps.PgUp, key::kPgUp},
      {caps.PgDn, key::kPgDn},
      {caps.Ins, key::kIns},
      {caps.Del, key::kDel},
      {caps.Up, key::kUp},
      {caps.Down, key::kDown},
      {caps.Left, key::kLeft},
      {caps.Right, key::kRight},
      {caps.BackTab, key::FromScanCode(15)},
      {caps.KeypadEnter, key::kEnter},
      {caps.CtrlPgUp, key::kCtrlPgUp},
      {caps.CtrlPgDn, key::kCtrlPgDn},
  };
  for (int n = 1; n <= 10; ++n) named.push_back({caps.F[n - 1], uint8_t(key::kF1 + n - 1)});
  std::vector<KeySequence> keys;
  for (const KeySequence& key : named)
    if (key.Bytes.size() > 1 && key.Bytes[0] == '\x1b') keys.push_back(key);
  return keys;
}

// Raw, but Ctrl-Z still suspends; Ctrl-C and Ctrl-\ are keys (also as stray bytes in
// pasted text), and Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O reach us too. A line feed
// goes out as itself, a move down that keeps the column.
termios ProgramModes(termios modes) {
  modes.c_oflag &= ~tcflag_t(ONLCR);
  modes.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK | ISTRIP);
  modes.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | IEXTEN);
  modes.c_lflag |= ISIG;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  return modes;
}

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

CursesTerminal* g_current = nullptr;

void EndCurrent() {
  if (g_current != nullptr) g_current->End();
}

}  // namespace

struct CursesTerminal::State {
  int In = STDIN_FILENO;
  int Out = STDOUT_FILENO;
  TerminalCaps Caps;
  bool Console = false;  // a Linux virtual console, which has a speaker
  bool Mouse = false;
  WindowSize Size;  // as the terminal reports it
  ScreenPlace Place;
  FrameWriter Writer;
  KeyDecoder Decoder;
  CellScreen Shown;
  bool ShownValid = false;  // Shown is what the terminal has
  bool TooSmall = false;    // the message is shown
  bool CursorKnown = false;
  CursorShape ShownShape = CursorShape::Normal;
  CursorShapeBytes Underline;
  std::string ModesOn;  // keypad and mouse, sent after the first frame
  std::string ModesOff;

  // Gives a click the screen's cell under it; false when it fell beside the screen.
  bool OnScreen(KeyEvent& click) const;
  void Present(const CellScreen& screen);
  void ShowTooSmall();
  void ForceRepaint();
  void FollowSize();
  void WaitForInput(const sigset_t* mask);
};

void CursesTerminal::State::Present(const CellScreen& screen) {
  std::string bytes = Writer.Frame(ShownValid ? &Shown : nullptr, screen);
  Shown = screen;
  ShownValid = true;
  if (!CursorKnown || screen.Cursor.Shape != ShownShape) {
    bool hidden = screen.Cursor.Shape == CursorShape::Hidden;
    // The underline after cnorm, which may reset the shape (the Linux console's does).
    bytes += hidden ? Caps.Civis : Caps.Cnorm + Underline.Underline;
    ShownShape = screen.Cursor.Shape;
    CursorKnown = true;
  }
  WriteTerminal(Out, bytes + ModesOn);
  ModesOn.clear();
}

bool CursesTerminal::State::OnScreen(KeyEvent& click) const {
  click.X -= Place.Left;
  click.Y += Place.FirstRow - 1 - Place.Top;
  return CellScreen::Contains(click.X, click.Y);
}

void CursesTerminal::State::ShowTooSmall() {
  if (TooSmall) return;
  TooSmall = true;
  ShownValid = false;
  CursorKnown = false;
  WriteTerminal(Out, TooSmallMessage(Caps, CutSize(Size), Size));
}

void CursesTerminal::State::ForceRepaint() {
  ShownValid = false;
  CursorKnown = false;
  TooSmall = false;
}

void CursesTerminal::State::FollowSize() {
  Size = KnownSize(ReportedSize(Out), Size);
  Place = PlaceFor(CutSize(Size));
  Writer.Place(CutSize(Size), Place);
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
  // Each line on standard error names the program, as its command line's lines do.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: This program needs a terminal.\n", program_invocation_short_name);
    return false;
  }
  const TerminalEnvironment environment = EnvironmentOfProcess();
  std::optional<TerminalProfile> profile = LoadTerminalProfile(environment, STDOUT_FILENO);
  std::string refusal = TerminalTypeRefusal(environment.Term, profile ? &profile->Caps : nullptr);
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, refusal.c_str());
    return false;
  }
  termios shell{};
  tcgetattr(STDOUT_FILENO, &shell);
  // The handlers do nothing until the terminal is ours.
  terminal_signals::Install(STDOUT_FILENO, shell);
  const termios program = ProgramModes(shell);
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &program);

  auto state = std::make_unique<State>();
  State& s = *state;
  const TerminalKind kind = profile->Kind;
  const ColourDepth depth = DepthOf(*profile, options_.Mono, options_.TerminalPalette);
  s.Caps = std::move(profile->Caps);
  const TerminalCaps& c = s.Caps;
  s.Size = KnownSize(
      {}, {c.Columns > 0 ? c.Columns : kScreenColumns, c.Lines > 0 ? c.Lines : kScreenRows});
  const bool utf8 = profile->Utf8;
  // Where the locale is UTF-8, many a terminal that calls itself xterm has no repeat.
  s.Writer = FrameWriter(depth, c, MakeGlyphTable(c.Acsc), !utf8);
  s.FollowSize();
  s.Decoder = KeyDecoder(utf8, TerminfoKeys(c.Keys), options_.MouseMotion);
  s.Mouse = options_.Mouse && !c.Kmous.empty() && !profile->InsideScreen;
  int kbType = 0;
  s.Console = ioctl(STDIN_FILENO, KDGKBTYPE, &kbType) == 0;
  s.Underline = UnderlineCursor(kind, c.Ss, c.Se);
  RunningModes(c, kind, s.Mouse, options_.MouseMotion, s.Underline, s.ModesOn, s.ModesOff);
  const std::string enter = c.Smcup + c.Enacs;
  // A row far below the last one puts the cursor on the last, whatever the size.
  terminal_signals::TakeOver(
      program, s.ModesOff + c.Sgr0 + c.Cnorm + Expand(c.Cup, 9998, 0) + LeaveScreen(c, kind),
      enter + s.ModesOn);
  WriteTerminal(s.Out, enter);

  state_ = std::move(state);
  g_current = this;
  dos::SetRunErrorCleanup(&EndCurrent);
  dos::HoldNotices();
  return true;
}

void CursesTerminal::End() {
  if (!state_) return;
  terminal_signals::GiveBack();
  terminal_signals::Remove();
  state_.reset();
  if (g_current == this) g_current = nullptr;
  dos::TellHeldNotices();
}

KeyEvent CursesTerminal::ReadKey(const CellScreen& screen) {
  if (!state_) return KeyEvent::Key(key::kEsc);  // no terminal: every wait ends as if left
  State& state = *state_;
  terminal_signals::Gate gate;
  for (;;) {
    if (terminal_signals::TakeResized()) state.FollowSize();
    if (terminal_signals::TakeResumed()) state.ForceRepaint();
    const bool fits = state.Place.Fits;
    if (fits)
      state.Present(screen);
    else
      state.ShowTooSmall();
    while (state.Decoder.HasKey()) {
      KeyEvent event = state.Decoder.NextKey();
      if (fits && (!event.IsClick() || state.OnScreen(event))) return event;
      if (!fits && LeavesFromTooSmall(event.Code)) {
        End();
        std::exit(0);
      }
    }
    state.WaitForInput(gate.WaitMask());
    gate.LetThrough();
  }
}

void CursesTerminal::Show(const CellScreen& screen) {
  if (state_ && state_->Place.Fits) state_->Present(screen);
}

void CursesTerminal::Tone(int hertz, int milliseconds) {
  if (!state_ || hertz <= 0 || milliseconds <= 0) return;
  if (state_->Console &&
      ioctl(state_->In, KDMKTONE, (milliseconds << 16) | (kPcTimerHertz / hertz)) == 0) {
    Sleep(milliseconds);  // the PC's tone held the program for its length too
    return;
  }
  WriteTerminal(state_->Out, state_->Caps.Bel.empty() ? "\a" : state_->Caps.Bel);
}

}  // namespace screenkit::curses
