/*
 * Checks that splitting the input never changes the checksum, whether or not a piece ends on a
 * word boundary.
 */
#include "platform/running_checksum.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RunningChecksumTest, PiecesOfAnySizeGiveTheChecksumOfTheWhole) {
  std::vector<uint8_t> bytes(61);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 1);
  RunningChecksum whole;
  whole.Add(bytes.data(), bytes.size());
  for (std::size_t first : {0, 1, 7, 8, 9, 30, 61})
    for (std::size_t second : {0, 3, 8, 13}) {
      if (first + second > bytes.size()) continue;
      RunningChecksum pieces;
      pieces.Add(bytes.data(), first);
      pieces.Add(bytes.data() + first, second);
      pieces.Add(bytes.data() + first + second, bytes.size() - first - second);
      EXPECT_EQ(pieces.Value(), whole.Value()) << first << "+" << second;
    }
  RunningChecksum shorter;
  // The dropped byte is 60 * 37 + 1 = 2221, stored as 173; a zero there would equal the padding
  // and give the same checksum.
  shorter.Add(bytes.data(), bytes.size() - 1);
  EXPECT_NE(shorter.Value(), whole.Value());
}

}  // namespace
