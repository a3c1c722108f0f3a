#include "manager/batch/record_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "manager/batch/hex_bytes.h"
#include "manager/batch/text_codec.h"
#include "platform/escaped_text.h"

namespace {

constexpr const char* kFlagsMember = "flags";
constexpr const char* kOtherBytesMember = "otherBytes";
// A run of other bytes goes on over fewer zero bytes than this.
constexpr std::size_t kZeroGapThatEndsARun = 4;

// The bytes that the text and flag members give back on their own.
std::array<bool, kObjectSize> ShownByFields(const LanguageObject& object) {
  std::array<bool, kObjectSize> shown{};
  for (TextField field : kTextFields) {
    const std::size_t at = OffsetOf(field);
    shown[at] = object.StoredLength(field) <= kTextCapacity;
    std::fill_n(&shown[at + 1], object.StoredText(field).size(), true);
  }
  for (FlagField flag : kFlagFields)
    if (!object.IsOddFlagByte(flag)) shown[OffsetOf(flag)] = true;
  return shown;
}

// Each run of other bytes as a member "offset": "hex digits", one a line.
void AppendOtherBytes(std::string& out, const LanguageObject& object) {
  const auto shown = ShownByFields(object);
  auto other = [&](std::size_t at) { return !shown[at] && object.Bytes[at] != 0; };
  bool any = false;
  for (std::size_t at = 0; at < kObjectSize;) {
    if (!other(at)) {
      ++at;
      continue;
    }
    std::size_t end = at + 1;  // one past the last other byte of the run
    for (std::size_t next = end;
         next < kObjectSize && next - end < kZeroGapThatEndsARun && !shown[next]; ++next)
      if (other(next)) end = next + 1;
    char offset[8];
    const auto* bytes = reinterpret_cast<const char*>(&object.Bytes[at]);
    if (!any) out.append(",\n      \"").append(kOtherBytesMember).append("\": {");
    out.append(any ? ",\n        \"" : "\n        \"");
    out.append(offset, std::to_chars(offset, offset + sizeof offset, at).ptr).append("\": \"");
    AppendHex(out, std::string_view(bytes, end - at));
    out += '"';
    any = true;
    at = end;
  }
  if (any) out.append("\n      }");
}

bool Fail(std::string& error, std::string_view member, const std::string& reason) {
  error = Escaped(member) + ": " + reason;  // a document's member names may be any length
  return false;
}

std::string CharacterName(char32_t ch) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
  return name;
}

bool ApplyOtherBytes(const Json& runs, LanguageObject& object, std::string& error) {
  if (!runs.is_object()) return Fail(error, kOtherBytesMember, "not an object");
  for (const auto& [key, value] : runs.items()) {
    const std::string member = std::string(kOtherBytesMember) + "." + key;
    std::size_t at = 0;
    auto [end, failed] = std::from_chars(key.data(), key.data() + key.size(), at);
    std::string bytes;
    if (failed != std::errc() || end != key.data() + key.size() || at >= kObjectSize)
      return Fail(error, member, "not an offset from 0 to 1050");
    if (!value.is_string() || !FromHex(value.get<std::string>(), bytes))
      return Fail(error, member, "not a string of hex digits");
    if (bytes.size() > kObjectSize - at) return Fail(error, member, "runs past the record");
    std::copy(bytes.begin(), bytes.end(), object.Bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return true;
}

// A length byte past 80 lies beneath, in the other bytes: the text it gives is kept
// as long as the member is left as exported.
bool ApplyText(const Json* member, TextField field, LanguageObject& object, std::string& error) {
  const std::string_view name = NameOf(field);
  const std::size_t at = OffsetOf(field);
  if (member == nullptr) {
    object.Bytes[at] = 0;
    return true;
  }
  std::string codes;
  char32_t refused = 0;
  if (!member->is_string()) return Fail(error, name, "not a string");
  if (!Utf8ToCp437(member->get<std::string>(), codes, refused))
    return Fail(error, name, CharacterName(refused) + " has no code page 437 code");
  const uint8_t beneath = object.Bytes[at];
  const bool keptLength =
      beneath > kTextCapacity && codes.size() == std::min<std::size_t>(beneath, RoomAfter(field));
  if (codes.size() > kTextCapacity && !keptLength)
    return Fail(
        error, name,
        std::to_string(codes.size()) + " characters, more than " + std::to_string(kTextCapacity));
  if (!keptLength) object.Bytes[at] = static_cast<uint8_t>(codes.size());
  std::copy(codes.begin(), codes.end(), object.Bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
  return true;
}

bool IsFlagName(std::string_view name) {
  return std::any_of(kFlagFields.begin(), kFlagFields.end(),
                     [name](FlagField flag) { return name == NameOf(flag); });
}

// A set flag keeps a non-zero byte from beneath; a newly set one is 1.
bool ApplyFlags(const Json* flags, LanguageObject& object, std::string& error) {
  if (flags != nullptr && !flags->is_object()) return Fail(error, kFlagsMember, "not an object");
  if (flags != nullptr)
    for (const auto& [name, value] : flags->items()) {
      const std::string member = std::string(kFlagsMember) + "." + name;
      if (!IsFlagName(name)) return Fail(error, member, "unknown flag");
      if (!value.is_boolean()) return Fail(error, member, "not true or false");
    }
  for (FlagField flag : kFlagFields) {
    const bool on = flags != nullptr && flags->value(std::string(NameOf(flag)), false);
    uint8_t& byte = object.Bytes[OffsetOf(flag)];
    byte = on ? std::max<uint8_t>(byte, 1) : 0;
  }
  return true;
}

const Json* Member(const Json& json, std::string_view name) {
  auto found = json.find(name);
  return found == json.end() ? nullptr : &*found;
}

}  // namespace

bool IsRecordMember(std::string_view name) {
  return name == kFlagsMember || name == kOtherBytesMember ||
         std::any_of(kTextFields.begin(), kTextFields.end(),
                     [name](TextField field) { return name == NameOf(field); });
}

void AppendRecordJson(std::string& out, const LanguageObject& object) {
  out.append("    {");
  for (TextField field : kTextFields) {
    out.append(field == kTextFields.front() ? "\n" : ",\n").append("      \"");
    out.append(NameOf(field)).append("\": \"");
    AppendJsonText(out, object.StoredText(field));
    out += '"';
  }
  out.append(",\n      \"").append(kFlagsMember).append("\": {");
  for (FlagField flag : kFlagFields) {
    out.append(flag == kFlagFields.front() ? "\n" : ",\n").append("        \"");
    out.append(NameOf(flag)).append(object.IsSet(flag) ? "\": true" : "\": false");
  }
  out.append("\n      }");
  AppendOtherBytes(out, object);
  out.append("\n    }");
}

bool RecordFromJson(const Json& json, LanguageObject& object, std::string& error) {
  if (!json.is_object()) return Fail(error, "record", "not an object");
  for (const auto& [name, value] : json.items())
    if (!IsRecordMember(name)) return Fail(error, name, "unknown member");
  ClearObject(object);
  if (const Json* other = Member(json, kOtherBytesMember))
    if (!ApplyOtherBytes(*other, object, error)) return false;
  for (TextField field : kTextFields)
    if (!ApplyText(Member(json, NameOf(field)), field, object, error)) return false;
  return ApplyFlags(Member(json, kFlagsMember), object, error);
}
