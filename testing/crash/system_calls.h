// The file calls of a traced run, read from strace's log (-f -y -xx): each call's
// name, its arguments as strace wrote them and its result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crash {

struct SystemCall {
  std::string Name;
  std::vector<std::string> Arguments;  // as written: decode with the helpers below
  int64_t Result = -1;
};

// The calls of a log, unfinished calls joined with their resumption; failed calls
// are kept (Result < 0).
std::vector<SystemCall> ReadSystemCalls(const std::string& log);

// "\x41\x42" as -xx writes every string: the bytes.
std::string DecodedString(const std::string& argument);

// A descriptor as -y writes it, "3</path>" or "AT_FDCWD</path>": the number (-100
// for AT_FDCWD) and the path.
struct Descriptor {
  int Number = -1;
  std::string Path;
};
std::optional<Descriptor> DecodedDescriptor(const std::string& argument);

// "[1051]" or "1051": the number; nullopt for "NULL".
std::optional<int64_t> DecodedNumber(const std::string& argument);

// The iov_base strings of a writev's array, joined.
std::string DecodedVector(const std::string& argument);

}  // namespace crash
