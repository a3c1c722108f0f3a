// Texts of a record, which are code page 437, as UTF-8 and back.
#pragma once

#include <string>
#include <string_view>

namespace manager::batch {

// How code 0 is shown: as its glyph (a blank, like code 32) or as U+0000, which
// keeps it apart from a blank where the text must come back byte for byte.
enum class NulShownAs { Glyph, Control };

// Every code as the glyph of the kit's table, so no control byte comes out raw.
std::string Cp437ToUtf8(std::string_view codes, NulShownAs nul = NulShownAs::Glyph);
// The same appended to out, a table lookup a code.
void AppendUtf8(std::string& out, std::string_view codes, NulShownAs nul = NulShownAs::Glyph);
// The glyphs as the inside of a JSON string, escaped as nlohmann's dump() escapes them
// (code 0 is U+0000, so it comes back).
void AppendJsonText(std::string& out, std::string_view codes);

// The glyphs back to their codes; control characters (U+0000-U+001F, U+007F) and
// ASCII stand for themselves. False with the first character that has no code.
bool Utf8ToCp437(std::string_view utf8, std::string& codes, char32_t& refused);
// A character as a message names it: U+20AC.
std::string CharacterName(char32_t ch);

}  // namespace manager::batch
