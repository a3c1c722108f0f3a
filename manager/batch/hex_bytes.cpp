/*
 * Turns bytes into hex text and back, high half first, so that FromHex restores what AppendHex
 * wrote.
 */
#include "manager/batch/hex_bytes.h"

namespace manager::batch {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void AppendHex(std::string& out, std::string_view bytes) {
  for (char byte : bytes) {
    // Where char is signed, 0xFF shifted without this cast would give a negative index.
    const auto value = static_cast<unsigned char>(byte);
    out += kDigits[value >> 4];
    out += kDigits[value & 15];
  }
}

bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  // A bad digit further on leaves the bytes decoded so far: "5a0g" returns false with 0x5A in
  // bytes.
  bytes.clear();
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    const int high = DigitValue(hex[at]);
    const int low = DigitValue(hex[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

}  // namespace manager::batch
