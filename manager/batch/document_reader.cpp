#include <new>
#include <unordered_set>

#include "manager/batch/document_members.h"
#include "manager/batch/hex_bytes.h"
#include "manager/batch/object_document.h"
#include "manager/batch/record_json.h"
#include "platform/escaped_text.h"
#include "store/record_reader.h"

using store::kMostRecords;
using store::kObjectSize;

namespace manager::batch {

namespace {

using Kind = JsonValue::Kind;

// Reads the document as it is parsed: the small top-level members are checked as they
// come, each record is filled straight from the parser's events, checked and handed on,
// and the next one fills the same record again. No JSON value is ever built. The first
// fault refuses the document and ends the reading there.
class DocumentHandler : public nlohmann::json_sax<Json> {
 public:
  DocumentHandler(const RecordTaker& take, ImportedDocument& document)
      : take_(take), document_(document) {}

  bool null() override { return Value(JsonValue(Kind::Null)); }
  bool boolean(bool value) override { return Value(JsonValue(Kind::Boolean, value)); }
  bool number_integer(number_integer_t value) override { return Number(value == kFormatVersion); }
  bool number_unsigned(number_unsigned_t value) override { return Number(value == kFormatVersion); }
  bool number_float(number_float_t value, const string_t&) override {
    return Number(value == kFormatVersion);
  }
  bool string(string_t& value) override { return Value(JsonValue(Kind::String, false, value)); }
  bool binary(binary_t&) override { return Value(JsonValue(Kind::Null)); }
  bool start_object(std::size_t) override { return Open(Kind::Object); }
  bool start_array(std::size_t) override { return Open(Kind::Array); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override;
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // what() starts with the library's own tag in brackets; the rest says where, and
    // ends with what was last read of the document, which may be any length.
    const std::string what = e.what();
    const std::size_t tagEnd = what.find("] ");
    parseError_ = "not JSON: " + Escaped(what.substr(tagEnd == std::string::npos ? 0 : tagEnd + 2));
    return false;
  }

  // After the parse: the reason the document is refused, or empty.
  std::string Refusal() const;

 private:
  // The containers open: the document, the records, a record, its flags or otherBytes.
  static constexpr int kInDocument = 1, kInRecords = 2, kInRecord = 3;

  bool Number(bool isFormatVersion) {
    isFormatVersion_ = isFormatVersion;
    return Value(JsonValue(Kind::Number));
  }
  bool Open(Kind kind) {
    const bool placed = Value(JsonValue(kind));
    ++depth_;
    return placed;
  }
  bool Close();
  bool Value(const JsonValue& value);
  bool TopValue(const JsonValue& value);
  bool RecordStarts(const JsonValue& value);
  bool Refuse(const std::string& reason) {
    refusal_ = reason;
    return false;
  }
  bool RefuseRecord(const std::string& reason) { return Refuse(RecordPath() + "." + reason); }
  std::string RecordPath() const {
    return std::string(kRecordsMember) + "[" + std::to_string(document_.RecordCount) + "]";
  }

  const RecordTaker& take_;
  ImportedDocument& document_;
  std::string parseError_;
  std::string refusal_;
  std::string error_;
  int depth_ = 0;
  bool isFormatVersion_ = false;  // of the number just read
  std::unordered_set<std::string> topMembers_;
  std::string member_;  // the top-level member whose value comes next
  RecordFiller record_;
};

bool DocumentHandler::key(string_t& name) {
  if (depth_ > kInDocument) return record_.Key(name, error_) || RefuseRecord(error_);
  if (!topMembers_.insert(name).second) return Refuse(Escaped(name) + ": duplicate member");
  if (name != kVersionMember && name != kRecordsMember && name != kPieceMember)
    return Refuse(Escaped(name) + ": unknown member");
  member_ = name;
  return true;
}

// Only the records' array and the record's own objects are entered; any other
// container is refused where it starts.
bool DocumentHandler::Value(const JsonValue& value) {
  if (depth_ == 0)
    return value.Type == Kind::Object || Refuse("not a JSON object with \"records\"");
  if (depth_ == kInDocument) return TopValue(value);
  if (depth_ == kInRecords) return RecordStarts(value);
  return record_.Value(value, error_) || RefuseRecord(error_);
}

bool DocumentHandler::TopValue(const JsonValue& value) {
  if (member_ == kRecordsMember)
    return value.Type == Kind::Array || Refuse(std::string(kRecordsMember) + ": not an array");
  if (member_ == kVersionMember)
    return (value.Type == Kind::Number && isFormatVersion_) ||
           Refuse(std::string(kVersionMember) + ": only " + std::to_string(kFormatVersion) +
                  " is known");
  if (value.Type != Kind::String || !FromHex(value.Text, document_.TrailingPiece))
    return Refuse(std::string(kPieceMember) + ": not a string of hex digits");
  return document_.TrailingPiece.size() < kObjectSize ||
         Refuse(std::string(kPieceMember) + ": a whole record or more");
}

bool DocumentHandler::RecordStarts(const JsonValue& value) {
  // No record is read past what positions count.
  if (document_.RecordCount >= kMostRecords)
    return Refuse(std::string(kRecordsMember) + ": more records than a file can count");
  if (value.Type != Kind::Object) return RefuseRecord("record: not an object");
  record_.Begin();
  return true;
}

bool DocumentHandler::Close() {
  --depth_;
  if (depth_ < kInRecords) return true;
  bool whole = false;
  if (!record_.End(error_, whole)) return RefuseRecord(error_);
  if (!whole) return true;
  document_.TakeError = take_(record_.Record());
  ++document_.RecordCount;
  return document_.TakeError == 0;
}

std::string DocumentHandler::Refusal() const {
  if (!parseError_.empty()) return parseError_;
  if (!refusal_.empty()) return refusal_;
  if (!topMembers_.contains(kRecordsMember)) return std::string(kRecordsMember) + ": missing";
  return "";
}

}  // namespace

bool ReadObjectDocument(std::istream& in, const RecordTaker& take, ImportedDocument& document,
                        std::string& error) {
  document = {};
  DocumentHandler handler(take, document);
  try {
    Json::sax_parse(in, &handler);
    error = handler.Refusal();
  } catch (const nlohmann::json::exception& e) {
    error = "not JSON: " + Escaped(e.what());
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read the document";
  }
  return error.empty() && document.TakeError == 0;
}

}  // namespace manager::batch
