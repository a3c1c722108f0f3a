// The record that art editors put at the end of a piece, after the Ctrl-Z that ends
// the drawing: 128 bytes that begin "SAUCE00", with an optional block of comment lines
// before them. It names the piece and says how wide it is drawn and whether blink
// means a bright background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace menuset {

inline constexpr std::size_t kSauceRecordSize = 128;
// The most a record and its comment block take: "COMNT" and up to 255 lines of 64.
inline constexpr std::size_t kSauceTailSize = kSauceRecordSize + 5 + 255 * 64;

struct SauceRecord {
  // Code page 437, without the blanks and NULs that pad them.
  std::string Title;
  std::string Author;
  std::string Group;
  int Columns = 0;       // the width the art is drawn at, where the record gives one
  bool Ice = false;      // blink gives the bright backgrounds ("non-blink mode")
  std::size_t Size = 0;  // the bytes at the body's end that are the record's
};

// The record that ends bodyEnd, the last bytes of a body (the whole body when it is
// short), if there is one.
std::optional<SauceRecord> FindSauce(std::span<const uint8_t> bodyEnd);

}  // namespace menuset
