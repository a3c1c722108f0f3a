/*
 * Writes the export document piece by piece, so that no more than one record's JSON is held at a
 * time. The constructor opens the object, Record may follow any number of times, and End must come
 * last to close it.
 */
#include "manager/batch/document_members.h"
#include "manager/batch/hex_bytes.h"
#include "manager/batch/object_document.h"
#include "manager/batch/record_json.h"

namespace {

// A record's own dump(2), each line moved in by the two levels it stands at.
std::string Indented(const std::string& dump) {
  std::string out = "    ";
  out.reserve(dump.size() + dump.size() / 8);
  for (char c : dump) {
    out += c;
    if (c == '\n') out += "    ";
  }
  return out;
}

}  // namespace

DocumentWriter::DocumentWriter(std::ostream& out) : out_(out) {
  out_ << "{\n  \"" << kVersionMember << "\": " << kFormatVersion << ",\n  \"" << kRecordsMember
       << "\": [";
}

void DocumentWriter::Record(const LanguageObject& object) {
  // The separator goes before a record, so none trails the last.
  out_ << (anyRecord_ ? ",\n" : "\n") << Indented(RecordToJson(object).dump(2));
  anyRecord_ = true;
}

void DocumentWriter::End(std::string_view trailingPiece) {
  out_ << (anyRecord_ ? "\n  ]" : "]");
  if (!trailingPiece.empty())
    out_ << ",\n  \"" << kPieceMember << "\": \"" << ToHex(trailingPiece) << '"';
  out_ << "\n}\n";
}
