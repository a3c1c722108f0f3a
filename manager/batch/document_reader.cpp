#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cctype>
#include <cstdlib>
#include <new>
#include <unordered_set>

#include "manager/batch/document_members.h"
#include "manager/batch/document_stream.h"
#include "manager/batch/hex_bytes.h"
#include "manager/batch/object_document.h"
#include "manager/batch/record_json.h"
#include "manager/batch/text_codec.h"
#include "platform/escaped_text.h"
#include "store/record_reader.h"

using store::kMostRecords;
using store::kObjectSize;

namespace manager::batch {

namespace {

using Kind = JsonValue::Kind;

// Where the parser stopped, and why.
std::string NotJson(const DocumentStream& in, std::size_t offset, const std::string& fault) {
  const DocumentStream::Place place = in.Where(offset);
  return "not JSON: parse error at line " + std::to_string(place.Line) + ", column " +
         std::to_string(place.Column) + ": " + fault;
}

// What is wrong at the parser's stop, in words that end a sentence.
std::string Fault(const DocumentStream& in, rapidjson::ParseErrorCode code) {
  const auto next = static_cast<unsigned char>(in.Peek());
  // To the parser a '\0' ends the text, wherever it stands.
  if (next == 0 && !in.Ended()) return "a NUL byte";
  if (code == rapidjson::kParseErrorStringEscapeInvalid && next < 0x20)
    return "control character " + CharacterName(next) + " must be escaped";
  std::string words = rapidjson::GetParseError_En(code);
  if (!words.empty() && words.back() == '.') words.pop_back();
  if (!words.empty()) words.front() = static_cast<char>(std::tolower(words.front()));
  return words;
}

// UTF-8 never holds a surrogate's code; the parser lets through a \u escape of a
// low surrogate that no high one comes before.
bool HoldsSurrogate(std::string_view text) {
  for (std::size_t at = text.find('\xED'); at != std::string_view::npos && at + 1 < text.size();
       at = text.find('\xED', at + 1))
    if (static_cast<unsigned char>(text[at + 1]) >= 0xA0) return true;
  return false;
}

// Reads the document as it is parsed: the small top-level members are checked as they
// come, each record is filled straight from the parser's events, checked and handed on,
// and the next one fills the same record again. No JSON value is ever built. The first
// fault refuses the document and ends the reading there.
class DocumentHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentHandler> {
 public:
  using Size = rapidjson::SizeType;

  DocumentHandler(const DocumentStream& in, const RecordTaker& take, ImportedDocument& document)
      : in_(in), take_(take), document_(document) {}

  bool Null() { return Value(JsonValue(Kind::Null)); }
  bool Bool(bool value) { return Value(JsonValue(Kind::Boolean, value)); }
  bool Int(int value) { return Number(value == kFormatVersion); }
  bool Uint(unsigned value) { return Number(value == kFormatVersion); }
  bool Int64(int64_t value) { return Number(value == kFormatVersion); }
  bool Uint64(uint64_t value) { return Number(value == kFormatVersion); }
  bool Double(double value) { return Number(value == kFormatVersion); }
  bool String(const char* text, Size length, bool) {
    return Value(JsonValue(Kind::String, false, std::string_view(text, length)));
  }
  bool StartObject() { return Open(Kind::Object); }
  bool StartArray() { return Open(Kind::Array); }
  bool EndObject(Size) { return Close(); }
  bool EndArray(Size) { return Close(); }
  bool Key(const char* name, Size length, bool);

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
  bool Member(std::string_view name);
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

  const DocumentStream& in_;
  const RecordTaker& take_;
  ImportedDocument& document_;
  std::string refusal_;
  std::string error_;
  int depth_ = 0;
  bool isFormatVersion_ = false;  // of the number just read
  std::unordered_set<std::string> topMembers_;
  std::string member_;  // the top-level member whose value comes next
  RecordFiller record_;
};

// A value's surrogate is refused as a character that has no code, or as no hex digit;
// a name's only once the name is refused, as every name the document may use is known.
bool DocumentHandler::Key(const char* text, Size length, bool) {
  const std::string_view name(text, length);
  if (Member(name)) return true;
  if (HoldsSurrogate(name)) Refuse(NotJson(in_, in_.Tell(), "a \\u escape of a lone surrogate"));
  return false;
}

bool DocumentHandler::Member(std::string_view name) {
  if (depth_ > kInDocument) return record_.Key(name, error_) || RefuseRecord(error_);
  if (!topMembers_.emplace(name).second) return Refuse(Escaped(name) + ": duplicate member");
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
  if (!refusal_.empty()) return refusal_;
  if (!topMembers_.contains(kRecordsMember)) return std::string(kRecordsMember) + ": missing";
  return "";
}

// The parser's stack holds the string being read, the one part of the reading that
// grows with the text: a string past what memory or a length can hold is refused
// rather than crashed on.
class StringStack {
 public:
  void* Malloc(std::size_t size) { return Realloc(nullptr, 0, size); }
  void* Realloc(void* block, std::size_t, std::size_t size) {
    if (size == 0) {
      std::free(block);
      return nullptr;
    }
    void* grown = size < kLongest ? std::realloc(block, size) : nullptr;
    if (grown == nullptr) throw std::bad_alloc();
    return grown;
  }
  static void Free(void* block) { std::free(block); }

 private:
  // Short of where the parser's 32-bit lengths would wrap.
  static constexpr std::size_t kLongest = std::size_t{1} << 31;
};

}  // namespace

// The parser recurses into each container it enters, but the handler refuses every
// container below a record's flags or otherBytes where it starts, so the depth stays
// at four whatever the document nests.
bool ReadObjectDocument(DocumentSource& source, const RecordTaker& take, ImportedDocument& document,
                        std::string& error) {
  document = {};
  DocumentStream in(source);
  in.TakeByteOrderMark();
  DocumentHandler handler(in, take, document);
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, StringStack> reader;
  try {
    const rapidjson::ParseResult parsed =
        reader.Parse<rapidjson::kParseValidateEncodingFlag>(in, handler);
    if (parsed.Code() == rapidjson::kParseErrorTermination)
      error = handler.Refusal();
    else if (parsed.IsError())
      error = NotJson(in, parsed.Offset(), Fault(in, parsed.Code()));
    else if (!in.Ended())  // the document ended at a '\0'
      error = NotJson(in, in.Tell(), Fault(in, parsed.Code()));
    else
      error = handler.Refusal();
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read the document";
  }
  return error.empty() && document.TakeError == 0;
}

}  // namespace manager::batch
