// The import's document reader on any text: it never aborts, a refusal always says
// why, and a document it takes comes back the same, records and trailing piece, when
// the export's writer writes it and the reader reads it again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "manager/batch/object_document.h"

using manager::batch::DocumentSource;
using manager::batch::DocumentWriter;
using manager::batch::ImportedDocument;
using manager::batch::ReadObjectDocument;
using store::kObjectSize;
using store::LanguageObject;

namespace {

bool Read(const std::string& text, std::vector<LanguageObject>& records,
          ImportedDocument& document) {
  std::istringstream stream(text);
  DocumentSource in;
  Require(in.OpenStream(*stream.rdbuf()) == 0, "a string stream that cannot be read");
  std::string error;
  const bool read = ReadObjectDocument(
      in,
      [&records](const LanguageObject& object) {
        records.push_back(object);
        return 0;
      },
      document, error);
  Require(read == error.empty(), "a refusal without a reason, or a reason without a refusal");
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<LanguageObject> records;
  ImportedDocument document;
  if (!Read(std::string(reinterpret_cast<const char*>(data), size), records, document)) return 0;
  Require(document.RecordCount == static_cast<int64_t>(records.size()),
          "the count is not of the records handed on");
  Require(document.TrailingPiece.size() < kObjectSize, "a trailing piece of a whole record");
  std::ostringstream out;
  DocumentWriter writer(out);
  for (const LanguageObject& object : records) writer.Record(object);
  writer.End(document.TrailingPiece);
  std::vector<LanguageObject> recordsAgain;
  ImportedDocument again;
  Require(Read(out.str(), recordsAgain, again), "the export of an imported document is refused");
  Require(recordsAgain == records && again.TrailingPiece == document.TrailingPiece,
          "the export of an imported document reads back otherwise");
  return 0;
}
