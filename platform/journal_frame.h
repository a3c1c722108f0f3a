// The frame of the journals both programs keep beside their files: the kind's eight
// bytes first, a RunningChecksum of everything before it in the last eight, so that a
// torn or foreign journal is never taken for one of ours.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/little_endian.h"
#include "platform/running_checksum.h"

inline constexpr std::size_t kJournalMagicSize = 8;
inline constexpr std::size_t kJournalChecksumSize = 8;

namespace journal_frame {

inline uint64_t ChecksumOf(std::span<const uint8_t> frame) {
  RunningChecksum sum;
  sum.Add(frame.data(), frame.size() - kJournalChecksumSize);
  return sum.Value();
}

}  // namespace journal_frame

// Puts magic (eight bytes) at the start of frame and the checksum at its end.
inline void SealJournalFrame(std::span<uint8_t> frame, std::string_view magic) {
  std::copy_n(magic.begin(), kJournalMagicSize, frame.begin());
  PutLittleEndian(&frame[frame.size() - kJournalChecksumSize], journal_frame::ChecksumOf(frame),
                  kJournalChecksumSize);
}

// True when frame begins with magic and ends with the checksum of what comes before.
inline bool IsSealedJournalFrame(std::span<const uint8_t> frame, std::string_view magic) {
  return frame.size() >= kJournalMagicSize + kJournalChecksumSize &&
         std::equal(magic.begin(), magic.begin() + kJournalMagicSize, frame.begin()) &&
         GetLittleEndian(&frame[frame.size() - kJournalChecksumSize], kJournalChecksumSize) ==
             journal_frame::ChecksumOf(frame);
}
