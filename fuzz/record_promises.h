// What the manager promises about a record it has shown or changed, checked byte by byte.
#pragma once

#include <cstddef>

#include "store/language_object.h"

inline bool IsFlagByte(std::size_t at) {
  const store::FieldLayout* field = store::FieldAt(at);
  return field != nullptr && field->Kind == store::FieldKind::Flag;
}

// Reserved bytes as in before, or all zero; flags as in before, or exactly 0 or 1.
inline bool KeepsRecordPromises(const store::LanguageObject& before,
                                const store::LanguageObject& after) {
  bool reservedKept = true;
  bool reservedZero = true;
  for (std::size_t at = 0; at < store::kObjectSize; ++at) {
    if (store::IsReservedByte(at)) {
      reservedKept = reservedKept && after.Bytes[at] == before.Bytes[at];
      reservedZero = reservedZero && after.Bytes[at] == 0;
    }
    if (IsFlagByte(at) && after.Bytes[at] != before.Bytes[at] && after.Bytes[at] > 1) return false;
  }
  return reservedKept || reservedZero;
}
