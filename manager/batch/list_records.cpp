#include <charconv>
#include <ostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/each_record.h"
#include "manager/batch/text_codec.h"

using store::FlagField;
using store::kFlagFields;
using store::kTextFields;
using store::LanguageObject;
using store::NameOf;
using store::TextField;

namespace manager::batch {

namespace {

// Lines gather in the buffer and go out in writes about this large.
constexpr std::size_t kFlushSize = 64 * 1024;

void AppendLine(std::string& line, int64_t position, const LanguageObject& object) {
  char digits[24];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, position).ptr);
  for (TextField field : kTextFields) {
    line += '\t';
    AppendUtf8(line, object.StoredText(field));
  }
  line += '\t';
  bool first = true;
  for (FlagField flag : kFlagFields) {
    if (!object.IsSet(flag)) continue;
    if (!first) line += ',';
    line.append(NameOf(flag));
    first = false;
  }
  line += '\n';
}

}  // namespace

// The texts come through the glyph table, so neither a tab nor a line end of a
// record can break the columns.
int ListRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  std::string lines;
  lines.reserve(kFlushSize + 2048);
  auto flush = [&] {
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    lines.clear();
  };
  const int code =
      ReadEachRecord(invocation, err, [&](int64_t position, const LanguageObject& object) {
        AppendLine(lines, position, object);
        if (lines.size() >= kFlushSize) flush();
      });
  flush();
  return code;
}

}  // namespace manager::batch
