/*
 * Turns a language object into an indented JSON object and rebuilds one from parser events.
 * AppendRecordJson writes texts, then flags, then the bytes those two leave unexplained.
 * RecordFiller works the other way: Begin, then a Key before each member's Value, and an End for
 * each object that closes. Other bytes go into the record at once, while text codes and flag bits
 * wait until the record's own End lays them on top, so the members may come in any order.
 */
#include "manager/batch/record_json.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "manager/batch/hex_bytes.h"
#include "manager/batch/text_codec.h"
#include "platform/escaped_text.h"

using store::ClearObject;
using store::FlagField;
using store::kFlagFields;
using store::kObjectSize;
using store::kTextCapacity;
using store::kTextFields;
using store::LanguageObject;
using store::NameOf;
using store::OffsetOf;
using store::RoomAfter;
using store::TextField;

namespace manager::batch {

namespace {

constexpr const char* kFlagsMember = "flags";
constexpr const char* kOtherBytesMember = "otherBytes";
// A run of other bytes goes on over fewer zero bytes than this.
constexpr std::size_t kZeroGapThatEndsARun = 4;

// The bytes that the text and flag members give back on their own.
std::array<bool, kObjectSize> ShownByFields(const LanguageObject& object) {
  // Only a byte that is both unmarked here and non-zero is exported, so a zero byte needs no mark:
  // ClearObject and the laying of the fields account for it.
  std::array<bool, kObjectSize> shown{};
  for (TextField field : kTextFields) {
    const std::size_t at = OffsetOf(field);
    // Assigned rather than or-ed: a long text of an earlier field may already have marked this
    // length byte, yet a length past 80 must still be listed, or the import would refuse the text
    // as too long.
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
    // Three zero bytes are bridged and four are not: 05 00 00 00 07 is the one run "0500000007",
    // but with a fourth zero between them 05 and 07 become two members. A shown byte also ends the
    // run, so no run spells out a byte that a field already gives.
    std::size_t end = at + 1;  // one past the last other byte of the run
    for (std::size_t next = end;
         next < kObjectSize && next - end < kZeroGapThatEndsARun && !shown[next]; ++next)
      if (other(next)) end = next + 1;
    char offset[8];
    const auto* bytes = reinterpret_cast<const char*>(&object.Bytes[at]);
    // The member is opened by the first run found, so a record without other bytes has no
    // "otherBytes" at all. The comma belongs here because the flags' object before it is always
    // written.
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

// Returns false in every case, so that a caller can set the reason and leave in one statement.
bool Fail(std::string& error, std::string_view member, const std::string& reason) {
  error = Escaped(member) + ": " + reason;  // a document's member names may be any length
  return false;
}

// The record's members in the order of Member: the texts, then the two objects.
constexpr std::array<std::string_view, 6> kMemberNames = {
    NameOf(kTextFields[0]), NameOf(kTextFields[1]), NameOf(kTextFields[2]),
    NameOf(kTextFields[3]), kFlagsMember,           kOtherBytesMember};

// Gives names.size() when the name is not there; callers must test for that before using the
// result as an index or a bit number.
template <typename Names>
std::size_t IndexOf(const Names& names, std::string_view name) {
  return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

constexpr std::array<std::string_view, kFlagFields.size()> FlagNames() {
  std::array<std::string_view, kFlagFields.size()> names{};
  for (std::size_t flag = 0; flag < names.size(); ++flag) names[flag] = NameOf(kFlagFields[flag]);
  return names;
}
constexpr auto kFlagNames = FlagNames();

}  // namespace

// The blanks and line ends are spelled out by hand and have to match dump(2) moved in by four,
// which the record tests compare character for character.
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

// Has to run before each record, since the duplicate checks and flag bits would otherwise carry
// over. codes_ may keep old texts: LayTexts reads an entry only when its bit in seen_ is set.
void RecordFiller::Begin() {
  ClearObject(object_);
  member_ = Member::None;
  inside_ = false;
  seen_ = flagsGiven_ = flagsOn_ = 0;
  offsetsSeen_.reset();
  paddedOffsetsSeen_.clear();
}

// What a name means depends on where the parser stands: inside flags it is a flag, inside
// otherBytes an offset, and otherwise a member of the record. The bit masks catch duplicates here,
// before the value is looked at.
bool RecordFiller::Key(std::string_view name, std::string& error) {
  if (inside_ && member_ == Member::Flags) {
    auto member = [name] { return std::string(kFlagsMember) + "." + std::string(name); };
    flag_ = IndexOf(kFlagNames, name);
    if (flag_ == kFlagNames.size()) return Fail(error, member(), "unknown flag");
    if (flagsGiven_ & (1U << flag_)) return Fail(error, member(), "duplicate member");
    flagsGiven_ |= 1U << flag_;
    return true;
  }
  if (inside_) return OffsetKey(name, error);
  const std::size_t index = IndexOf(kMemberNames, name);
  if (index == kMemberNames.size()) return Fail(error, name, "unknown member");
  if (seen_ & (1U << index)) return Fail(error, name, "duplicate member");
  seen_ |= 1U << index;
  // The cast holds only while kMemberNames and the Member enumeration list the same things in the
  // same order.
  member_ = static_cast<Member>(index);
  return true;
}

// An offset is a run of digits; the same offset written with leading zeros is
// another member name, as in any JSON object.
bool RecordFiller::OffsetKey(std::string_view name, std::string& error) {
  key_.assign(kOtherBytesMember).append(".").append(name);
  auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), offset_);
  const bool padded = name.size() > 1 && name.front() == '0';
  // The range is tested before offsetsSeen_ is consulted, because the bitset has just kObjectSize
  // bits and test throws beyond them.
  const bool duplicate =
      padded ? !paddedOffsetsSeen_.emplace(name).second
             : failed == std::errc() && offset_ < kObjectSize && offsetsSeen_.test(offset_);
  if (duplicate) return Fail(error, key_, "duplicate member");
  if (failed != std::errc() || end != name.data() + name.size() || offset_ >= kObjectSize)
    return Fail(error, key_, "not an offset from 0 to 1050");
  if (!padded) offsetsSeen_.set(offset_);
  return true;
}

bool RecordFiller::Value(const JsonValue& value, std::string& error) {
  if (inside_ && member_ == Member::Flags) return FlagValue(value, error);
  if (inside_) return OtherBytesValue(value, error);
  // Flags and otherBytes accept nothing but scalars within, so objects nest one level deep at most
  // and the single inside_ bit is enough for End to tell which object closes.
  if (member_ == Member::Flags || member_ == Member::OtherBytes) {
    if (value.Type != JsonValue::Kind::Object)
      return Fail(error, kMemberNames[static_cast<std::size_t>(member_)], "not an object");
    inside_ = true;
    return true;
  }
  return TextValue(value, error);
}

bool RecordFiller::TextValue(const JsonValue& value, std::string& error) {
  const std::size_t index = static_cast<std::size_t>(member_);
  char32_t refused = 0;
  if (value.Type != JsonValue::Kind::String)
    return Fail(error, kMemberNames[index], "not a string");
  // The codes are only stored here. Whether more than 80 are allowed depends on the length byte
  // beneath, which otherBytes may still bring later.
  if (!Utf8ToCp437(value.Text, codes_[index], refused))
    return Fail(error, kMemberNames[index], CharacterName(refused) + " has no code page 437 code");
  return true;
}

bool RecordFiller::FlagValue(const JsonValue& value, std::string& error) {
  if (value.Type != JsonValue::Kind::Boolean)
    return Fail(error, std::string(kFlagsMember) + "." + std::string(kFlagNames[flag_]),
                "not true or false");
  // A false leaves no bit, so LayFlags treats it just like a flag that was not given: both become
  // 0.
  if (value.Boolean) flagsOn_ |= 1U << flag_;
  return true;
}

bool RecordFiller::OtherBytesValue(const JsonValue& value, std::string& error) {
  if (value.Type != JsonValue::Kind::String || !FromHex(value.Text, bytes_))
    return Fail(error, key_, "not a string of hex digits");
  // The subtraction cannot wrap, since OffsetKey let through only offsets below kObjectSize. At
  // offset 1050 one byte fits and two are refused. Where two runs overlap, the later one in the
  // document wins.
  if (bytes_.size() > kObjectSize - offset_) return Fail(error, key_, "runs past the record");
  std::copy(bytes_.begin(), bytes_.end(),
            object_.Bytes.begin() + static_cast<std::ptrdiff_t>(offset_));
  return true;
}

bool RecordFiller::End(std::string& error, bool& whole) {
  whole = !inside_;
  inside_ = false;
  if (!whole) return true;
  // Texts go before flags because a kept long text can reach into the flag bytes; the flags then
  // have the last word there.
  if (!LayTexts(error)) return false;
  LayFlags();
  return true;
}

// A length byte past 80 lies beneath, in the other bytes: the text it gives is kept
// as long as the member is left as exported.
bool RecordFiller::LayTexts(std::string& error) {
  for (std::size_t index = 0; index < kTextFields.size(); ++index) {
    const TextField field = kTextFields[index];
    const std::size_t at = OffsetOf(field);
    if (!(seen_ & (1U << index))) {
      // A text not given becomes empty, but bytes from otherBytes behind its length stay.
      object_.Bytes[at] = 0;
      continue;
    }
    const std::string& codes = codes_[index];
    const uint8_t beneath = object_.Bytes[at];
    // For example, accessCode at 953 has room for 97 characters. With 200 beneath, a text of 97 is
    // taken as unedited and 200 stays; one of 96 is refused as over 80, and one of 50 gets the
    // length 50.
    const bool keptLength =
        beneath > kTextCapacity && codes.size() == std::min<std::size_t>(beneath, RoomAfter(field));
    if (codes.size() > kTextCapacity && !keptLength)
      return Fail(
          error, kMemberNames[index],
          std::to_string(codes.size()) + " characters, more than " + std::to_string(kTextCapacity));
    if (!keptLength) object_.Bytes[at] = static_cast<uint8_t>(codes.size());
    std::copy(codes.begin(), codes.end(),
              object_.Bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
  }
  return true;
}

// A set flag keeps a non-zero byte from beneath; a newly set one is 1.
void RecordFiller::LayFlags() {
  for (std::size_t flag = 0; flag < kFlagFields.size(); ++flag) {
    uint8_t& byte = object_.Bytes[OffsetOf(kFlagFields[flag])];
    // With 5 beneath, a set flag stays 5 and a cleared one becomes 0; with 0 beneath, a set flag
    // becomes 1.
    byte = flagsOn_ & (1U << flag) ? std::max<uint8_t>(byte, 1) : 0;
  }
}

}  // namespace manager::batch
