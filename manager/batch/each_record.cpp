/*
 * Opens the invocation's object file, streams its records through ForEachRecord and then, if
 * asked, picks up the tail; one DOS code runs through these steps, so the first failure skips the
 * rest and is reported once.
 */
#include "manager/batch/each_record.h"

#include "manager/batch/batch_report.h"
#include "store/record_reader.h"

using store::ForEachRecord;
using store::LanguageObject;
using store::RecordReader;

namespace manager::batch {

int ReadEachRecord(const Invocation& invocation, std::ostream& err,
                   const std::function<void(int64_t, const LanguageObject&)>& each,
                   std::string* piece) {
  const std::string& name = invocation.ObjectFileName;
  RecordReader reader;
  int code = reader.OpenCurrent(name);
  if (code == 0)
    code = ForEachRecord(reader, [&each](int64_t position, const LanguageObject& object) {
      // The callback given by the caller returns nothing, so it cannot stop the walk.
      each(position, object);
      return 0;
    });
  if (code == 0 && piece != nullptr) code = reader.ReadTrailingPiece(*piece);
  return code == 0 ? 0 : ReportDosFailure(err, name, code);
}

}  // namespace manager::batch
