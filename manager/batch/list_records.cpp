#include <iostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/open_records.h"
#include "manager/batch/text_codec.h"

namespace {

std::string SetFlagNames(const LanguageObject& object) {
  std::string names;
  for (FlagField flag : kFlagFields) {
    if (!object.IsSet(flag)) continue;
    if (!names.empty()) names += ',';
    names += NameOf(flag);
  }
  return names;
}

}  // namespace

// The texts come through the glyph table, so neither a tab nor a line end of a
// record can break the columns.
int ListRecords(const Invocation& invocation) {
  const std::string& name = invocation.ObjectFileName;
  RecordReader reader;
  if (int exitCode = OpenRecords(name, reader)) return exitCode;
  const int code = ForEachRecord(reader, [](int64_t position, const LanguageObject& object) {
    std::cout << position;
    for (TextField field : kTextFields) std::cout << '\t' << Cp437ToUtf8(object.StoredText(field));
    std::cout << '\t' << SetFlagNames(object) << '\n';
    return 0;
  });
  if (code != 0) return ReportDosFailure(name, code);
  return FinishOutput(0);
}
