/*
 * Looks up how a code page 437 byte is shown as Unicode, as a VT100 line-drawing letter or as
 * plain ASCII, and finds the byte for a Unicode character. The tables are indexed by the code less
 * the start of their range, so a character added or dropped shifts the meaning of those after it.
 */
#include "platform/cp437.h"

#include <string_view>

namespace cp437 {
namespace {

// Code 0 shows blank; 255 is the no-break space.
constexpr std::u32string_view kGlyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// ToUnicode indexes with any uint8_t and no check, so the table must cover all 256 codes.
static_assert(kGlyphs.size() == 256);

// VT100 line drawing has single lines only, so double lines fall back to them.
constexpr std::string_view kAcsBoxes = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl0";  // 176-219

constexpr std::string_view kAsciiLow = " oo****.ooomfdd*><|!PS_|^v><L-^v";  // 0-31
constexpr std::string_view kAsciiHigh =                                     // 128-255
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><||/~o..Vn2# ";
static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 128);

}  // namespace

char32_t ToUnicode(uint8_t code) {
  return kGlyphs[code];
}

uint8_t FromUnicode(char32_t ch) {
  // Codes below 128 are not searched, so 'A' gives 0 just as an unknown character does.
  for (int code = 128; code < 256; ++code)
    if (kGlyphs[code] == ch) return static_cast<uint8_t>(code);
  return 0;
}

char AcsLetter(uint8_t code) {
  // Code 201, a double corner, reads index 201 - 176 = 25, which is 'l'.
  if (code >= 176 && code <= 219) return kAcsBoxes[code - 176];
  switch (code) {
    case 4:
      return '`';
    case 7:
    case 249:
    case 250:
      return '~';
    case 24:
      return '-';
    case 25:
      return '.';
    case 26:
      return '+';
    case 27:
      return ',';
    case 156:
      return '}';
    case 227:
      return '{';
    case 241:
      return 'g';
    case 242:
      return 'z';
    case 243:
      return 'y';
    case 248:
      return 'f';
    default:
      return 0;
  }
}

char AsciiLookAlike(uint8_t code) {
  if (code < 32) return kAsciiLow[code];
  // ASCII 127 is a control character, so it cannot pass through as 32-126 do below.
  if (code == 127) return '^';
  if (code > 127) return kAsciiHigh[code - 128];
  return static_cast<char>(code);
}

}  // namespace cp437
