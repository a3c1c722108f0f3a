#include "manager/batch/each_record.h"

#include "manager/batch/batch_report.h"
#include "store/record_reader.h"

using store::ForEachRecord;
using store::LanguageObject;
using store::RecordReader;
using store::Visit;

namespace manager::batch {

int ReadEachRecord(const Invocation& invocation, std::ostream& err,
                   const std::function<void(int64_t, const LanguageObject&)>& each,
                   std::string* piece) {
  const std::string& name = invocation.ObjectFileName;
  RecordReader reader;
  dos::Error code = reader.OpenCurrent(name);
  if (code == dos::kOk)
    code = ForEachRecord(reader, [&each](int64_t position, const LanguageObject& object) {
      each(position, object);
      return Visit::Go;
    });
  if (code == dos::kOk && piece != nullptr) code = reader.ReadTrailingPiece(*piece);
  return code == dos::kOk ? 0 : ReportDosFailure(err, name, code);
}

}  // namespace manager::batch
