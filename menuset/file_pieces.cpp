/*
 * Reads a span through one 64 KiB buffer that each read overwrites, so the callback must copy what
 * it wants to keep.
 */
#include "menuset/file_pieces.h"

#include <algorithm>
#include <vector>

#include "platform/dos_errors.h"

namespace menuset {

dos::Error ForEachPiece(
    dos::File& source, int64_t from, int64_t count,
    const std::function<dos::Error(const uint8_t* piece, std::size_t size)>& use) {
  std::vector<uint8_t> piece(64 * 1024);
  for (int64_t done = 0; done < count;) {
    // A count of 150000 gives pieces of 65536, 65536 and 18928 bytes; a count of 0 gives none and
    // kOk.
    std::size_t n = static_cast<std::size_t>(
        std::min<int64_t>(static_cast<int64_t>(piece.size()), count - done));
    std::size_t got = 0;
    if (dos::Error status = source.ReadAt(from + done, piece.data(), n, got); status != dos::kOk)
      return status;
    if (got != n) return dos::kDiskReadError;
    if (dos::Error status = use(piece.data(), n); status != dos::kOk) return status;
    done += static_cast<int64_t>(n);
  }
  return dos::kOk;
}

}  // namespace menuset
