#include <ostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/each_record.h"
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
int ListRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  return ReadEachRecord(invocation, err, [&out](int64_t position, const LanguageObject& object) {
    out << position;
    for (TextField field : kTextFields) out << '\t' << Cp437ToUtf8(object.StoredText(field));
    out << '\t' << SetFlagNames(object) << '\n';
  });
}
