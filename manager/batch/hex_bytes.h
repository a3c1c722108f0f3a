// Bytes as hex digits, for the parts of a file that no field shows.
#pragma once

#include <string>
#include <string_view>

namespace manager::batch {

// Two lower-case digits a byte.
void AppendHex(std::string& out, std::string_view bytes);
// Either case; false on an odd count or a character that is no hex digit.
bool FromHex(std::string_view hex, std::string& bytes);

}  // namespace manager::batch
