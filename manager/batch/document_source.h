// The document of --import as it is read: a chunk at a time, from a file or from
// standard input, so that the text is never held whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace manager::batch {

// Room for the JSON of the most records a file can count: an export writes a record in
// under 8 KiB (four texts of 80 escaped characters, nine flags, every other byte in
// hex), so no document of them needs more than 16 TiB.
inline constexpr int64_t kLargestDocument = int64_t{1} << 44;

class DocumentSource {
 public:
  // A file, FIFO or pipe by name, or a stream already open (standard input). 0 or a
  // DOS error.
  [[nodiscard]] int Open(const std::string& name);
  [[nodiscard]] int OpenStream(std::streambuf& stream);
  // The next chunk of the text, with a '\0' after it; empty at the end, which comes
  // early after a failed read or past kLargestDocument.
  std::string_view ReadChunk();
  // A file known to be larger than kLargestDocument before anything is read, or a
  // stream that went past it.
  bool TooLarge() const { return tooLarge_; }
  // 0, or the error of a read that failed: the text then ends there.
  int ReadError() const { return readError_; }

 private:
  // Up to n bytes on from the last read.
  std::size_t ReadOn(char* to, std::size_t n);

  dos::File file_;
  std::streambuf* stream_ = nullptr;
  bool tooLarge_ = false;
  int readError_ = 0;
  int64_t read_ = 0;
  std::array<char, (1 << 16) + 1> chunk_{};
};

}  // namespace manager::batch
