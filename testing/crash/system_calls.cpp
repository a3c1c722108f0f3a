/*
 * Reads an strace log into calls, in the order they finished, and decodes their arguments.
 * ReadSystemCalls joins the two halves of a call that was interrupted in the log and gives the
 * whole text to ParseCall, which cuts it into name, arguments and result. Arguments stay as strace
 * wrote them; the user of a call picks the Decoded function that fits each one.
 */
#include "testing/crash/system_calls.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace crash {

namespace {

constexpr std::string_view kUnfinished = " <unfinished ...>";

// The position of the bracket that closes the one at open, skipping quoted strings.
std::size_t ClosingBracket(const std::string& text, std::size_t open) {
  // The four kinds of bracket share one depth and are not matched by kind.
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '(' || c == '[' || c == '{' || c == '<') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}' || c == '>') {
      if (--depth == 0) return i;
    }
  }
  return std::string::npos;
}

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  // Only a comma outside quotes and brackets separates: "3<a>, {x=1, y=2}, 5" gives three
  // arguments.
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = i;
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      current += text.substr(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '[' || c == '{' || c == '<') ++depth;
    if (c == ')' || c == ']' || c == '}' || c == '>') --depth;
    if (c == ',' && depth == 0) {
      arguments.push_back(current);
      current.clear();
      if (i + 1 < text.size() && text[i + 1] == ' ') ++i;
      continue;
    }
    current += c;
  }
  if (!current.empty()) arguments.push_back(current);
  return arguments;
}

std::optional<SystemCall> ParseCall(const std::string& text) {
  SystemCall call;
  const std::size_t open = text.find('(');
  // Lines that start with "---" or "+++" report signals and exits, and may hold brackets without
  // being calls.
  if (open == std::string::npos || text.rfind("---", 0) == 0 || text.rfind("+++", 0) == 0)
    return std::nullopt;
  const std::size_t close = ClosingBracket(text, open);
  if (close == std::string::npos) return std::nullopt;
  call.Name = text.substr(0, open);
  call.Arguments = SplitArguments(text.substr(open + 1, close - open - 1));
  // The search starts at the closing bracket, so "= " inside an argument is not taken for the
  // result. Without a result, or with "?", the call keeps the default one.
  const std::size_t equals = text.find("= ", close);
  if (equals == std::string::npos) return call;
  const std::string result = text.substr(equals + 2);
  if (result.empty() || result[0] == '?') return call;
  // Reading stops at the first character that is not part of the number: "4</board/x>" gives 4 and
  // "-1 ENOENT" gives -1. Base 0 also takes hexadecimal.
  call.Result = std::strtoll(result.c_str(), nullptr, 0);
  return call;
}

// "\x41\x42" as -xx writes every string and path, or another backslash escape.
std::string Unescaped(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
    } else if (text[i + 1] == 'x' && i + 3 < text.size()) {
      bytes += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
      // Together with the loop's own step this passes the four characters of "\x41", which became
      // "A".
      i += 3;
    } else {
      bytes += text[++i];
    }
  }
  return bytes;
}

}  // namespace

std::vector<SystemCall> ReadSystemCalls(const std::string& log) {
  std::vector<SystemCall> calls;
  std::map<std::string, std::string> unfinished;  // by process id
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string process = line.substr(0, space);
    std::string text = line.substr(space + 1);
    while (!text.empty() && text[0] == ' ') text.erase(0, 1);
    if (text.size() >= kUnfinished.size() &&
        text.compare(text.size() - kUnfinished.size(), kUnfinished.size(), kUnfinished) == 0) {
      // A process waits in one call at a time, so its id is enough to find the first half again.
      unfinished[process] = text.substr(0, text.size() - kUnfinished.size());
      continue;
    }
    if (text.rfind("<... ", 0) == 0) {
      const std::size_t resumed = text.find("resumed>");
      if (resumed == std::string::npos) continue;
      // The 8 is the length of "resumed>". A first half ending in "3, 0" and the rest ") = 3" make
      // one whole call, listed after those that other processes finished in between.
      text = unfinished[process] + text.substr(resumed + 8);
      unfinished.erase(process);
    }
    if (std::optional<SystemCall> call = ParseCall(text)) calls.push_back(std::move(*call));
  }
  return calls;
}

std::string DecodedString(const std::string& argument) {
  const std::size_t open = argument.find('"');
  // An argument without quotes, such as NULL, gives no bytes.
  if (open == std::string::npos) return "";
  std::size_t close = open + 1;
  while (close < argument.size() && argument[close] != '"')
    close += argument[close] == '\\' ? 2 : 1;
  return Unescaped(argument.substr(open + 1, close - open - 1));
}

std::optional<Descriptor> DecodedDescriptor(const std::string& argument) {
  const std::size_t open = argument.find('<');
  const std::size_t close = argument.rfind('>');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  Descriptor fd;
  // atoi stops at the bracket, so "3</board>" gives 3 and the path "/board".
  fd.Number = argument.rfind("AT_FDCWD", 0) == 0 ? -100 : std::atoi(argument.c_str());
  fd.Path = Unescaped(argument.substr(open + 1, close - open - 1));
  return fd;
}

std::optional<int64_t> DecodedNumber(const std::string& argument) {
  std::string digits = argument;
  // An offset passed by pointer is shown in brackets, so "[5]" gives 5. NULL gives no value, which
  // differs from an offset of 0.
  if (!digits.empty() && digits[0] == '[') digits = digits.substr(1);
  if (digits.empty() || digits.rfind("NULL", 0) == 0) return std::nullopt;
  return std::strtoll(digits.c_str(), nullptr, 0);
}

std::string DecodedVector(const std::string& argument) {
  std::string bytes;
  for (std::size_t at = argument.find("iov_base="); at != std::string::npos;
       at = argument.find("iov_base=", at + 1)) {
    // The search for a string is kept inside this element's braces, so a base without one adds
    // nothing and does not take the next element's bytes.
    const std::size_t close = ClosingBracket(argument, argument.rfind('{', at));
    bytes += DecodedString(argument.substr(at, close - at));
  }
  return bytes;
}

}  // namespace crash
