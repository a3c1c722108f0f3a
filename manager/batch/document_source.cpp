#include "manager/batch/document_source.h"

#include <unistd.h>

#include <cerrno>

#include "platform/dos_errors.h"

int DocumentSource::Open(const std::string& source) {
  standardInput_ = source == "-";
  if (standardInput_) return dos::kOk;
  if (int code = file_.OpenExisting(dos::ResolveName(source), dos::kModeRead)) return code;
  int64_t length = 0;
  if (int code = file_.Length(length)) return code;
  tooLarge_ = length > kLargestDocument;
  return dos::kOk;
}

DocumentSource::int_type DocumentSource::underflow() {
  if (tooLarge_ || readError_ != 0) return traits_type::eof();
  std::size_t got = 0;
  if (standardInput_) {
    ssize_t n = 0;
    while ((n = read(STDIN_FILENO, buffer_.data(), buffer_.size())) < 0 && errno == EINTR) {
    }
    if (n < 0) readError_ = dos::FromErrno(errno);
    got = n > 0 ? static_cast<std::size_t>(n) : 0;
  } else {
    readError_ = file_.ReadAt(read_, buffer_.data(), buffer_.size(), got);
  }
  read_ += static_cast<int64_t>(got);
  tooLarge_ = read_ > kLargestDocument;
  if (got == 0 || tooLarge_) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(buffer_[0]);
}
