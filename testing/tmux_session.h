// Runs a program in a tmux session of its own (a private server), for end-to-end
// tests through a real terminal multiplexer: keys go in with send-keys, the screen
// comes back with capture-pane.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TmuxSession {
 public:
  // Starts program in folder, 80 x 25, with TERM and the locale given. The program's
  // exit code is written to a file in folder when it ends.
  TmuxSession(const std::string& program, const std::filesystem::path& folder,
              const std::string& term, const std::string& locale);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }
  // tmux key names: "F2", "C-NPage", "Escape", "Enter", or literal text with Type.
  void SendKeys(const std::vector<std::string>& keys);
  void Type(std::string_view text);
  // The visible screen, one line a row, as tmux draws it.
  std::string Screen() const;
  std::string Row(int row) const;
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // The program's exit code, or -1 when it has not ended in time.
  int WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  std::string Tmux(const std::string& arguments) const;

  std::string socket_;
  std::filesystem::path exitFile_;
  bool started_ = false;
};
