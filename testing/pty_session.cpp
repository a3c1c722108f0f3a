/*
 * Starts a program on a pseudo-terminal and plays the terminal's part from the test's own thread.
 * Output moves when a call pumps it: Pump reads the master, keeps the raw bytes and feeds them to
 * the emulated screen, and it runs inside WaitFor, Settle, WaitExit and a Write that finds the pty
 * full. Screen queries therefore show the state as of the last pump. Input goes the other way
 * through Write, which also carries the emulator's answers to the program's queries. Until Start
 * has run there is no master, and what is sent is dropped.
 */
#include "testing/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/utf8.h"
#include "terminal/colour_map.h"
#include "terminal/terminal_caps.h"
#include "testing/traced_run.h"

using terminal::KeyCaps;
using terminal::TerminalCapsOf;

using Clock = std::chrono::steady_clock;

namespace {

// Keys by their place in the entry's key table, and the xterm bytes where it has none.
struct NamedKey {
  std::string_view Name;
  // Null for keys whose bytes are fixed whatever the TERM's entry says.
  std::string KeyCaps::*Cap;
  std::string_view Fallback;
};

constexpr NamedKey kNamedKeys[] = {
    {"Up", &KeyCaps::Up, "\x1bOA"},
    {"Down", &KeyCaps::Down, "\x1bOB"},
    {"Left", &KeyCaps::Left, "\x1bOD"},
    {"Right", &KeyCaps::Right, "\x1bOC"},
    {"Home", &KeyCaps::Home, "\x1bOH"},
    {"End", &KeyCaps::End, "\x1bOF"},
    {"PgUp", &KeyCaps::PgUp, "\x1b[5~"},
    {"PgDn", &KeyCaps::PgDn, "\x1b[6~"},
    {"Ins", &KeyCaps::Ins, "\x1b[2~"},
    {"Del", &KeyCaps::Del, "\x1b[3~"},
    {"Ctrl-PgUp", &KeyCaps::CtrlPgUp, "\x1b[5;5~"},
    {"Ctrl-PgDn", &KeyCaps::CtrlPgDn, "\x1b[6;5~"},
    {"Shift-Tab", &KeyCaps::BackTab, "\x1b[Z"},
    {"Backspace", nullptr, "\x7f"},  // as the terminals tested send it; ^H is decoded alike
    {"Enter", nullptr, "\r"},
    {"Tab", nullptr, "\t"},
    {"Esc", nullptr, "\x1b"},
};

constexpr std::string_view kXtermF[12] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",
                                          "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                          "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};

}  // namespace

struct PtySession::Impl {
  std::vector<std::string> Argv;
  std::string Workdir;
  std::map<std::string, std::string> Env;
  // Size of the emulated screen, and the window size given at Start; Resize changes both,
  // ReportSize neither.
  int Columns = 80;
  int Rows = 25;
  KeyCaps Keys;  // of the session's TERM
  pid_t Child = -1;
  // -1 before Start and after CloseTerminal; reads, writes and size reports then do nothing.
  int Master = -1;
  // Once set, Child is no longer signalled or waited for, as the system may have given its pid to
  // another process.
  bool Reaped = false;
  int Status = 0;
  std::unique_ptr<VtermScreen> Screen;
  bool Frozen = false;
  std::string Output;

  // Reads what the child wrote within timeout; false when nothing came.
  bool Pump(std::chrono::milliseconds timeout);
  void Write(std::string_view bytes);
  std::vector<std::string> Environment() const;
};

