/*
 * Hands out the document in chunks, from a file or an open stream, whichever was opened. Once a
 * read fails or the text grows too large, each further chunk is empty.
 */
#include "manager/batch/document_source.h"

#include <algorithm>

#include "platform/dos_errors.h"

namespace manager::batch {

int DocumentSource::Open(const std::string& name) {
  if (int code = file_.OpenInput(name)) return code;
  int64_t length = 0;
  if (int code = file_.Length(length)) return code;
  tooLarge_ = length > kLargestDocument;
  return dos::kOk;
}

int DocumentSource::OpenStream(std::streambuf& stream) {
  stream_ = &stream;
  return dos::kOk;
}

std::string_view DocumentSource::ReadChunk() {
  // One byte is held back for the '\0': of 65537, at most 65536 are read.
  const std::size_t got =
      tooLarge_ || readError_ != 0 ? 0 : ReadOn(chunk_.data(), chunk_.size() - 1);
  chunk_[got] = '\0';
  return {chunk_.data(), got};
}

std::size_t DocumentSource::ReadOn(char* to, std::size_t n) {
  std::size_t got = 0;
  if (stream_ != nullptr) {
    try {
      got = static_cast<std::size_t>(
          std::max<std::streamsize>(0, stream_->sgetn(to, static_cast<std::streamsize>(n))));
    } catch (...) {  // a stream that throws on a failed read
      readError_ = dos::kDiskReadError;
    }
  } else {
    readError_ = file_.ReadOn(to, n, got);
  }
  read_ += static_cast<int64_t>(got);
  // This cannot undo a refusal made by Open, as ReadChunk does not come here once tooLarge_ is
  // set.
  tooLarge_ = read_ > kLargestDocument;
  return tooLarge_ ? 0 : got;
}

}  // namespace manager::batch
