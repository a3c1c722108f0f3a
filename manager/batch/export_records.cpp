#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/object_document.h"
#include "store/record_reader.h"

using store::ForEachRecord;
using store::LanguageObject;
using store::RecordReader;
using store::Visit;

namespace manager::batch {

// Reads on its own, not through ReadEachRecord: the document starts only once the
// file is open, so a file that cannot be read gives no output at all.
int ExportRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& name = invocation.ObjectFileName;
  RecordReader reader;
  if (dos::Error code = reader.OpenCurrent(name)) return ReportDosFailure(err, name, code);
  DocumentWriter writer(out);
  std::string piece;
  dos::Error code = ForEachRecord(reader, [&writer](int64_t, const LanguageObject& object) {
    writer.Record(object);
    return Visit::Go;
  });
  if (code == dos::kOk) code = reader.ReadTrailingPiece(piece);
  if (code != dos::kOk) return ReportDosFailure(err, name, code);
  writer.End(piece);
  return 0;
}

}  // namespace manager::batch
