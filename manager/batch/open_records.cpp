#include "manager/batch/open_records.h"

#include "manager/batch/batch_report.h"

namespace {

int RefusePastPositions(const std::string& name, const RecordReader& reader) {
  if (!reader.PastPositions()) return 0;
  return ReportFailure(name, std::to_string(reader.Count()) +
                                 " records, more than record positions reach (" +
                                 std::to_string(kMostRecords) + ")");
}

}  // namespace

int OpenRecords(const std::string& name, RecordReader& reader) {
  if (int code = reader.OpenCurrent(name)) return ReportDosFailure(name, code);
  return RefusePastPositions(name, reader);
}

int BeginRewrite(const std::string& name, bool mayCreate, LockedRewrite& rewrite) {
  if (int code = rewrite.Begin(name, mayCreate)) return ReportDosFailure(name, code);
  return RefusePastPositions(name, rewrite.Old());
}
