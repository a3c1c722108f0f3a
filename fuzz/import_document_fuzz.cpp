// The import's document reader on any text: it never aborts, a refusal always says
// why and gives back nothing, and a document it takes comes back the same, records and
// trailing piece, when the export's writer writes it and the reader reads it again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_check.h"
#include "manager/batch/object_document.h"

namespace {

bool Read(const std::string& text, ImportedDocument& document) {
  std::istringstream in(text);
  std::string error;
  const bool read = ReadObjectDocument(in, document, error);
  Require(read == error.empty(), "a refusal without a reason, or a reason without a refusal");
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImportedDocument document;
  if (!Read(std::string(reinterpret_cast<const char*>(data), size), document)) {
    Require(document.Records.empty() && document.TrailingPiece.empty(),
            "a refused document gave records back");
    return 0;
  }
  Require(document.TrailingPiece.size() < kObjectSize, "a trailing piece of a whole record");
  std::ostringstream out;
  DocumentWriter writer(out);
  for (const LanguageObject& object : document.Records) writer.Record(object);
  writer.End(document.TrailingPiece);
  ImportedDocument again;
  Require(Read(out.str(), again), "the export of an imported document is refused");
  Require(again.Records == document.Records && again.TrailingPiece == document.TrailingPiece,
          "the export of an imported document reads back otherwise");
  return 0;
}
