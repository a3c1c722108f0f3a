#include <ostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/text_codec.h"
#include "store/file_contents.h"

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
int ListRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  FileContents contents;
  if (int code = LoadCurrentContents(invocation.ObjectFileName, contents))
    return ReportDosFailure(err, invocation.ObjectFileName, code);
  for (std::size_t position = 0; position < contents.Records.size(); ++position) {
    const LanguageObject& object = contents.Records[position];
    out << position;
    for (TextField field : kTextFields) out << '\t' << Cp437ToUtf8(object.StoredText(field));
    out << '\t' << SetFlagNames(object) << '\n';
  }
  return 0;
}
