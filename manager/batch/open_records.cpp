/*
 * Opens the object file for reading or for a rewrite and turns a failure into a line on the error
 * stream and an exit code, with one shared limit on the record count.
 */
#include "manager/batch/open_records.h"

#include "manager/batch/batch_report.h"

namespace {

int RefusePastPositions(std::ostream& err, const std::string& name, const RecordReader& reader) {
  // This needs an opened reader, so both callers return on an open error first.
  if (!reader.PastPositions()) return 0;
  return ReportFailure(err, name,
                       std::to_string(reader.Count()) +
                           " records, more than record positions reach (" +
                           std::to_string(kMostRecords) + ")");
}

}  // namespace

int OpenRecords(std::ostream& err, const std::string& name, RecordReader& reader) {
  if (int code = reader.OpenCurrent(name)) return ReportDosFailure(err, name, code);
  return RefusePastPositions(err, name, reader);
}

int BeginRewrite(std::ostream& err, const std::string& name, bool mayCreate,
                 LockedRewrite& rewrite) {
  if (int code = rewrite.Begin(name, mayCreate)) return ReportDosFailure(err, name, code);
  return RefusePastPositions(err, name, rewrite.Old());
}
