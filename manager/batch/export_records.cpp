#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/object_document.h"
#include "store/record_reader.h"

using store::ForEachRecord;
using store::LanguageObject;
using store::RecordReader;

namespace manager::batch {

// Reads on its own, not through ReadEachRecord: the document starts only once the
// file is open, so a file that cannot be read gives no output at all.
int ExportRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& name = invocation.ObjectFileName;
  RecordReader reader;
  if (int code = reader.OpenCurrent(name)) return ReportDosFailure(err, name, code);
  DocumentWriter writer(out);
  std::string piece;
  int code = ForEachRecord(reader, [&writer](int64_t, const LanguageObject& object) {
    writer.Record(object);
    return 0;
  });
  if (code == 0) code = reader.ReadTrailingPiece(piece);
  if (code != 0) return ReportDosFailure(err, name, code);
  writer.End(piece);
  return 0;
}

}  // namespace manager::batch
