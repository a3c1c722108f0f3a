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

DocumentSource::int_type DocumentSource::underflow() {
  if (tooLarge_ || readError_ != 0) return traits_type::eof();
  std::size_t got = 0;
  if (stream_ != nullptr) {
    try {
      got = static_cast<std::size_t>(std::max<std::streamsize>(
          0, stream_->sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()))));
    } catch (...) {  // a stream that throws on a failed read
      readError_ = dos::kDiskReadError;
    }
  } else {
    readError_ = file_.ReadOn(buffer_.data(), buffer_.size(), got);
  }
  read_ += static_cast<int64_t>(got);
  tooLarge_ = read_ > kLargestDocument;
  if (got == 0 || tooLarge_) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(buffer_[0]);
}

}  // namespace manager::batch
