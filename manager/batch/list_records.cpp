#include <iostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/open_records.h"
#include "manager/batch/record_fields.h"
#include "manager/batch/text_codec.h"

namespace {

std::string SetFlagNames(const LanguageObject& object) {
  std::string names;
  for (const NamedFlag& flag : kNamedFlags) {
    if (!object.IsSet(flag.Flag)) continue;
    if (!names.empty()) names += ',';
    names += flag.Name;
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
    for (const NamedText& text : kNamedTexts)
      std::cout << '\t' << Cp437ToUtf8(object.TextView(text.Field));
    std::cout << '\t' << SetFlagNames(object) << '\n';
    return 0;
  });
  if (code != 0) return ReportDosFailure(name, code);
  return FinishOutput(0);
}
