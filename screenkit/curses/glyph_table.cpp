#include "screenkit/curses/glyph_table.h"

#include <climits>
#include <cwchar>
#include <optional>

#include "platform/cp437.h"

namespace screenkit::curses {

namespace {

// The bytes of ch where the locale shows it in one column.
std::optional<std::string> Encode(char32_t ch) {
  auto wide = static_cast<wchar_t>(ch);
  if (ch >= 128 && wcwidth(wide) != 1) return std::nullopt;
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  std::size_t count = std::wcrtomb(bytes, wide, &state);
  if (count == static_cast<std::size_t>(-1)) return std::nullopt;
  return std::string(bytes, count);
}

}  // namespace

GlyphTable MakeGlyphTable(std::string_view acsc) {
  GlyphTable glyphs;
  for (int code = 0; code < 256; ++code) {
    auto c = static_cast<uint8_t>(code);
    if (std::optional<std::string> bytes = Encode(cp437::ToUnicode(c))) {
      glyphs[code] = {*bytes, false};
      continue;
    }
    char letter = cp437::AcsLetter(c);
    std::size_t at = 0;
    while (letter != 0 && at + 1 < acsc.size() && acsc[at] != letter) at += 2;
    // Some entries (ansi's) draw letters with control bytes, C0 or C1 (0x9b is CSI on
    // most terminals): those are never sent.
    auto drawn = at + 1 < acsc.size() ? static_cast<unsigned char>(acsc[at + 1]) : 0;
    if (letter != 0 && drawn >= 32 && (drawn < 127 || drawn >= 160))
      glyphs[code] = {std::string(1, char(drawn)), true};
    else
      glyphs[code] = {std::string(1, cp437::AsciiLookAlike(c)), false};
  }
  return glyphs;
}

}  // namespace screenkit::curses
