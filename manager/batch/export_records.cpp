#include <iostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/object_document.h"

int ExportRecords(const Invocation& invocation) {
  FileContents contents;
  if (int code = LoadCurrentContents(invocation.ObjectFileName, contents))
    return ReportDosFailure(invocation.ObjectFileName, code);
  std::cout << ContentsToDocument(contents).dump(2) << '\n';
  return FinishOutput(0);
}
