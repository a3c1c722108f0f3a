#include <ostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/file_contents.h"
#include "manager/batch/record_fields.h"

namespace {

// One line a finding: the position, then what is wrong.
int CheckRecord(std::ostream& out, std::size_t position, const LanguageObject& object) {
  int findings = 0;
  for (const NamedText& text : kNamedTexts) {
    const std::size_t length = StoredLength(object, text.Field);
    if (length <= kTextCapacity) continue;
    out << position << '\t' << text.Name << ": length " << length
        << (length > RoomAfter(text.Field) ? " runs past the record" : " passes 80") << '\n';
    ++findings;
  }
  for (const NamedFlag& flag : kNamedFlags) {
    if (!IsOddFlagByte(object, flag.Flag)) continue;
    out << position << '\t' << flag.Name << ": flag byte " << int(object.Bytes[OffsetOf(flag.Flag)])
        << ", neither 0 nor 1\n";
    ++findings;
  }
  return findings;
}

}  // namespace

int CheckRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  FileContents contents;
  if (int code = LoadCurrentContents(invocation.ObjectFileName, contents))
    return ReportDosFailure(err, invocation.ObjectFileName, code);
  int findings = 0;
  for (std::size_t position = 0; position < contents.Records.size(); ++position)
    findings += CheckRecord(out, position, contents.Records[position]);
  if (!contents.TrailingPiece.empty()) {
    out << contents.Records.size() << "\ttrailing piece of " << contents.TrailingPiece.size()
        << " bytes\n";
    ++findings;
  }
  return findings == 0 ? 0 : kBatchFailed;
}
