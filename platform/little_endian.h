// Numbers as the PC stores them in its files: the least significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>

inline void PutLittleEndian(uint8_t* bytes, uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t GetLittleEndian(const uint8_t* bytes, std::size_t size) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= uint64_t{bytes[i]} << (8 * i);
  return value;
}
