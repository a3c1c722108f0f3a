#include <ostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/file_contents.h"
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
int ListRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  FileContents contents;
  if (int code = LoadCurrentContents(invocation.ObjectFileName, contents))
    return ReportDosFailure(err, invocation.ObjectFileName, code);
  for (std::size_t position = 0; position < contents.Records.size(); ++position) {
    const LanguageObject& object = contents.Records[position];
    out << position;
    for (const NamedText& text : kNamedTexts) out << '\t' << Cp437ToUtf8(object.Text(text.Field));
    out << '\t' << SetFlagNames(object) << '\n';
  }
  return 0;
}
