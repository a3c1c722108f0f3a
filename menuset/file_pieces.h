// A span of a file read in pieces of a bounded size, for copying or checking entries
// of any length without holding them whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/dos_file.h"

namespace menuset {

// Reads count bytes at from, piece by piece, and hands each to use, stopping at the
// first status that is not 0. kDiskReadError when the file ends before the span does.
dos::Error ForEachPiece(
    dos::File& source, int64_t from, int64_t count,
    const std::function<dos::Error(const uint8_t* piece, std::size_t size)>& use);

}  // namespace menuset
