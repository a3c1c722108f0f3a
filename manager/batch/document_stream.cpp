#include "manager/batch/document_stream.h"

#include <algorithm>
#include <cstring>

namespace manager::batch {

namespace {

// In blocks short enough to count in a byte, which the compiler's vector code adds
// without widening each comparison to a 64-bit count.
int64_t LineEnds(const char* from, const char* to) {
  constexpr std::ptrdiff_t kBlock = 128;
  int64_t count = 0;
  for (; to - from >= kBlock; from += kBlock) {
    uint8_t block = 0;
    for (std::ptrdiff_t at = 0; at < kBlock; ++at) block += from[at] == '\n' ? 1 : 0;
    count += block;
  }
  return count + std::count(from, to, '\n');
}

}  // namespace

// Line ends are counted a chunk at a time, as it is left, so that a refusal can say
// where it stands without the parser counting each character.
void DocumentStream::Refill() {
  if (size_ > 0) {
    lines_ += LineEnds(chunk_, chunk_ + size_);
    if (const void* end = memrchr(chunk_, '\n', size_))
      lineStart_ = taken_ + (static_cast<const Ch*>(end) - chunk_) + 1;
  }
  taken_ += static_cast<int64_t>(size_);
  const std::string_view chunk = source_->ReadChunk();
  chunk_ = chunk.data();
  size_ = chunk.size();
  next_ = chunk_;
  last_ = size_ == 0 ? next_ : next_ + size_ - 1;
  ended_ = size_ == 0;
}

DocumentStream::Place DocumentStream::Where(std::size_t offset) const {
  const auto at = static_cast<int64_t>(std::min(offset, Tell()));
  const Ch* place = at < taken_ ? next_ : chunk_ + (at - taken_);
  const auto before = static_cast<std::size_t>(place - chunk_);
  int64_t start = lineStart_;
  if (const void* end = memrchr(chunk_, '\n', before))
    start = taken_ + (static_cast<const Ch*>(end) - chunk_) + 1;
  return {lines_ + LineEnds(chunk_, place) + 1, taken_ + static_cast<int64_t>(before) - start + 1};
}

}  // namespace manager::batch
