#include "store/sort_key.h"

#include <algorithm>
#include <cstring>

#include "platform/number_text.h"

namespace store {

int TypeNumber(const LanguageObject& object) {
  int type = 0;
  if (!object.IsEmpty(TextField::MenuPath)) type += 1;
  if (!object.IsEmpty(TextField::Language)) type += 2;
  return type;
}

std::string_view SortKeyView(const LanguageObject& object, uint8_t sortOrder) {
  // NumberToText of a type number, which is one digit.
  static constexpr char kTypeDigits[] = "0123";
  switch (sortOrder) {
    case SortOrder::kByLanguage:
      return object.StoredText(TextField::Language);
    case SortOrder::kByMenuName:
      return object.StoredText(TextField::MenuPath);
    default:
      return {kTypeDigits + TypeNumber(object), 1};
  }
}

std::string SortKey(const LanguageObject& object, uint8_t sortOrder) {
  return std::string(SortKeyView(object, sortOrder));
}

bool KeyGreater(std::string_view a, std::string_view b) {
  // memcmp compares as unsigned char, so code page 437 letters above 127 sort last.
  int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (order != 0) return order > 0;
  return a.size() > b.size();
}

}  // namespace store
