// The 1051-byte language object record of langfile.dat.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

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

constexpr std::size_t OffsetOf(TextField field) {
  return static_cast<std::size_t>(field);
}
constexpr std::size_t OffsetOf(FlagField flag) {
  return static_cast<std::size_t>(flag);
}

enum class FieldKind : uint8_t { Text, Flag };

// One field as it lies in the record.
struct FieldLayout {
  std::string_view Name;  // as the command line and its documents call it
  std::size_t Offset;
  FieldKind Kind;
  std::size_t Width;  // bytes: a text's length byte and its characters, or a flag's one
};

inline constexpr std::size_t kTextWidth = 1 + kTextCapacity;

// Every field, in record order.
inline constexpr std::array<FieldLayout, 13> kRecordLayout = {{
    {"description", OffsetOf(TextField::Description), FieldKind::Text, kTextWidth},
    {"language", OffsetOf(TextField::Language), FieldKind::Text, kTextWidth},
    {"menuPath", OffsetOf(TextField::MenuPath), FieldKind::Text, kTextWidth},
    {"accessCode", OffsetOf(TextField::AccessCode), FieldKind::Text, kTextWidth},
    {"ascii8bit", OffsetOf(FlagField::Ascii8Bit), FieldKind::Flag, 1},
    {"ansi", OffsetOf(FlagField::Ansi), FieldKind::Flag, 1},
    {"avatar", OffsetOf(FlagField::Avatar), FieldKind::Flag, 1},
    {"vt52", OffsetOf(FlagField::Vt52), FieldKind::Flag, 1},
    {"atari", OffsetOf(FlagField::Atari), FieldKind::Flag, 1},
    {"vt100", OffsetOf(FlagField::Vt100), FieldKind::Flag, 1},
    {"iemsi", OffsetOf(FlagField::Iemsi), FieldKind::Flag, 1},
    {"naplps", OffsetOf(FlagField::Naplps), FieldKind::Flag, 1},
    {"ripscrip", OffsetOf(FlagField::RipScrip), FieldKind::Flag, 1},
}};

struct ByteRange {
  std::size_t First, Last;  // both inside the range
};

// Bytes that are carried unchanged and never interpreted; zero in a cleared record.
inline constexpr std::array<ByteRange, 3> kReservedRanges = {
    {{243, 952}, {1034, 1036}, {1046, 1050}}};

constexpr bool IsReservedByte(std::size_t at) {
  for (const ByteRange& range : kReservedRanges)
    if (at >= range.First && at <= range.Last) return true;
  return false;
}

namespace record_layout {

// The fields and the reserved ranges cover every byte of the record exactly once.
constexpr bool TilesTheRecord() {
  std::array<int, kObjectSize> owners{};
  for (const FieldLayout& field : kRecordLayout)
    for (std::size_t at = field.Offset; at < field.Offset + field.Width; ++at)
      if (at >= kObjectSize || owners[at]++ != 0) return false;
  for (std::size_t at = 0; at < kObjectSize; ++at)
    if (IsReservedByte(at) && owners[at]++ != 0) return false;
  for (int owner : owners)
    if (owner != 1) return false;
  return true;
}

constexpr std::size_t CountOf(FieldKind kind) {
  std::size_t count = 0;
  for (const FieldLayout& field : kRecordLayout) count += field.Kind == kind;
  return count;
}

template <typename Field, FieldKind Kind>
constexpr std::array<Field, CountOf(Kind)> FieldsOf() {
  std::array<Field, CountOf(Kind)> fields{};
  std::size_t next = 0;
  for (const FieldLayout& field : kRecordLayout)
    if (field.Kind == Kind) fields[next++] = static_cast<Field>(field.Offset);
  return fields;
}

}  // namespace record_layout

// The field that holds the byte at, or nothing for a reserved byte.
constexpr const FieldLayout* FieldAt(std::size_t at) {
  for (const FieldLayout& field : kRecordLayout)
    if (at >= field.Offset && at < field.Offset + field.Width) return &field;
  return nullptr;
}

static_assert(record_layout::TilesTheRecord());

// The texts and the flags, each in record order.
inline constexpr auto kTextFields = record_layout::FieldsOf<TextField, FieldKind::Text>();
inline constexpr auto kFlagFields = record_layout::FieldsOf<FlagField, FieldKind::Flag>();

constexpr std::string_view NameOf(TextField field) {
  return FieldAt(OffsetOf(field))->Name;
}
constexpr std::string_view NameOf(FlagField flag) {
  return FieldAt(OffsetOf(flag))->Name;
}

// Characters a text can hold before the record ends.
constexpr std::size_t RoomAfter(TextField field) {
  return kObjectSize - OffsetOf(field) - 1;
}

struct LanguageObject {
  // The record exactly as stored; reserved bytes are carried, never interpreted.
  std::array<uint8_t, kObjectSize> Bytes{};

  uint8_t StoredLength(TextField field) const { return Bytes[OffsetOf(field)]; }
  // The stored text; a length running past the record's end is cut there.
  std::string_view StoredText(TextField field) const;
  std::string Text(TextField field) const { return std::string(StoredText(field)); }
  bool IsEmpty(TextField field) const { return StoredLength(field) == 0; }
  // Stores at most kTextCapacity characters; bytes behind the new length stay.
  void SetText(TextField field, std::string_view text);

  // Any non-zero byte counts as set; SetFlag stores exactly 1 or 0.
  bool IsSet(FlagField flag) const { return Bytes[OffsetOf(flag)] != 0; }
  void SetFlag(FlagField flag, bool on) { Bytes[OffsetOf(flag)] = on ? 1 : 0; }
  // A flag byte the manager never writes: neither 0 nor 1.
  bool IsOddFlagByte(FlagField flag) const { return Bytes[OffsetOf(flag)] > 1; }

  // A record without a Description counts as blank: --compact removes it.
  bool IsBlank() const { return IsEmpty(TextField::Description); }

  bool operator==(const LanguageObject&) const = default;
};
static_assert(sizeof(LanguageObject) == kObjectSize);

// All 1051 bytes to zero: every text empty, every flag clear.
void ClearObject(LanguageObject& object);

}  // namespace store
