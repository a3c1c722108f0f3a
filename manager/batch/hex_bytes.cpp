/*
 * Converts bytes to hex digits and back.
 */
#include "manager/batch/hex_bytes.h"

namespace {

constexpr char kDigits[] = "0123456789abcdef";

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ToHex(std::string_view bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char byte : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and index outside kDigits;
    // unsigned, it gives 14 and 9, "e9".
    const auto value = static_cast<unsigned char>(byte);
    hex += kDigits[value >> 4];
    hex += kDigits[value & 15];
  }
  return hex;
}

bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  // After a bad digit, bytes holds the pairs decoded before it.
  bytes.clear();
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    const int high = DigitValue(hex[at]);
    const int low = DigitValue(hex[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}
