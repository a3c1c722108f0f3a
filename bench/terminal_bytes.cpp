// Bytes the terminal backend sends to the terminal: the first full 80 x 25 frame, one
// character typed into a field, and opening and closing a 45 x 11 window. The probe's
// bench scene runs in a pseudo-terminal and the bytes between steps are counted.
#include <cstdio>
#include <string>

#include "testing/pty_session.h"

namespace {

struct Step {
  const char* Name;
  std::size_t Bytes;
  std::size_t Target;
};

// Bytes written from mark until the output has been quiet a while.
std::size_t BytesSince(PtySession& pty, std::size_t& mark) {
  pty.Settle(std::chrono::milliseconds(200));
  std::size_t count = pty.Output().size() - mark;
  mark = pty.Output().size();
  return count;
}

}  // namespace

int main() {
  PtySession pty({TERMINAL_PROBE, "--scene", "bench"}, "/tmp");
  if (!pty.Start() || !pty.WaitForText(" Quit")) {
    std::fputs("terminal_bytes: the probe did not start\n", stderr);
    return 1;
  }
  std::size_t mark = 0;
  std::size_t firstFrame = BytesSince(pty, mark);
  pty.Send("x");
  std::size_t typed = BytesSince(pty, mark);
  pty.SendKey("F2");
  bool opened = pty.WaitForText("A window of 45 x 11");
  std::size_t window = BytesSince(pty, mark);
  pty.SendKey("F3");
  window += BytesSince(pty, mark);
  pty.Send("\x18");
  int status = 0;
  pty.WaitExit(status);
  if (!opened) {
    std::fputs("terminal_bytes: the window did not show\n", stderr);
    return 1;
  }

  const Step steps[] = {{"first full 80 x 25 frame", firstFrame, 12000},
                        {"one character typed into a field", typed, 64},
                        {"open and close a 45 x 11 window", window, 2500}};
  bool allMet = true;
  for (const Step& step : steps) {
    bool met = step.Bytes <= step.Target;
    allMet = allMet && met;
    std::printf("%-34s %6zu bytes  target <= %5zu  %s\n", step.Name, step.Bytes, step.Target,
                met ? "met" : "MISSED");
  }
  return allMet ? 0 : 1;
}
