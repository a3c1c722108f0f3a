// The JSON document of --export and --import: a format version, the records, and a
// trailing piece when the file has one. Both ways go record by record, so neither
// the document nor the file is ever held whole.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "manager/batch/document_source.h"
#include "store/language_object.h"

namespace manager::batch {

// Writes the document as the records come, laid out as a whole document's dump(2),
// through one buffer that is used again for every record.
class DocumentWriter {
 public:
  explicit DocumentWriter(std::ostream& out);
  void Record(const store::LanguageObject& object);
  // Ends the document: the piece, when not empty, and the closing lines.
  void End(std::string_view trailingPiece);

 private:
  void Flush();

  std::ostream& out_;
  std::string buffer_;
  bool anyRecord_ = false;
};

struct ImportedDocument {
  int64_t RecordCount = 0;  // handed on
  std::string TrailingPiece;
  int TakeError = 0;  // what stopped the reading when take failed
};

// Takes a record of the document once it is whole and checked: 0, or an error that
// stops the reading.
using RecordTaker = std::function<int(const store::LanguageObject& object)>;

// Reads the document as it is parsed, handing each record to take in order, so that
// only one record is ever held. True when the whole document is sound; otherwise false
// with a reason that names the member, as "records[1].language: ...", or what is wrong
// with the text (the records taken so far are then to be thrown away). A missing or
// non-array "records" is refused; only "records": [] is no records.
bool ReadObjectDocument(DocumentSource& in, const RecordTaker& take, ImportedDocument& document,
                        std::string& error);

}  // namespace manager::batch
