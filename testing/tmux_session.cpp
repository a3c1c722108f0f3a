/*
 * Keys and screen reads go to tmux as client commands run through sh, addressed to the private
 * server by its socket name. The constructor starts that server detached; the shell inside it runs
 * the program, then writes the exit code to a file. The waits poll the screen or that file. Failed
 * commands only yield empty output, so check that the session started before using it.
 */
#include "testing/tmux_session.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Single quotes for sh, so any text reaches tmux unchanged.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  // A quote in the text closes the string, adds an escaped quote and opens it again: it's becomes
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Run(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
      output.append(buffer.data(), n);
    pclose(pipe);
  }
  return output;
}

template <typename Done>
bool Poll(std::chrono::milliseconds timeout, Done done) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Tried before the clock is read, so done runs at least once even with a zero timeout.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Each session's server a socket of its own: a server told to end may still hold the
// last one's name while the next session of the process starts.
std::string NewSocketName() {
  static std::atomic<int> sessions{0};
  return "langfiler-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
}

}  // namespace

TmuxSession::TmuxSession(const std::string& program, const std::filesystem::path& folder,
                         const std::string& term, const std::string& locale)
    : socket_(NewSocketName()), exitFile_(folder / ".exit-code") {
  std::string inner = "cd " + Quoted(folder.string()) + " && env TERM=" + Quoted(term) +
                      " LANG=" + Quoted(locale) + " LC_ALL=" + Quoted(locale) + " " +
                      Quoted(program) + "; echo $? > " + Quoted(exitFile_.string());
  // Quoted a second time as a whole: the outer sh strips this layer, the shell inside tmux the
  // inner ones.
  Tmux("-f /dev/null new-session -d -x 80 -y 25 " + Quoted(inner));
  started_ = WaitForText("", std::chrono::seconds(2)) && !Tmux("list-sessions").empty();
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
}

std::string TmuxSession::Tmux(const std::string& arguments) const {
  return Run("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) Tmux("send-keys " + Quoted(key));
}

void TmuxSession::Type(std::string_view text) {
  Tmux("send-keys -l " + Quoted(text));
}

std::string TmuxSession::Screen() const {
  return Tmux("capture-pane -p");
}

std::string TmuxSession::Row(int row) const {
  std::istringstream lines(Screen());
  std::string line;
  for (int r = 1; r <= row && std::getline(lines, line); ++r) {
  }
  return line;
}

bool TmuxSession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) const {
  return Poll(timeout, [&] { return Screen().find(text) != std::string::npos; });
}

int TmuxSession::WaitExit(std::chrono::milliseconds timeout) const {
  int code = -1;
  Poll(timeout, [&] {
    std::ifstream in(exitFile_);
    // The shell creates the file before echo fills it. Reading a missing or still empty file fails
    // and leaves code at -1, so the poll goes on.
    return static_cast<bool>(in >> code);
  });
  return code;
}
