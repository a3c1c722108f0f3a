// The record's fields by the names the command line shows them under.
#pragma once

#include <cstddef>

#include "store/language_object.h"

struct NamedText {
  const char* Name;
  TextField Field;
};

// In record order, which is also the order of --list's columns after the position.
inline constexpr NamedText kNamedTexts[] = {
    {"description", TextField::Description},
    {"language", TextField::Language},
    {"menuPath", TextField::MenuPath},
    {"accessCode", TextField::AccessCode},
};

struct NamedFlag {
  const char* Name;
  FlagField Flag;
};

inline constexpr NamedFlag kNamedFlags[] = {
    {"ascii8bit", FlagField::Ascii8Bit}, {"ansi", FlagField::Ansi},
    {"avatar", FlagField::Avatar},       {"vt52", FlagField::Vt52},
    {"atari", FlagField::Atari},         {"vt100", FlagField::Vt100},
    {"iemsi", FlagField::Iemsi},         {"naplps", FlagField::Naplps},
    {"ripscrip", FlagField::RipScrip},
};

inline std::size_t OffsetOf(TextField field) {
  return static_cast<std::size_t>(field);
}
inline std::size_t OffsetOf(FlagField flag) {
  return static_cast<std::size_t>(flag);
}

// Characters a text can hold before the record ends.
inline std::size_t RoomAfter(TextField field) {
  return kObjectSize - OffsetOf(field) - 1;
}

inline uint8_t StoredLength(const LanguageObject& object, TextField field) {
  return object.Bytes[OffsetOf(field)];
}

// A flag byte the manager never writes: neither 0 nor 1.
inline bool IsOddFlagByte(const LanguageObject& object, FlagField flag) {
  return object.Bytes[OffsetOf(flag)] > 1;
}
