#include "store/language_object.h"

#include <algorithm>

std::string_view LanguageObject::TextView(TextField field) const {
  std::size_t at = static_cast<std::size_t>(field);
  std::size_t length = std::min<std::size_t>(Bytes[at], kObjectSize - at - 1);
  return {reinterpret_cast<const char*>(&Bytes[at + 1]), length};
}

void LanguageObject::SetText(TextField field, std::string_view text) {
  std::size_t at = static_cast<std::size_t>(field);
  std::size_t length = std::min(text.size(), kTextCapacity);
  Bytes[at] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, &Bytes[at + 1]);
}

void ClearObject(LanguageObject& object) {
  object.Bytes.fill(0);
}
