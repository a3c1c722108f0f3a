#include "cli/standard_streams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <vector>

namespace cli {

namespace {

// The buffer of the process's one standard output: a short run's output touches one page of it.
char g_outputBuffer[64 * 1024];

// Standard output written by us, so that the first failing write's reason is kept;
// line by line on a terminal, so that a build's progress shows as it goes.
class StandardOutput : public std::streambuf {
 public:
  StandardOutput() : lines_(isatty(STDOUT_FILENO) == 1) { Empty(); }
  ~StandardOutput() override { sync(); }

  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    if (lines_ && c == '\n' && sync() != 0) return traits_type::eof();
    return c;
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::streamsize put = std::streambuf::xsputn(s, n);
    if (lines_ && std::find(s, s + put, '\n') != s + put && sync() != 0) return 0;
    return put;
  }

  int sync() override {
    const char* at = pbase();
    while (at < pptr() && error_ == 0) {
      const ssize_t put = write(STDOUT_FILENO, at, static_cast<std::size_t>(pptr() - at));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0)
        error_ = errno;
      else
        at += put;
    }
    Empty();
    return error_ == 0 ? 0 : -1;
  }

 private:
  void Empty() { setp(g_outputBuffer, g_outputBuffer + sizeof g_outputBuffer); }

  bool lines_;
  int error_ = 0;
};

}  // namespace

int RunOnStandardStreams(const char* program, int argc, char** argv, ProgramMain main) {
  StandardOutput output;
  std::streambuf* const previous = std::cout.rdbuf(&output);
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  int code = main(arguments, std::cin, std::cout, std::cerr);
  std::cout.flush();
  int error = output.Error();
  std::cout.rdbuf(previous);
  // A library's lines through C's stdout go out before the close too.
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  // Closing tells of a write that the system could not finish (NFS); an output that
  // was closed before the start and took no line is no error.
  if (error == 0 && close(STDOUT_FILENO) != 0 && errno != EBADF) error = errno;
  if (error == 0) return code;
  std::cerr << program << ": standard output: " << std::strerror(error) << '\n';
  return std::max(code, 1);
}

}  // namespace cli
