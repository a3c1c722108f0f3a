#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/object_document.h"

int ExportRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  FileContents contents;
  if (int code = LoadCurrentContents(invocation.ObjectFileName, contents))
    return ReportDosFailure(err, invocation.ObjectFileName, code);
  out << ContentsToDocument(contents).dump(2) << '\n';
  return 0;
}
