// A program killed (SIGKILL) at a chosen system call, or that call failing, through
// strace's fault injection: the moment is exact, with no sleep, so a test can stop a
// rewrite right before any one of its steps and look at what is left.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/program_run.h"

class KillPoints {
 public:
  // strace installed, and allowed to trace here.
  static bool Available() {
    return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
  }
  static const char* SkipReason() { return "needs strace, allowed to trace"; }

  // Runs program with SIGKILL at the nth call (from 1) of any of the calls, e.g.
  // "renameat,renameat2"; one that never makes that call runs to its end.
  static ProgramRun RunKilledAt(const std::string& calls, int nth, const std::string& program,
                                const std::vector<std::string>& arguments) {
    return RunInjected(calls + ":signal=KILL:when=" + std::to_string(nth), program, arguments);
  }
  // The same, but the nth call fails with the error named (as "EIO") and the run goes on.
  static ProgramRun RunFailingAt(const std::string& calls, int nth, const std::string& error,
                                 const std::string& program,
                                 const std::vector<std::string>& arguments) {
    return RunInjected(calls + ":error=" + error + ":when=" + std::to_string(nth), program,
                       arguments);
  }
  // Every call of them fails so, as on a kernel without them.
  static ProgramRun RunFailingEvery(const std::string& calls, const std::string& error,
                                    const std::string& program,
                                    const std::vector<std::string>& arguments) {
    return RunInjected(calls + ":error=" + error + ":when=1+", program, arguments);
  }

 private:
  static ProgramRun RunInjected(const std::string& injection, const std::string& program,
                                const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"-qq",  "-f", "-o", "/dev/null", "-e", "inject=" + injection,
                                 program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return StartedProgram("/usr/bin/strace", "strace", {all, ""}).Wait();
  }
};
