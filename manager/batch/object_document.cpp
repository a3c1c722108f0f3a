/*
 * Turns the contents of an object file into one JSON document and back. Reading parses the text,
 * refuses unknown top-level members, and then takes the version, the records and the trailing
 * piece in that order. The first failure ends the reading, and its reason names the member at
 * fault.
 */
#include "manager/batch/object_document.h"

#include "manager/batch/hex_bytes.h"

namespace {

constexpr int kFormatVersion = 1;
constexpr const char* kVersionMember = "formatVersion";
constexpr const char* kRecordsMember = "records";
constexpr const char* kPieceMember = "trailingPiece";

// Returns false so that a reader can set the reason and leave in one statement.
bool Fail(std::string& error, const std::string& reason) {
  error = reason;
  return false;
}

bool ReadVersion(const Json& document, std::string& error) {
  auto version = document.find(kVersionMember);
  // A document without a version is accepted, so one written by hand need not state it.
  if (version == document.end() || *version == kFormatVersion) return true;
  return Fail(error, std::string(kVersionMember) + ": only " + std::to_string(kFormatVersion) +
                         " is known");
}

bool ReadRecords(const Json& document, FileContents& contents, std::string& error) {
  auto records = document.find(kRecordsMember);
  if (records == document.end()) return true;
  if (!records->is_array()) return Fail(error, std::string(kRecordsMember) + ": not an array");
  contents.Records.resize(records->size());
  // RecordFromJson leaves a reason that starts inside the record, such as "language: ...", and the
  // prefix makes it "records[1].language: ...".
  for (std::size_t r = 0; r < records->size(); ++r)
    if (!RecordFromJson((*records)[r], contents.Records[r], error))
      return Fail(error, std::string(kRecordsMember) + "[" + std::to_string(r) + "]." + error);
  return true;
}

bool ReadPiece(const Json& document, FileContents& contents, std::string& error) {
  auto piece = document.find(kPieceMember);
  if (piece == document.end()) return true;
  if (!piece->is_string() || !FromHex(piece->get<std::string>(), contents.TrailingPiece))
    return Fail(error, std::string(kPieceMember) + ": not a string of hex digits");
  // A piece must be shorter than a record, or its bytes would count as one more record in the
  // file.
  if (contents.TrailingPiece.size() >= kObjectSize)
    return Fail(error, std::string(kPieceMember) + ": a whole record or more");
  return true;
}

}  // namespace

Json ContentsToDocument(const FileContents& contents) {
  Json document = Json::object();
  document[kVersionMember] = kFormatVersion;
  Json& records = document[kRecordsMember] = Json::array();
  for (const LanguageObject& object : contents.Records) records.push_back(RecordToJson(object));
  if (!contents.TrailingPiece.empty()) document[kPieceMember] = ToHex(contents.TrailingPiece);
  return document;
}

bool DocumentToContents(const std::string& text, FileContents& contents, std::string& error) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // what() starts with the library's own tag in brackets; the rest says where.
    const std::string what = e.what();
    const std::size_t tagEnd = what.find("] ");
    return Fail(error, "not JSON: " + what.substr(tagEnd == std::string::npos ? 0 : tagEnd + 2));
  }
  if (!document.is_object()) return Fail(error, "not a JSON object with \"records\"");
  for (const auto& [name, value] : document.items())
    if (name != kVersionMember && name != kRecordsMember && name != kPieceMember)
      return Fail(error, name + ": unknown member");
  // From here on a failure can leave contents partly filled, so callers may use them only after
  // true.
  contents = {};
  return ReadVersion(document, error) && ReadRecords(document, contents, error) &&
         ReadPiece(document, contents, error);
}
