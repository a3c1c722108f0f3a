// Runs a program that must wait on nothing (no FIFO, no device) under timeout(1), so
// that a hang fails the test with exit code 124 instead of stalling the suite.
#pragma once

#include <string>
#include <vector>

#include "testing/program_run.h"

inline constexpr int kTimedOut = 124;

inline ProgramRun RunBounded(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input = "") {
  std::vector<std::string> all{"--kill-after=5", "20", program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return StartedProgram("/usr/bin/timeout", "timeout", {all, input}).Wait();
}
