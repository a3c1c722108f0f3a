// The checksum of the journals both programs keep beside their files: FNV-1a taken
// eight bytes at a time, so that it costs little beside the write it guards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class RunningChecksum {
 public:
  // Bytes added in pieces of any size give the checksum of the whole run.
  void Add(const uint8_t* bytes, std::size_t size) {
    std::size_t i = 0;
    for (; i < size && filled_ != 0; ++i) Take(bytes[i]);
    for (; i + 8 <= size; i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, bytes + i, 8);
      hash_ = Mix(hash_, word);
    }
    for (; i < size; ++i) Take(bytes[i]);
  }
  // A last word of fewer than eight bytes counts as padded with zeros.
  uint64_t Value() const { return filled_ == 0 ? hash_ : Mix(hash_, pending_); }

 private:
  static uint64_t Mix(uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * 0x100000001b3u;
    return hash ^ (hash >> 29);
  }
  // Byte by byte into the pending word, in the order memcpy puts them there.
  void Take(uint8_t byte) {
    std::memcpy(reinterpret_cast<uint8_t*>(&pending_) + filled_, &byte, 1);
    if (++filled_ == 8) {
      hash_ = Mix(hash_, pending_);
      pending_ = 0;
      filled_ = 0;
    }
  }

  uint64_t hash_ = 0xcbf29ce484222325u;
  uint64_t pending_ = 0;
  std::size_t filled_ = 0;
};
