// Runs a program to its end with a given standard input and collects what it wrote,
// for tests of command-line modes.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

struct ProgramRun {
  int ExitCode = -1;  // -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

namespace program_run_detail {

inline std::string ReadBack(std::FILE* file) {
  std::string bytes;
  std::rewind(file);
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

}  // namespace program_run_detail

// argv[0] is the program's path; stdinFd is the child's standard input (/dev/null
// when negative). Runs in the current folder.
inline ProgramRun RunProgram(const std::vector<std::string>& argv, int stdinFd = -1) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ProgramRun run;
  pid_t pid = fork();
  if (pid == 0) {
    int in = stdinFd >= 0 ? stdinFd : open("/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.ExitCode = WEXITSTATUS(status);
  run.Out = program_run_detail::ReadBack(out);
  run.Err = program_run_detail::ReadBack(err);
  return run;
}

// The same with bytes piped in as standard input.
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
