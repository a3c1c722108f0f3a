/*
 * Reads and writes the record's length-prefixed texts without running past its end.
 */
#include "store/language_object.h"

#include <algorithm>

namespace store {

// The view points into Bytes, so it must not outlive the record. AccessCode has room for 1051 -
// 953 - 1 = 97 characters, even when its length byte says 255.
std::string_view LanguageObject::StoredText(TextField field) const {
  const std::size_t length = std::min<std::size_t>(StoredLength(field), RoomAfter(field));
  return {reinterpret_cast<const char*>(&Bytes[OffsetOf(field) + 1]), length};
}

void LanguageObject::SetText(TextField field, std::string_view text) {
  const std::size_t at = OffsetOf(field);
  const std::size_t length = std::min(text.size(), kTextCapacity);
  Bytes[at] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, &Bytes[at + 1]);
}

void ClearObject(LanguageObject& object) {
  object.Bytes.fill(0);
}

}  // namespace store
