/*
 * Copies text one UTF-8 character at a time, replacing what a terminal might act on with a visible
 * name. CharacterLength sets the size of each step, and 0 makes Escaped name a single byte
 * instead.
 */
#include "platform/escaped_text.h"

#include <cstdio>

namespace {

// The length of the UTF-8 character at the start of bytes, or 0 when none starts there.
std::size_t CharacterLength(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                             : lead >= 0xE0                ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                                                           : 0;
  // A sequence cut short counts as no character: E2 95 promises three bytes but has two.
  if (length == 0 || length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80) return 0;
  return length;
}

// The format must take exactly one unsigned; the longest name made here, such as <U+009B>, needs 9
// bytes with its terminator.
std::string Named(const char* format, unsigned value) {
  char name[16];
  std::snprintf(name, sizeof name, format, value);
  return name;
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text.substr(at));
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 0) {
      shown += Named("<0x%02X>", lead);
      // Skips one byte only, so a control right after a broken lead is still caught.
      ++at;
      continue;
    }
    // C1 controls are U+0080 to U+009F: C2 80 to C2 9F.
    const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    // A C1 control's second byte equals its code point: C2 9B is 0x80 + 0x1B = 0x9B.
    if (lead < 0x20 || lead == 0x7F)
      shown += Named("<U+%04X>", lead);
    else if (c1)
      shown += Named("<U+%04X>", static_cast<unsigned char>(text[at + 1]));
    else
      shown.append(text.substr(at, length));
    at += length;
  }
  return shown;
}
