// Bytes the terminal backend sends to the terminal: the first full 80 x 25 frame, one
// character typed into a field, and opening and closing a 45 x 11 window, in the VGA's
// colours (256-colour entries and 24-bit) and in the terminal's own. The probe's bench
// scene runs in a pseudo-terminal and the bytes between steps are counted.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "testing/pty_session.h"

namespace {

struct Step {
  const char* Name;
  std::size_t Target;
};

// Bytes written from mark until the output has been quiet a while.
std::size_t BytesSince(PtySession& pty, std::size_t& mark) {
  pty.Settle(std::chrono::milliseconds(200));
  std::size_t count = pty.Output().size() - mark;
  mark = pty.Output().size();
  return count;
}

// The three steps under one terminal; false when the probe did not get through them.
bool Measure(const std::map<std::string, std::string>& env, const std::vector<std::string>& args,
             std::size_t (&bytes)[3]) {
  std::vector<std::string> argv = {TERMINAL_PROBE, "--scene", "bench"};
  argv.insert(argv.end(), args.begin(), args.end());
  PtySession pty(argv, "/tmp", env);
  if (!pty.Start() || !pty.WaitForText(" Quit")) {
    std::fputs("terminal_bytes: the probe did not start\n", stderr);
    return false;
  }
  std::size_t mark = 0;
  bytes[0] = BytesSince(pty, mark);
  pty.Send("x");
  bytes[1] = BytesSince(pty, mark);
  pty.SendKey("F2");
  bool opened = pty.WaitForText("A window of 45 x 11");
  bytes[2] = BytesSince(pty, mark);
  pty.SendKey("F3");
  bytes[2] += BytesSince(pty, mark);
  pty.Send("\x18");
  int status = 0;
  pty.WaitExit(status);
  if (!opened) std::fputs("terminal_bytes: the window did not show\n", stderr);
  return opened;
}

}  // namespace

int main() {
  struct Terminal {
    const char* Name;
    std::map<std::string, std::string> Env;
    std::vector<std::string> Args;
    bool Targeted;  // the targets are xterm's; tmux's entry has no repeat, for comparison
  };
  const Terminal terminals[] = {
      {"xterm-256color (VGA colours, 256-colour entries)", {}, {}, true},
      {"xterm-256color, COLORTERM=truecolor (VGA colours, 24-bit)",
       {{"COLORTERM", "truecolor"}},
       {},
       true},
      {"xterm-256color, --terminal-palette (its own 16)", {}, {"--terminal-palette"}, true},
      {"tmux-256color, COLORTERM=truecolor (no repeat: for comparison)",
       {{"TERM", "tmux-256color"}, {"COLORTERM", "truecolor"}},
       {},
       false},
      {"tmux-256color, --terminal-palette (for comparison)",
       {{"TERM", "tmux-256color"}},
       {"--terminal-palette"},
       false},
  };
  const Step steps[] = {{"first full 80 x 25 frame", 12000},
                        {"one character typed into a field", 64},
                        {"open and close a 45 x 11 window", 2500}};
  bool allMet = true;
  for (const Terminal& terminal : terminals) {
    std::size_t bytes[3] = {};
    if (!Measure(terminal.Env, terminal.Args, bytes)) return 1;
    std::printf("%s\n", terminal.Name);
    for (int i = 0; i < 3; ++i) {
      bool met = bytes[i] <= steps[i].Target;
      if (terminal.Targeted) allMet = allMet && met;
      std::printf("  %-34s %6zu bytes", steps[i].Name, bytes[i]);
      if (terminal.Targeted)
        std::printf("  target <= %5zu  %s", steps[i].Target, met ? "met" : "MISSED");
      std::printf("\n");
    }
  }
  return allMet ? 0 : 1;
}