bool PtySession::Impl::Pump(std::chrono::milliseconds timeout) {
  // Sleeping the timeout out keeps the waiting loops at their usual pace instead of spinning.
  if (Frozen) std::this_thread::sleep_for(timeout);
  if (Master < 0 || Frozen) return false;
  pollfd input{Master, POLLIN, 0};
  if (poll(&input, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char bytes[4096];
  ssize_t count = read(Master, bytes, sizeof bytes);
  if (count <= 0) {
    // After a hangup poll returns at once every time, so without this sleep a caller's loop would
    // spin until its deadline.
    if (count == 0 || (errno != EAGAIN && errno != EINTR)) std::this_thread::sleep_for(timeout);
    return false;  // EIO: the child has closed its side
  }
  // Kept before feeding: an answer sent during Feed can come back into Pump through Write, and its
  // later bytes would otherwise land in Output ahead of these.
  Output.append(bytes, static_cast<std::size_t>(count));
  Screen->Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
  return true;
}

// Sends all the bytes, going on after partial writes. An error other than a full pty or an
// interrupted call drops the rest silently.
void PtySession::Impl::Write(std::string_view bytes) {
  while (Master >= 0 && !bytes.empty()) {
    ssize_t count = write(Master, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno != EAGAIN && errno != EINTR) return;
      Pump(std::chrono::milliseconds(1));  // let the child drain its side
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

// Later steps win: defaults, then the runner's variables, then the test's own. LANG and TERM are
// not taken from the runner, so its locale and terminal do not affect a test. A tracer's
// ASAN_OPTIONS replace even those the test gave.
std::vector<std::string> PtySession::Impl::Environment() const {
  std::map<std::string, std::string> all = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  for (const char* name : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) all[name] = value;
  if (!all.count("PATH")) all["PATH"] = "/usr/bin:/bin";
  for (const auto& [name, value] : Env) all[name] = value;
  if (!Argv.empty() && IsTracer(Argv[0])) all["ASAN_OPTIONS"] = AsanOptionsUnderTrace();
  std::vector<std::string> entries;
  for (const auto& [name, value] : all) entries.push_back(name + "=" + value);
  return entries;
}

PtySession::PtySession(std::vector<std::string> argv, std::string workdir,
                       std::map<std::string, std::string> env, int columns, int rows)
    : impl_(std::make_unique<Impl>()) {
  impl_->Argv = std::move(argv);
  impl_->Workdir = std::move(workdir);
  impl_->Env = std::move(env);
  impl_->Columns = columns;
  impl_->Rows = rows;
  auto term = impl_->Env.find("TERM");
  // A TERM without an entry leaves Keys empty, so SendKey falls back to the xterm bytes.
  if (auto caps = TerminalCapsOf(term != impl_->Env.end() ? term->second : "xterm-256color"))
    impl_->Keys = caps->Keys;
  // The program's queries (device attributes, cursor position) are answered.
  Impl* impl = impl_.get();
  // The callback holds a plain Impl pointer, which stays valid because Impl lives on the heap and
  // owns the screen.
  impl_->Screen = std::make_unique<VtermScreen>(
      columns, rows, true, [impl](std::string_view bytes) { impl->Write(bytes); });
}

PtySession::~PtySession() {
  if (impl_->Child > 0 && !impl_->Reaped) {
    kill(impl_->Child, SIGKILL);
    waitpid(impl_->Child, nullptr, 0);
  }
  if (impl_->Master >= 0) close(impl_->Master);
}

bool PtySession::Start() {
  std::vector<std::string> env = impl_->Environment();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(impl_->Rows);
  size.ws_col = static_cast<unsigned short>(impl_->Columns);
  // The size is set as the pty is made, so the program finds it at its first query.
  pid_t child = forkpty(&impl_->Master, nullptr, nullptr, &size);
  if (child < 0) return false;
  if (child == 0) {
    std::vector<char*> args, envp;
    for (auto& arg : impl_->Argv) args.push_back(arg.data());
    args.push_back(nullptr);
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (!impl_->Workdir.empty() && chdir(impl_->Workdir.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    // Standard error is the pty here, so the reason shows on the emulated screen and in Output.
    std::perror(args[0]);
    _exit(127);
  }
  impl_->Child = child;
  // Non-blocking, so that Write gets EAGAIN on a full pty and can pump; a blocking write could
  // deadlock with a child that is itself blocked writing.
  fcntl(impl_->Master, F_SETFL, fcntl(impl_->Master, F_GETFL) | O_NONBLOCK);
  return true;
}

void PtySession::Send(std::string_view bytes) {
  impl_->Write(bytes);
}

void PtySession::SendKey(std::string_view name) {
  if (name.size() == 5 && name.starts_with("Alt-") && name[4] >= 'A' && name[4] <= 'Z') {
    // Alt is an ESC before the lower-case letter: "Alt-Q" sends ESC and 'q' ('Q' - 'A' is 16, and
    // 'a' + 16 is 'q').
    Send(std::string{'\x1b', static_cast<char>(name[4] - 'A' + 'a')});
    return;
  }
  for (int n = 1; n <= 12; ++n) {
    if (name != "F" + std::to_string(n)) continue;
    // F counts from 0: "F5" takes F[4], or ESC [15~ when that is empty.
    const std::string& bytes = impl_->Keys.F[n - 1];
    Send(bytes.empty() ? kXtermF[n - 1] : std::string_view(bytes));
    return;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.Name != name) continue;
    const std::string bytes = key.Cap ? impl_->Keys.*key.Cap : std::string();
    Send(bytes.empty() ? key.Fallback : std::string_view(bytes));
    return;
  }
  // A misspelt name such as "Alt-q" or "F13" ends the test process here rather than sending
  // nothing.
  std::fprintf(stderr, "PtySession::SendKey: no key named %.*s\n", static_cast<int>(name.size()),
               name.data());
  std::abort();
}

void PtySession::SendMouseClick(int column, int row, bool rightButton) {
  int button = rightButton ? 2 : 0;
  std::string at = std::to_string(column) + ";" + std::to_string(row);
  // A left click at column 10, row 5 sends ESC [<0;10;5M, then the same with a final m for the
  // release.
  Send("\x1b[<" + std::to_string(button) + ";" + at + "M");
  Send("\x1b[<" + std::to_string(button) + ";" + at + "m");
}

bool PtySession::WaitFor(const std::function<bool(const PtySession&)>& pred,
                         std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before the clock, so a zero timeout still checks once and output from the last pump
    // still counts.
    if (pred(*this)) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    impl_->Pump(std::min(left, std::chrono::milliseconds(50)));
  }
}

bool PtySession::WaitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
  return WaitFor(
      [&](const PtySession& s) { return s.ScreenText().find(utf8) != std::string::npos; }, timeout);
}

// Each chunk read starts the quiet spell anew, so a program that writes without pause keeps this
// from returning.
void PtySession::Settle(std::chrono::milliseconds quiet) {
  while (impl_->Pump(quiet)) {
  }
}

std::string PtySession::RowText(int row) const {
  return impl_->Screen->RowText(row);
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= impl_->Rows; ++row) {
    // Rows are separated by a newline, so WaitForText does not find text that wraps from one row
    // to the next.
    if (row > 1) text.push_back('\n');
    text += RowText(row);
  }
  return text;
}

PtyCell PtySession::CellAt(int column, int row) const {
  return impl_->Screen->CellAt(column, row);
}

int PtySession::CursorColumn() const {
  return impl_->Screen->CursorColumn();
}

int PtySession::CursorRow() const {
  return impl_->Screen->CursorRow();
}

bool PtySession::CursorVisible() const {
  return impl_->Screen->CursorVisible();
}

void PtySession::Resize(int columns, int rows) {
  impl_->Columns = columns;
  impl_->Rows = rows;
  // The emulator changes first, so what the program draws after the signal is fed to a screen of
  // the new size.
  impl_->Screen->Resize(columns, rows);
  ReportSize(columns, rows);
}

void PtySession::ReportSize(int columns, int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (impl_->Master >= 0) ioctl(impl_->Master, TIOCSWINSZ, &size);
}

const std::string& PtySession::Output() const {
  return impl_->Output;
}

void PtySession::Freeze() {
  // Set first, so that no later pump drains the filler.
  impl_->Frozen = true;
  if (impl_->Master < 0) return;
  // The program's side of the pty, written to until it takes no more.
  int side = open(ptsname(impl_->Master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  if (side < 0) return;
  std::string filler(4096, ' ');
  // The non-blocking flag belongs to this open alone: the loop ends when the buffer is full, while
  // the program's own descriptors keep their mode.
  while (write(side, filler.data(), filler.size()) > 0) {
  }
  close(side);
}

void PtySession::Signal(int signal) {
  if (impl_->Child > 0 && !impl_->Reaped) kill(impl_->Child, signal);
}

void PtySession::CloseTerminal() {
  if (impl_->Master >= 0) close(impl_->Master);
  impl_->Master = -1;
}

bool PtySession::WaitExit(int& status, std::chrono::milliseconds timeout) {
  if (impl_->Child <= 0) return false;
  auto deadline = Clock::now() + timeout;
  while (!impl_->Reaped) {
    // Looked at before the deadline, so a zero timeout still notices a child that has already
    // ended.
    if (waitpid(impl_->Child, &impl_->Status, WNOHANG) == impl_->Child) {
      impl_->Reaped = true;
      break;
    }
    if (Clock::now() >= deadline) return false;
    // Keep reading, so a child writing its last frame is not held up by a full pty.
    if (!impl_->Pump(std::chrono::milliseconds(5)))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Takes in what the child left in the pty, so the screen and Output include its last writes. A
  // later call skips the loop and returns the stored status again.
  Settle(std::chrono::milliseconds(0));
  status = impl_->Status;
  return true;
}
