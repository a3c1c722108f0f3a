#include <ostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "store/file_contents.h"

namespace {

// One line a finding: the position, then what is wrong.
int CheckRecord(std::ostream& out, std::size_t position, const LanguageObject& object) {
  int findings = 0;
  for (TextField field : kTextFields) {
    const std::size_t length = object.StoredLength(field);
    if (length <= kTextCapacity) continue;
    out << position << '\t' << NameOf(field) << ": length " << length
        << (length > RoomAfter(field) ? " runs past the record" : " passes 80") << '\n';
    ++findings;
  }
  for (FlagField flag : kFlagFields) {
    if (!object.IsOddFlagByte(flag)) continue;
    out << position << '\t' << NameOf(flag) << ": flag byte " << int(object.Bytes[OffsetOf(flag)])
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
