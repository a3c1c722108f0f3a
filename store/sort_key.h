// The keys the sorts order records by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/language_object.h"

namespace store {

// The orders the sorts take, numbered as the main menu's sort topics after the first two.
enum SortOrder : uint8_t {
  kByLanguage = 1,  // the Language text
  kByMenuName = 2,  // the MenuPath text
  kByType = 3,      // the type digit
};

// 0 to 3: 1 for a MenuPath, 2 for a Language.
int TypeNumber(const LanguageObject& object);

// Any order other than ByLanguage and ByMenuName sorts by type.
std::string SortKey(const LanguageObject& object, uint8_t sortOrder);
// The same key where it lies in the record (the type digit in a table of its own).
std::string_view SortKeyView(const LanguageObject& object, uint8_t sortOrder);

// Byte order on unsigned codes; a prefix comes before the longer text.
bool KeyGreater(std::string_view a, std::string_view b);

}  // namespace store
