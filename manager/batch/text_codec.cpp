/*
 * Converts text between code page 437 and UTF-8, one character at a time. Encoding looks each code
 * up in the glyph table. Decoding reads a character and finds its code in a reverse map, which is
 * built on first use and then shared, and stops at the first character the map lacks.
 */
#include "manager/batch/text_codec.h"

#include <array>
#include <cstdint>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

// One character from at, which moves past it. A broken sequence gives U+FFFD, which
// has no code, so it is refused like any other character without one.
char32_t NextCharacter(std::string_view utf8, std::size_t& at) {
  const auto lead = static_cast<uint8_t>(utf8[at++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return U'\uFFFD';
  // The mask keeps the lead byte's payload: for E2 82 AC it leaves 2, and the two bytes after it
  // make that 20AC.
  char32_t ch = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= utf8.size() || (static_cast<uint8_t>(utf8[at]) & 0xC0) != 0x80) return U'\uFFFD';
    ch = (ch << 6) | (static_cast<uint8_t>(utf8[at++]) & 0x3F);
  }
  return ch;
}

const std::unordered_map<char32_t, uint8_t>& CodesOfGlyphs() {
  static const std::unordered_map<char32_t, uint8_t> kCodes = [] {
    std::unordered_map<char32_t, uint8_t> map;
    // emplace keeps the first entry for a character. Starting at 1 leaves the blank to code 32,
    // since code 0 has the same glyph.
    for (int code = 1; code < 256; ++code) map.emplace(cp437::ToUnicode(code), code);
    for (char32_t control = 0; control < 32; ++control) map.emplace(control, control);
    map.emplace(U'\x7F', 127);
    return map;
  }();
  return kCodes;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view codes, NulShownAs nul) {
  std::string out;
  out.reserve(codes.size());
  for (char byte : codes) {
    const auto code = static_cast<uint8_t>(byte);
    utf8::Append(out, code == 0 && nul == NulShownAs::Control ? U'\0' : cp437::ToUnicode(code));
  }
  return out;
}

// On failure codes holds what was converted before the refused character.
bool Utf8ToCp437(std::string_view utf8, std::string& codes, char32_t& refused) {
  const auto& known = CodesOfGlyphs();
  codes.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t ch = NextCharacter(utf8, at);
    auto found = known.find(ch);
    if (found == known.end()) {
      refused = ch;
      return false;
    }
    codes += static_cast<char>(found->second);
  }
  return true;
}
