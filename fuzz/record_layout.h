// The parts of a language object record that the fuzz targets check byte by byte.
#pragma once

#include <array>
#include <cstddef>

#include "store/language_object.h"

inline constexpr std::array<TextField, 4> kTextFields = {
    TextField::Description, TextField::Language, TextField::MenuPath, TextField::AccessCode};

inline constexpr std::array<FlagField, 9> kFlagFields = {
    FlagField::Ascii8Bit, FlagField::Ansi,  FlagField::Avatar, FlagField::Vt52,    FlagField::Atari,
    FlagField::Vt100,     FlagField::Iemsi, FlagField::Naplps, FlagField::RipScrip};

inline bool IsFlagByte(std::size_t at) {
  return at >= static_cast<std::size_t>(FlagField::Ascii8Bit) &&
         at <= static_cast<std::size_t>(FlagField::RipScrip);
}

// Bytes the manager never interprets: they stay as read, or zero in a cleared record.
inline bool IsReservedByte(std::size_t at) {
  return (at >= 243 && at <= 952) || (at >= 1034 && at <= 1036) || at >= 1046;
}

// Reserved bytes as in before, or all zero; flags as in before, or exactly 0 or 1.
inline bool KeepsRecordPromises(const LanguageObject& before, const LanguageObject& after) {
  bool reservedKept = true;
  bool reservedZero = true;
  for (std::size_t at = 0; at < kObjectSize; ++at) {
    if (IsReservedByte(at)) {
      reservedKept = reservedKept && after.Bytes[at] == before.Bytes[at];
      reservedZero = reservedZero && after.Bytes[at] == 0;
    }
    if (IsFlagByte(at) && after.Bytes[at] != before.Bytes[at] && after.Bytes[at] > 1) return false;
  }
  return reservedKept || reservedZero;
}
