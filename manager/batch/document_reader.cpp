#include <algorithm>
#include <new>
#include <set>

#include "manager/batch/document_members.h"
#include "manager/batch/hex_bytes.h"
#include "manager/batch/object_document.h"
#include "manager/batch/record_json.h"
#include "platform/escaped_text.h"
#include "store/record_reader.h"

namespace {

// What is wrong with a document, in the order the reasons are told: a document that
// is wrong in two ways is refused for the first.
enum Fault { kNotAnObject, kTopMember, kVersion, kRecords, kPiece, kFaults };

// Reads the document as it is parsed: the small top-level members are built whole,
// each record is built, checked and handed on as a LanguageObject, then let go, and
// what is past a fault is parsed but not built.
class DocumentHandler : public nlohmann::json_sax<Json> {
 public:
  DocumentHandler(const RecordTaker& take, ImportedDocument& document)
      : take_(take), document_(document) {}

  bool null() override { return Value(Json(nullptr)); }
  bool boolean(bool value) override { return Value(Json(value)); }
  bool number_integer(number_integer_t value) override { return Value(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Value(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Value(Json(value)); }
  bool string(string_t& value) override { return Value(Json(std::move(value))); }
  bool binary(binary_t&) override { return Value(Json()); }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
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
  // Where a value being built goes once whole.
  enum class Root { TopMember, Record };

  bool Value(Json value);
  bool Open(Json container);
  bool Close();
  // A value starts: at the top, as a member, as a record, or inside one being built.
  void Place(Json&& value, bool container);
  void AddToParent(Json&& value);
  void Built(Json&& value);
  void Note(Fault fault, const std::string& reason) {
    if (faults_[fault].empty()) faults_[fault] = reason;
  }
  // A fault that will be told before any fault of a record.
  bool RefusedUpToRecords() const {
    return std::any_of(faults_, faults_ + kRecords + 1, [](const auto& f) { return !f.empty(); });
  }
  std::string RecordPath() const {
    return std::string(kRecordsMember) + "[" + std::to_string(document_.RecordCount) + "]";
  }

  const RecordTaker& take_;
  ImportedDocument& document_;
  std::string parseError_;
  std::string faults_[kFaults];
  int depth_ = 0;     // containers open
  int skipping_ = 0;  // containers open inside a value that is not built
  bool inRecords_ = false;
  std::set<std::string> topMembers_;
  std::string member_;  // the top-level member whose value comes next
  Root root_ = Root::TopMember;
  std::vector<Json> building_;             // the containers being built, outermost first
  std::vector<std::string> buildingKeys_;  // the key of the value to come, per object
};

bool DocumentHandler::key(string_t& name) {
  if (skipping_ > 0) return true;
  if (depth_ == 1) {
    if (!topMembers_.insert(name).second)
      Note(kTopMember, Escaped(name) + ": duplicate member");
    else if (name != kVersionMember && name != kRecordsMember && name != kPieceMember)
      Note(kTopMember, Escaped(name) + ": unknown member");
    member_ = name;
    return true;
  }
  Json& object = building_.back();
  if (object.contains(name)) {
    std::string path = (root_ == Root::Record ? RecordPath() : member_) + ".";
    for (std::size_t level = 1; level < building_.size(); ++level)
      path += buildingKeys_[level - 1] + ".";
    Note(root_ == Root::Record ? kRecords : kTopMember,
         Escaped(path + name) + ": duplicate member");
  }
  buildingKeys_.back() = name;
  return true;
}

bool DocumentHandler::Value(Json value) {
  if (skipping_ == 0) Place(std::move(value), false);
  return document_.TakeError == 0;
}

bool DocumentHandler::Open(Json container) {
  ++depth_;
  if (skipping_ > 0) {
    ++skipping_;
    return true;
  }
  Place(std::move(container), true);
  return true;
}

bool DocumentHandler::Close() {
  --depth_;
  if (skipping_ > 0) {
    --skipping_;
    return true;
  }
  if (!building_.empty()) {
    Json done = std::move(building_.back());
    building_.pop_back();
    buildingKeys_.pop_back();
    if (building_.empty())
      Built(std::move(done));
    else
      AddToParent(std::move(done));
    return document_.TakeError == 0;
  }
  if (inRecords_ && depth_ == 1) inRecords_ = false;
  return true;
}

void DocumentHandler::Place(Json&& value, bool container) {
  const auto skip = [&] {
    if (container) skipping_ = 1;
  };
  if (!building_.empty()) {
    if (container) {
      building_.push_back(std::move(value));
      buildingKeys_.emplace_back();
      return;
    }
    return AddToParent(std::move(value));
  }
  if (depth_ == (container ? 1 : 0)) {  // the document itself
    if (value.is_object()) return;
    Note(kNotAnObject, "not a JSON object with \"records\"");
    return skip();
  }
  const bool topValue = depth_ == (container ? 2 : 1) && !inRecords_;
  if (topValue && member_ == kRecordsMember) {
    if (!value.is_array()) {
      Note(kRecords, std::string(kRecordsMember) + ": not an array");
      return skip();
    }
    inRecords_ = true;
    return;
  }
  if (topValue && member_ != kVersionMember && member_ != kPieceMember) return skip();
  // No record is built once the document is refused, nor past what positions count.
  if (!topValue && document_.RecordCount >= kMostRecords)
    Note(kRecords, std::string(kRecordsMember) + ": more records than a file can count");
  if (!topValue && RefusedUpToRecords()) return skip();
  root_ = topValue ? Root::TopMember : Root::Record;
  if (container) {
    building_.push_back(std::move(value));
    buildingKeys_.emplace_back();
  } else {
    Built(std::move(value));
  }
}

void DocumentHandler::AddToParent(Json&& value) {
  Json& parent = building_.back();
  if (parent.is_object())
    parent[buildingKeys_.back()] = std::move(value);
  else
    parent.push_back(std::move(value));
}

void DocumentHandler::Built(Json&& value) {
  std::string error;
  if (root_ == Root::Record) {
    LanguageObject object;
    if (!RecordFromJson(value, object, error)) return Note(kRecords, RecordPath() + "." + error);
    document_.TakeError = take_(object);
    ++document_.RecordCount;
    return;
  }
  if (member_ == kVersionMember) {
    if (value != kFormatVersion)
      Note(kVersion,
           std::string(kVersionMember) + ": only " + std::to_string(kFormatVersion) + " is known");
    return;
  }
  if (!value.is_string() || !FromHex(value.get<std::string>(), document_.TrailingPiece))
    return Note(kPiece, std::string(kPieceMember) + ": not a string of hex digits");
  if (document_.TrailingPiece.size() >= kObjectSize)
    Note(kPiece, std::string(kPieceMember) + ": a whole record or more");
}

std::string DocumentHandler::Refusal() const {
  if (!parseError_.empty()) return parseError_;
  for (const std::string& fault : faults_)
    if (!fault.empty()) return fault;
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
