// One language object as a JSON object that reads well and edits by hand, and back.
//
// The texts and flags are members of their own; "otherBytes" holds, by offset, the
// runs of non-zero bytes that they do not show (stale bytes behind a text, reserved
// bytes, flag bytes other than 0 and 1, a length byte past 80), so that a record
// comes back byte for byte. On the way back those bytes lie beneath the fields: an
// edited text or flag wins over them.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <unordered_set>

#include "store/language_object.h"

namespace manager::batch {

// Appends the record as dump(2) lays it out, each line moved in by the two levels a
// record stands at in the document, without a line end after its closing brace.
void AppendRecordJson(std::string& out, const store::LanguageObject& object);

// A JSON value as a parser meets it: a whole scalar, or the start of a container.
struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Object, Array };
  explicit JsonValue(Kind type, bool boolean = false, std::string_view text = {})
      : Type(type), Boolean(boolean), Text(text) {}
  Kind Type;
  bool Boolean;
  std::string_view Text;  // of a string
};

// Fills a record from the parser's events as they come, so that no JSON object is
// built: otherBytes go straight into the record, texts and flags are laid over them
// when the record ends. Each call false at the first fault, with a reason that names
// the member, as "description: ...".
class RecordFiller {
 public:
  void Begin();
  // A member's name, of the record or of its flags or otherBytes.
  bool Key(std::string_view name, std::string& error);
  bool Value(const JsonValue& value, std::string& error);
  // The end of an object: flags, otherBytes or the record. True with the record
  // whole once its own object ends.
  bool End(std::string& error, bool& whole);
  const store::LanguageObject& Record() const { return object_; }

 private:
  enum class Member { Description, Language, MenuPath, AccessCode, Flags, OtherBytes, None };
  bool TextValue(const JsonValue& value, std::string& error);
  bool FlagValue(const JsonValue& value, std::string& error);
  bool OtherBytesValue(const JsonValue& value, std::string& error);
  bool OffsetKey(std::string_view name, std::string& error);
  bool LayTexts(std::string& error);
  void LayFlags();

  store::LanguageObject object_;
  Member member_ = Member::None;  // whose value comes next, or the object it is in
  bool inside_ = false;           // in the flags' or otherBytes' object
  unsigned seen_ = 0;             // the record's members so far, a bit each
  unsigned flagsGiven_ = 0, flagsOn_ = 0;
  std::size_t flag_ = 0;    // the flag whose value comes next
  std::size_t offset_ = 0;  // where the other bytes to come go
  std::string key_;         // the otherBytes member whose value comes next
  std::bitset<store::kObjectSize> offsetsSeen_;
  std::unordered_set<std::string> paddedOffsetsSeen_;  // "007": rare, but not "7"
  std::array<std::string, 4> codes_;                   // each text's codes, when given
  std::string bytes_;
};

}  // namespace manager::batch
