#include <algorithm>
#include <new>
#include <unordered_set>
#include <vector>

#include "manager/batch/document_members.h"
#include "manager/batch/hex_bytes.h"
#include "manager/batch/object_document.h"
#include "manager/batch/record_json.h"
#include "platform/escaped_text.h"
#include "store/record_reader.h"

namespace {

// More keys than a record's object has; past them a container's keys go in a set.
constexpr std::size_t kFewKeys = 16;

// Reads the document as it is parsed: the small top-level members are built whole,
// each record is built, checked and handed on as a LanguageObject, then let go. The
// first fault refuses the document and ends the reading there.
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
  // A container being built: the key of the value to come, when an object, and the
  // keys it has, found in constant time however many there are.
  struct Building {
    Json Value;
    std::string Key;
    std::unordered_set<std::string> Keys;  // once the object has more than a few
    bool IsNewKey(const std::string& name);
  };

  bool Value(Json value) { return Place(std::move(value), false); }
  bool Open(Json container);
  bool Close();
  // A value starts: at the top, as a member, as a record, or inside one being built.
  bool Place(Json&& value, bool container);
  void Start(Json&& container);
  void AddToParent(Json&& value);
  void Built(Json&& value);
  bool Going() const { return refusal_.empty() && document_.TakeError == 0; }
  bool Refuse(const std::string& reason) {
    refusal_ = reason;
    return false;
  }
  // Where the key name of the object being built stands, as "records[2].flags.name".
  std::string PathTo(const std::string& name) const;
  std::string RecordPath() const {
    return std::string(kRecordsMember) + "[" + std::to_string(document_.RecordCount) + "]";
  }

  const RecordTaker& take_;
  ImportedDocument& document_;
  std::string parseError_;
  std::string refusal_;
  int depth_ = 0;    // containers open
  int skipped_ = 0;  // containers open inside one that stands empty
  bool inRecords_ = false;
  std::unordered_set<std::string> topMembers_;
  std::string member_;  // the top-level member whose value comes next
  Root root_ = Root::TopMember;
  std::vector<Building> building_;  // outermost first
};

bool DocumentHandler::key(string_t& name) {
  if (skipped_ > 0) return true;
  if (depth_ == 1) {
    if (!topMembers_.insert(name).second) return Refuse(Escaped(name) + ": duplicate member");
    if (name != kVersionMember && name != kRecordsMember && name != kPieceMember)
      return Refuse(Escaped(name) + ": unknown member");
    member_ = name;
    return true;
  }
  const bool record = root_ == Root::Record;
  if (record && building_.size() == 1 && !IsRecordMember(name))
    return Refuse(Escaped(PathTo(name)) + ": unknown member");
  Building& object = building_.back();
  if (!object.IsNewKey(name)) return Refuse(Escaped(PathTo(name)) + ": duplicate member");
  object.Key = name;
  return true;
}

// Made only for a refusal: a path for every key would cost the square of the depth.
std::string DocumentHandler::PathTo(const std::string& name) const {
  std::string path = (root_ == Root::Record ? RecordPath() : member_) + ".";
  for (std::size_t level = 1; level < building_.size(); ++level)
    path += building_[level - 1].Key + ".";
  return path + name;
}

// A record's few keys are looked along, which costs no allocation; an object of many
// keys gets a set, so that a document of a million keys is read in linear time.
bool DocumentHandler::Building::IsNewKey(const std::string& name) {
  const auto& members = Value.get_ref<const Json::object_t&>();
  if (Keys.empty() && members.size() < kFewKeys)
    return std::none_of(members.begin(), members.end(),
                        [&name](const auto& member) { return member.first == name; });
  if (Keys.empty())
    for (const auto& member : members) Keys.insert(member.first);
  return Keys.insert(name).second;
}

bool DocumentHandler::Open(Json container) {
  ++depth_;
  // Past a record's members and their flags or bytes, and inside a top-level member,
  // only a single value is right: a container there stands empty for what it holds,
  // so that a record nested a million deep costs no memory for its depth.
  const std::size_t deepest = root_ == Root::Record ? 2 : 1;
  if (skipped_ > 0 || building_.size() >= deepest) {
    if (skipped_++ == 0) AddToParent(std::move(container));
    return true;
  }
  return Place(std::move(container), true);
}

bool DocumentHandler::Close() {
  --depth_;
  if (skipped_ > 0) {
    --skipped_;
    return true;
  }
  if (!building_.empty()) {
    Json done = std::move(building_.back().Value);
    building_.pop_back();
    if (building_.empty())
      Built(std::move(done));
    else
      AddToParent(std::move(done));
    return Going();
  }
  if (inRecords_ && depth_ == 1) inRecords_ = false;
  return true;
}

bool DocumentHandler::Place(Json&& value, bool container) {
  if (skipped_ > 0) return true;
  if (!building_.empty()) {
    if (container)
      Start(std::move(value));
    else
      AddToParent(std::move(value));
    return true;
  }
  if (depth_ == (container ? 1 : 0))  // the document itself
    return value.is_object() || Refuse("not a JSON object with \"records\"");
  const bool topValue = depth_ == (container ? 2 : 1) && !inRecords_;
  if (topValue && member_ == kRecordsMember) {
    if (!value.is_array()) return Refuse(std::string(kRecordsMember) + ": not an array");
    inRecords_ = true;
    return true;
  }
  // No record is built past what positions count.
  if (!topValue && document_.RecordCount >= kMostRecords)
    return Refuse(std::string(kRecordsMember) + ": more records than a file can count");
  root_ = topValue ? Root::TopMember : Root::Record;
  if (container) {
    Start(std::move(value));
    return true;
  }
  Built(std::move(value));
  return Going();
}

// An object gets room for a record's members at once, not by growing.
void DocumentHandler::Start(Json&& container) {
  if (container.is_object())
    static_cast<Json::object_t::Container&>(container.get_ref<Json::object_t&>()).reserve(kFewKeys);
  building_.push_back({std::move(container), {}, {}});
}

void DocumentHandler::AddToParent(Json&& value) {
  Building& parent = building_.back();
  if (!parent.Value.is_object()) return parent.Value.push_back(std::move(value));
  // The key is new, so it goes at the end without the ordered map's search.
  auto& members = static_cast<Json::object_t::Container&>(parent.Value.get_ref<Json::object_t&>());
  members.emplace_back(std::move(parent.Key), std::move(value));
}

void DocumentHandler::Built(Json&& value) {
  std::string error;
  if (root_ == Root::Record) {
    LanguageObject object;
    if (!RecordFromJson(value, object, error)) {
      Refuse(RecordPath() + "." + error);
      return;
    }
    document_.TakeError = take_(object);
    ++document_.RecordCount;
    return;
  }
  if (member_ == kVersionMember) {
    if (value != kFormatVersion)
      Refuse(std::string(kVersionMember) + ": only " + std::to_string(kFormatVersion) +
             " is known");
    return;
  }
  if (!value.is_string() || !FromHex(value.get<std::string>(), document_.TrailingPiece))
    Refuse(std::string(kPieceMember) + ": not a string of hex digits");
  else if (document_.TrailingPiece.size() >= kObjectSize)
    Refuse(std::string(kPieceMember) + ": a whole record or more");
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
