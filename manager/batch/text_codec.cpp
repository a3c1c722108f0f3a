#include "manager/batch/text_codec.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace manager::batch {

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

// What each code becomes, ready to be copied out.
struct Encoding {
  char Bytes[7];
  uint8_t Size;
};
using EncodingTable = std::array<Encoding, 256>;

Encoding EncodingOf(std::string_view text) {
  Encoding encoding{};
  text.copy(encoding.Bytes, sizeof encoding.Bytes);
  encoding.Size = static_cast<uint8_t>(text.size());
  return encoding;
}

// A character inside a JSON string as dump() writes it: the quote, the backslash and
// the characters below U+0020 escaped (a short escape where JSON has one, else \u and
// four lower-case digits), the rest as UTF-8.
std::string JsonEscaped(char32_t ch) {
  switch (ch) {
    case U'"':
      return "\\\"";
    case U'\\':
      return "\\\\";
    case U'\b':
      return "\\b";
    case U'\t':
      return "\\t";
    case U'\n':
      return "\\n";
    case U'\f':
      return "\\f";
    case U'\r':
      return "\\r";
    default:
      break;
  }
  if (ch < 0x20) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(ch));
    return escape;
  }
  std::string text;
  utf8::Append(text, ch);
  return text;
}

EncodingTable MakeTable(NulShownAs nul, bool json) {
  EncodingTable table{};
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = code == 0 && nul == NulShownAs::Control ? U'\0' : cp437::ToUnicode(code);
    std::string text;
    utf8::Append(text, ch);
    table[code] = EncodingOf(json ? JsonEscaped(ch) : text);
  }
  return table;
}

void AppendBy(const EncodingTable& table, std::string& out, std::string_view codes) {
  for (char byte : codes) {
    const Encoding& encoding = table[static_cast<uint8_t>(byte)];
    out.append(encoding.Bytes, encoding.Size);
  }
}

}  // namespace

std::string Cp437ToUtf8(std::string_view codes, NulShownAs nul) {
  std::string out;
  out.reserve(codes.size());
  AppendUtf8(out, codes, nul);
  return out;
}

void AppendUtf8(std::string& out, std::string_view codes, NulShownAs nul) {
  static const EncodingTable kGlyphs = MakeTable(NulShownAs::Glyph, false);
  static const EncodingTable kControls = MakeTable(NulShownAs::Control, false);
  AppendBy(nul == NulShownAs::Glyph ? kGlyphs : kControls, out, codes);
}

void AppendJsonText(std::string& out, std::string_view codes) {
  static const EncodingTable kEscaped = MakeTable(NulShownAs::Control, true);
  AppendBy(kEscaped, out, codes);
}

bool Utf8ToCp437(std::string_view utf8, std::string& codes, char32_t& refused) {
  const auto& known = CodesOfGlyphs();
  codes.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    // ASCII, controls included, is its own code: no lookup for the common case.
    if (static_cast<uint8_t>(utf8[at]) < 0x80) {
      codes += utf8[at++];
      continue;
    }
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

std::string CharacterName(char32_t ch) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
  return name;
}

}  // namespace manager::batch
