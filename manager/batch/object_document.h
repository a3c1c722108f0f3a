// The JSON document of --export and --import: a format version, the records, and a
// trailing piece when the file has one. Both ways go record by record, so neither
// the document nor the file is ever held whole.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/language_object.h"

// Writes the document as the records come, laid out as a whole document's dump(2).
class DocumentWriter {
 public:
  explicit DocumentWriter(std::ostream& out);
  void Record(const LanguageObject& object);
  // Ends the document: the piece, when not empty, and the closing lines.
  void End(std::string_view trailingPiece);

 private:
  std::ostream& out_;
  bool anyRecord_ = false;
};

struct ImportedDocument {
  std::vector<LanguageObject> Records;
  std::string TrailingPiece;
};

// Reads the whole document before giving anything back. False with a reason that
// names the member, as "records[1].language: ...", or what is wrong with the text.
// A missing or non-array "records" is refused; only "records": [] is no records.
bool ReadObjectDocument(std::istream& in, ImportedDocument& document, std::string& error);
