/*
 * Turns text into a printable form in one pass from front to back. Escape takes the next
 * character's length from CharacterLength, has CodePoint decode it, and copies it or writes its
 * number as IsShownRaw decides; a length of 0 makes it name a single byte instead. CodePoint
 * checks nothing itself, so it must be given only what CharacterLength has measured. The two
 * public functions differ just in the limit they pass.
 */
#include "platform/escaped_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The length of the UTF-8 character at the start of bytes, or 0 when none starts there.
std::size_t CharacterLength(std::string_view bytes) {
  // Needs at least one byte, which Escape's loop condition ensures.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                             : lead >= 0xE0                ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                                                           : 0;
  if (length == 0 || length > bytes.size()) return 0;
  // No overlong form, no surrogate half, nothing past U+10FFFF: a terminal may show
  // such bytes as anything.
  const auto second = length > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
  // For example E0 80 AF would decode to U+002F, a slash in disguise; 0x80 is below 0xA0, so it is
  // refused.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
    return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80) return 0;
  return length;
}

char32_t CodePoint(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead;
  // The shift leaves the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  // E2 95 90 gives 2, then 0x95, then 0x2550.
  char32_t point = lead & (0x7F >> character.size());
  for (std::size_t k = 1; k < character.size(); ++k)
    point = (point << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
  return point;
}

struct Range {
  char32_t First, Last;
};

// Unicode's format characters (general category Cf), with the line and paragraph
// separators: none is seen, and each can change how the text around it reads.
constexpr Range kHidden[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsShownRaw(char32_t point) {
  if (point < 0x20 || (point >= 0x7F && point < 0xA0)) return false;
  // The search needs kHidden sorted and free of overlaps: only the range just before the one found
  // can hold the point. U+200B lands in 200B-200F and is hidden, while U+2010 lies past that
  // range's end and is shown.
  const Range* after = std::upper_bound(std::begin(kHidden), std::end(kHidden), point,
                                        [](char32_t p, const Range& r) { return p < r.First; });
  return after == std::begin(kHidden) || point > std::prev(after)->Last;
}

std::string Named(const char* format, unsigned value) {
  char name[16];
  std::snprintf(name, sizeof name, format, value);
  return name;
}

std::string Escape(std::string_view text, std::size_t mostCharacters) {
  std::string shown;
  shown.reserve(std::min(text.size(), mostCharacters));
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    // Tested only while text remains, so exactly 200 characters get no ellipsis and 201 do. The
    // count is of input characters: an escape such as <U+001B> counts as one.
    if (characters == mostCharacters) return shown + "\xE2\x80\xA6";  // …
    const std::size_t length = CharacterLength(text.substr(at));
    if (length == 0) {
      shown += Named("<0x%02X>", static_cast<unsigned char>(text[at]));
      // Steps over one byte only, so the bytes after it are tried afresh: a cut-short E2 95
      // becomes <0xE2><0x95>.
      ++at;
      continue;
    }
    const std::string_view character = text.substr(at, length);
    const char32_t point = CodePoint(character);
    if (IsShownRaw(point))
      shown.append(character);
    else
      shown += Named("<U+%04X>", static_cast<unsigned>(point));
    at += length;
  }
  return shown;
}

}  // namespace

std::string Escaped(std::string_view name) {
  return Escape(name, kLongestShownName);
}

std::string EscapedWhole(std::string_view text) {
  // No string is npos characters long, so the limit is never met.
  return Escape(text, std::string_view::npos);
}
