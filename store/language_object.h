// The 1051-byte language object record of langfile.dat.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kObjectSize = 1051;
// Most characters the manager stores in a text field.
inline constexpr std::size_t kTextCapacity = 80;

// A text field is named by the offset of its length byte.
enum class TextField : uint16_t {
  Description = 0,
  Language = 81,
  MenuPath = 162,
  AccessCode = 953
};

// A flag is named by its byte offset.
enum class FlagField : uint16_t {
  Ascii8Bit = 1037,
  Ansi = 1038,
  Avatar = 1039,
  Vt52 = 1040,
  Atari = 1041,
  Vt100 = 1042,
  Iemsi = 1043,
  Naplps = 1044,
  RipScrip = 1045,
};

struct LanguageObject {
  // The record exactly as stored; reserved bytes are carried, never interpreted.
  std::array<uint8_t, kObjectSize> Bytes{};

  // The stored text; a length running past the record's end is cut there.
  std::string Text(TextField field) const { return std::string(TextView(field)); }
  std::string_view TextView(TextField field) const;
  bool IsEmpty(TextField field) const { return Bytes[static_cast<std::size_t>(field)] == 0; }
  // Stores at most kTextCapacity characters; bytes behind the new length stay.
  void SetText(TextField field, std::string_view text);

  // Any non-zero byte counts as set; SetFlag stores exactly 1 or 0.
  bool IsSet(FlagField flag) const { return Bytes[static_cast<std::size_t>(flag)] != 0; }
  void SetFlag(FlagField flag, bool on) { Bytes[static_cast<std::size_t>(flag)] = on ? 1 : 0; }

  bool operator==(const LanguageObject&) const = default;
};
static_assert(sizeof(LanguageObject) == kObjectSize);

// All 1051 bytes to zero: every text empty, every flag clear.
void ClearObject(LanguageObject& object);
