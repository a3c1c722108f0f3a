// Runs a program with a given standard input and collects what it wrote, for tests of
// command-line modes: to its end, or started and waited for later.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/seccomp_gate.h"
#include "testing/traced_run.h"

struct ProgramRun {
  int ExitCode = -1;  // -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

struct ProgramSetup {
  std::vector<std::string> Arguments;  // after the program's name
  std::string Input;                   // piped in, unless StdinFd is given
  int StdinFd = -1;
  int StdoutFd = -1;  // else captured
  int StderrFd = -1;  // else captured
};

inline std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
  return bytes;
}

inline std::string ReadCapture(std::FILE* file) {
  std::rewind(file);
  std::string bytes = ReadAll(fileno(file));
  std::fclose(file);
  return bytes;
}

// The program at path, run in the current folder under name as its argv[0].
class StartedProgram {
 public:
  StartedProgram(const std::string& path, const std::string& name, const ProgramSetup& setup)
      : out_(std::tmpfile()), err_(std::tmpfile()) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    std::vector<char*> argv{const_cast<char*>(name.c_str())};
    for (const std::string& argument : setup.Arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever the test runner set
      dup2(setup.StdinFd >= 0 ? setup.StdinFd : in[0], STDIN_FILENO);
      dup2(setup.StdoutFd >= 0 ? setup.StdoutFd : fileno(out_), STDOUT_FILENO);
      dup2(setup.StderrFd >= 0 ? setup.StderrFd : fileno(err_), STDERR_FILENO);
      if (IsTracer(path)) setenv("ASAN_OPTIONS", AsanOptionsUnderTrace().c_str(), 1);
      SeccompGate::WatchThisProgram();
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    (void)!write(in[1], setup.Input.data(), setup.Input.size());
    close(in[1]);
  }

  ProgramRun Wait() {
    ProgramRun run;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status))
      run.ExitCode = WEXITSTATUS(status);
    run.Out = ReadCapture(out_);
    run.Err = ReadCapture(err_);
    return run;
  }

 private:
  std::FILE* out_;
  std::FILE* err_;
  pid_t pid_ = -1;
};

// argv[0] is the program's path; stdinFd is the child's standard input (/dev/null
// when negative).
inline ProgramRun RunProgram(const std::vector<std::string>& argv, int stdinFd = -1) {
  const int in = stdinFd >= 0 ? stdinFd : open("/dev/null", O_RDONLY | O_CLOEXEC);
  ProgramRun run =
      StartedProgram(argv[0], argv[0], {{argv.begin() + 1, argv.end()}, "", in}).Wait();
  if (stdinFd < 0) close(in);
  return run;
}

// The same with bytes in a file as standard input.
inline ProgramRun RunProgramWithInput(const std::vector<std::string>& argv,
                                      const std::string& input) {
  std::FILE* in = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  ProgramRun run = RunProgram(argv, fileno(in));
  std::fclose(in);
  return run;
}
