#include <iostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/object_document.h"
#include "manager/batch/open_records.h"

int ExportRecords(const Invocation& invocation) {
  const std::string& name = invocation.ObjectFileName;
  RecordReader reader;
  if (int exitCode = OpenRecords(name, reader)) return exitCode;
  DocumentWriter writer(std::cout);
  std::string piece;
  int code = ForEachRecord(reader, [&writer](int64_t, const LanguageObject& object) {
    writer.Record(object);
    return 0;
  });
  if (code == 0) code = reader.ReadTrailingPiece(piece);
  if (code != 0) return ReportDosFailure(name, code);
  writer.End(piece);
  return FinishOutput(0);
}
